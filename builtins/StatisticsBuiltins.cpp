// Statistics built-ins: not built yet. Every handler leaves its output as it arrived
// (all null), so formulas that call them compile and run.
#include "builtins/Handlers.h"
#include "builtins/PendingHandler.h"

LUMO_PENDING_HANDLER(Builtin_AVEDEV)
LUMO_PENDING_HANDLER(Builtin_DEVSQ)
LUMO_PENDING_HANDLER(Builtin_FORCAST)
LUMO_PENDING_HANDLER(Builtin_VAR)
LUMO_PENDING_HANDLER(Builtin_VARP)
LUMO_PENDING_HANDLER(Builtin_STD)
LUMO_PENDING_HANDLER(Builtin_STDDEV)
LUMO_PENDING_HANDLER(Builtin_SLOPE)
LUMO_PENDING_HANDLER(Builtin_COVAR)
LUMO_PENDING_HANDLER(Builtin_RELATE)
LUMO_PENDING_HANDLER(Builtin_BETA)
LUMO_PENDING_HANDLER(Builtin_BETA2)
LUMO_PENDING_HANDLER(Builtin_BETAUP)
LUMO_PENDING_HANDLER(Builtin_BETADOWN)
