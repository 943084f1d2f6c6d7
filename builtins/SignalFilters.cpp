// Signal filters: not built yet. Every handler leaves its output as it arrived
// (all null), so formulas that call them compile and run.
#include "builtins/Handlers.h"
#include "builtins/PendingHandler.h"

LUMO_PENDING_HANDLER(Builtin_FILTER)
LUMO_PENDING_HANDLER(Builtin_FILTERX)
LUMO_PENDING_HANDLER(Builtin_BACKSET)
LUMO_PENDING_HANDLER(Builtin_TFILTER)
LUMO_PENDING_HANDLER(Builtin_TTFILTER)
