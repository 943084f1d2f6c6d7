// Moving-average and window-sum kernels over plain double arrays.
//
// Every kernel reads its arguments as whole series of `count` bars (a constant argument is a
// series holding the same value on every bar), writes only the bars it can compute into `out`
// and leaves every other bar as it found it; callers pre-fill `out` with the null value
// (DBL_MAX). Arguments are never modified. Orders of evaluation are fixed: results are compared
// bit for bit with the straightforward definitions.
//
// A count parameter outside the 32-bit range (the null value excluded, which always leaves the
// bar null) is not a window length: the bars that read it stay null.
#pragma once

namespace lumo::kernels {

// Window sums of x: cumulative = false for MA (warm-up bars untouched), true for SUM
// (warm-up bars and N = 0 give the running total of the non-null values so far).
void RollingSum(const double* x, const double* n, int count, double* out, bool cumulative);

void MovingAverage(const double* x, const double* n, int count, double* out);          // MA
void WindowSum(const double* x, const double* n, int count, double* out);              // SUM
void WindowProduct(const double* x, const double* n, int count, double* out);          // MULAR
void ExponentialAverage(const double* x, const double* n, int count, double* out);     // EMA
// One chain of ExponentialAveragePair: EMA(x, n) into out. With constantN set, n points to a
// single value that stands for N on every bar.
struct EmaChain {
  const double* x;
  const double* n;
  bool constantN;
  double* out;
};
// Two independent EMAs in one pass, each bar of each chain computed exactly as
// ExponentialAverage computes it. Neither output may be an input of the other chain.
void ExponentialAveragePair(const EmaChain& a, const EmaChain& b, int count);
// One such chain alone: ExponentialAverage with N given as above.
void ExponentialAverage(const EmaChain& a, int count);
void RecursiveAverage(const double* x, const double* n, const double* m, int count,
                      double* out);                                                     // SMA
void RecursiveAverageUnitWeight(const double* x, const double* n, int count,
                                double* out);                                           // MEMA
void DynamicAverage(const double* x, const double* a, int count, double* out);         // DMA
void WeightedAverage(const double* x, const double* n, int count, double* out);        // WMA
void LinearRecursion(const double* x, const double* a, const double* b, int count,
                     double* out);                                                      // TMA
void CenteredAverage(const double* x, const double* n, int count, double* out);        // XMA

// WMA's weighted window sum for bar i (weights 1 for the oldest bar to k for bar i, added from
// the oldest bar), or the null value.
double WeightedWindowSum(int i, const double* x, int count, const double* n);
// The sum of WMA's weights for one value of N, or the null value.
double WeightTotal(double n);

}  // namespace lumo::kernels

class CMyParserBase;

// The kernels as the other handler families call them, with the parser first. X, N are series of
// n bars; out is written where a value can be computed and left as it is elsewhere.
double* RollingSum(CMyParserBase* parser, const double* x, int n, double* out, const double* N,
                   int cumulative);
double WeightedWindowSum(CMyParserBase* parser, int i, const double* x, int n, const double* N);
double WeightTotal(CMyParserBase* parser, double N);
