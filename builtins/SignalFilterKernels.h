// Signal filter kernels over plain double arrays: FILTER, FILTERX, BACKSET, TFILTER and
// TTFILTER.
//
// Every kernel reads its arguments as whole series of `count` bars (a constant argument is a
// series holding the same value on every bar) and never modifies them. FILTER, FILTERX and
// BACKSET write 0 or 1 on every bar; TFILTER and TTFILTER write only the bars whose signals are
// all non-null and whose mode is one of theirs, leaving every other bar as it found it.
//
// FILTER, FILTERX and BACKSET take a bar as a signal when it is non-null and not zero under
// the series zero test; TFILTER and TTFILTER take a signal as on when its value truncated
// toward zero is exactly 1 (1.7 is on, 2 and 0.9 are off), and truncate their mode the same way.
#pragma once

namespace lumo::kernels {

// A kept signal clears the trunc(N[i]) bars after it (N read on the signal bar).
void FilterForward(const double* x, const double* n, int count, double* out);   // FILTER
// The same from the last bar back: a kept signal clears the trunc(N[i]) bars before it.
void FilterBackward(const double* x, const double* n, int count, double* out);  // FILTERX
// 1 on the trunc(N[i]) bars ending at every true bar i, 0 elsewhere.
void BackSet(const double* x, const double* n, int count, double* out);         // BACKSET
// Alternating buy (A) and sell (B) signals by mode M: 1 only buys, 2 only sells, 0 both
// (a buy gives 1, a sell 2).
void TwoSignalFilter(const double* a, const double* b, const double* m, int count,
                     double* out);                                              // TFILTER
// Four signals A, B, C, D by mode M (0 to 4).
void FourSignalFilter(const double* a, const double* b, const double* c, const double* d,
                      const double* m, int count, double* out);                 // TTFILTER

}  // namespace lumo::kernels
