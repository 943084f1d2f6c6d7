// Record logger: not built yet. Every handler leaves its output as it arrived
// (all null), so formulas that call them compile and run.
#include "builtins/Handlers.h"
#include "builtins/PendingHandler.h"

LUMO_PENDING_HANDLER(Builtin_LOGGER)
