// Zig-zag and turning points: not built yet. Every handler leaves its output as it arrived
// (all null), so formulas that call them compile and run.
#include "builtins/Handlers.h"
#include "builtins/PendingHandler.h"

LUMO_PENDING_HANDLER(Builtin_ZIG)
LUMO_PENDING_HANDLER(Builtin_FLATZIG)
LUMO_PENDING_HANDLER(Builtin_PEAK)
LUMO_PENDING_HANDLER(Builtin_PEAKBARS)
LUMO_PENDING_HANDLER(Builtin_TROUGH)
LUMO_PENDING_HANDLER(Builtin_TROUGHBARS)
