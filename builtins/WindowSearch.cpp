// Window search built-ins: HOD and LOD (the rank of the current value within its window, from
// the top and from the bottom) and FINDHIGH, FINDLOW, FINDHIGHBARS and FINDLOWBARS (the value of
// a given rank in a window that may end some bars back, or the distance to it). Each handler
// checks its payloads and hands the series to the kernels of WindowSearchKernels.h; bars a kernel
// cannot compute keep the null value the output arrives with.
#include "builtins/Handlers.h"
#include "builtins/SeriesArgs.h"
#include "builtins/WindowSearchKernels.h"

namespace k = lumo::kernels;

LUMO_KERNEL_HANDLER(Builtin_HOD, Run2, k::RankFromTop)
LUMO_KERNEL_HANDLER(Builtin_LOD, Run2, k::RankFromBottom)
LUMO_KERNEL_HANDLER(Builtin_FINDHIGH, Run4, k::FindHigh)
LUMO_KERNEL_HANDLER(Builtin_FINDHIGHBARS, Run4, k::FindHighBars)
LUMO_KERNEL_HANDLER(Builtin_FINDLOW, Run4, k::FindLow)
LUMO_KERNEL_HANDLER(Builtin_FINDLOWBARS, Run4, k::FindLowBars)
