// Direction segments and derived bar series: not built yet. Every handler leaves its output as it arrived
// (all null), so formulas that call them compile and run.
#include "builtins/Handlers.h"
#include "builtins/PendingHandler.h"

LUMO_PENDING_HANDLER(Builtin_DHIGH)
LUMO_PENDING_HANDLER(Builtin_DLOW)
LUMO_PENDING_HANDLER(Builtin_DCLOSE)
LUMO_PENDING_HANDLER(Builtin_DOPEN)
LUMO_PENDING_HANDLER(Builtin_DVOL)
LUMO_PENDING_HANDLER(Builtin_TR)
LUMO_PENDING_HANDLER(Builtin_LFS)
