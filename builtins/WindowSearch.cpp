// Window search built-ins: not built yet. Every handler leaves its output as it arrived
// (all null), so formulas that call them compile and run.
#include "builtins/Handlers.h"
#include "builtins/PendingHandler.h"

LUMO_PENDING_HANDLER(Builtin_HOD)
LUMO_PENDING_HANDLER(Builtin_LOD)
LUMO_PENDING_HANDLER(Builtin_FINDHIGH)
LUMO_PENDING_HANDLER(Builtin_FINDHIGHBARS)
LUMO_PENDING_HANDLER(Builtin_FINDLOW)
LUMO_PENDING_HANDLER(Builtin_FINDLOWBARS)
