// Quote snapshot and finance built-ins: not built yet. Every handler leaves its output as it arrived
// (all null), so formulas that call them compile and run.
#include "builtins/Handlers.h"
#include "builtins/PendingHandler.h"

LUMO_PENDING_HANDLER(Builtin_ASKPRICE)
LUMO_PENDING_HANDLER(Builtin_ASKVOL)
LUMO_PENDING_HANDLER(Builtin_BIDPRICE)
LUMO_PENDING_HANDLER(Builtin_BIDVOL)
LUMO_PENDING_HANDLER(Builtin_BUYVOL)
LUMO_PENDING_HANDLER(Builtin_SELLVOL)
LUMO_PENDING_HANDLER(Builtin_ISBUYORDER)
LUMO_PENDING_HANDLER(Builtin_ISSELLORDER)
LUMO_PENDING_HANDLER(Builtin_FROMOPEN)
LUMO_PENDING_HANDLER(Builtin_ISSUEDATE)
LUMO_PENDING_HANDLER(Builtin_CAPITAL)
LUMO_PENDING_HANDLER(Builtin_FINANCE)
LUMO_PENDING_HANDLER(Builtin_PFIN)
LUMO_PENDING_HANDLER(Builtin_DYNAINFO)
