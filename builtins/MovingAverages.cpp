// Moving averages and window sums: not built yet. Every handler leaves its output as it arrived
// (all null), so formulas that call them compile and run.
#include "builtins/Handlers.h"
#include "builtins/PendingHandler.h"

LUMO_PENDING_HANDLER(Builtin_MA)
LUMO_PENDING_HANDLER(Builtin_SUM)
LUMO_PENDING_HANDLER(Builtin_MULAR)
LUMO_PENDING_HANDLER(Builtin_EMA)
LUMO_PENDING_HANDLER(Builtin_EXPMA)
LUMO_PENDING_HANDLER(Builtin_EXPMEMA)
LUMO_PENDING_HANDLER(Builtin_SMA)
LUMO_PENDING_HANDLER(Builtin_MEMA)
LUMO_PENDING_HANDLER(Builtin_DMA)
LUMO_PENDING_HANDLER(Builtin_WMA)
LUMO_PENDING_HANDLER(Builtin_TMA)
LUMO_PENDING_HANDLER(Builtin_XMA)
