// Signal filters: FILTER, FILTERX, BACKSET, TFILTER and TTFILTER. Each handler checks its
// payloads and hands the series to the kernels of SignalFilterKernels.h.
#include "builtins/Handlers.h"
#include "builtins/SeriesArgs.h"
#include "builtins/SignalFilterKernels.h"

namespace k = lumo::kernels;

LUMO_KERNEL_HANDLER(Builtin_FILTER, Run2, k::FilterForward)
LUMO_KERNEL_HANDLER(Builtin_FILTERX, Run2, k::FilterBackward)
LUMO_KERNEL_HANDLER(Builtin_BACKSET, Run2, k::BackSet)
LUMO_KERNEL_HANDLER(Builtin_TFILTER, Run3, k::TwoSignalFilter)
LUMO_KERNEL_HANDLER(Builtin_TTFILTER, Run5, k::FourSignalFilter)
