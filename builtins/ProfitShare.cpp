// Profit share of the chips: not built yet. Every handler leaves its output as it arrived
// (all null), so formulas that call them compile and run.
#include "builtins/Handlers.h"
#include "builtins/PendingHandler.h"

LUMO_PENDING_HANDLER(Builtin_WINNER)
LUMO_PENDING_HANDLER(Builtin_WINNEREX)
LUMO_PENDING_HANDLER(Builtin_LWINNER)
LUMO_PENDING_HANDLER(Builtin_PWINNER)
LUMO_PENDING_HANDLER(Builtin_PPART)
