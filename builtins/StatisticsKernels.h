// Windowed statistics kernels over plain double arrays.
//
// The conventions are those of MovingAverageKernels.h: whole series of `count` bars in, `out`
// written only where a value can be computed (callers pre-fill it with the null value DBL_MAX),
// arguments never modified. The window of bar i is bars i, i-1, ..., i-k+1 with
// k = TruncToInt32(N[i]); a bar is computed only once its window is complete. Window means come
// from the MA kernel, window sums from the SUM kernel, and every window sum here is added from
// bar i down to the oldest bar of the window, so results are fixed to the bit.
#pragma once

namespace lumo::kernels {

void MeanAbsoluteDeviation(const double* x, const double* n, int count, double* out);  // AVEDEV
void SquaredDeviations(const double* x, const double* n, int count, double* out);      // DEVSQ
// VAR: DEVSQ / (N - 1) for trunc(N) > 1 (the DEVSQ value, 0, for trunc(N) = 1);
// VARP: DEVSQ / N. The divisor is N itself, not its truncation.
void SampleVariance(const double* x, const double* n, int count, double* out);          // VAR
void PopulationVariance(const double* x, const double* n, int count, double* out);      // VARP
void SampleDeviation(const double* x, const double* n, int count, double* out);         // STD
void PopulationDeviation(const double* x, const double* n, int count, double* out);     // STDP
// FORCAST: 3 * WMA - 2 * MA, the end value of the least-squares line.
void LinearForecast(const double* x, const double* n, int count, double* out);
// SLOPE: least-squares slope of x against the bar position.
void RegressionSlope(const double* x, const double* n, int count, double* out);
// COVAR: a complete window holding a null gives 0.
void Covariance(const double* x, const double* y, const double* n, int count, double* out);
// RELATE: the correlation coefficient; null when the deviations vanish or rounding makes the
// product under the square root negative.
void Correlation(const double* x, const double* y, const double* n, int count, double* out);
// BETA2: COVAR(x, y, N) / VARP(y, N); 0 on every bar where that cannot be formed.
void RegressionBeta(const double* x, const double* y, const double* n, int count, double* out);

// BETA: beta of the bar returns close[i] / close[i-1] against index[i] / index[i-1]. A null
// close or a zero previous close makes that bar's return null.
void ReturnBeta(const double* close, const double* index, const double* n, int count,
                double* out);
// BETAUP (rising = true) / BETADOWN: over the bars of each window where the index rose (did
// not rise), with the closes rounded to two decimals as they are taken; 0 where no value
// can be formed. A bar whose close, previous close or index bars are null, or whose previous
// close or previous index close rounds to zero, gives no return.
void SplitBeta(const double* close, const double* index, const double* n, int count, bool rising,
               double* out);

}  // namespace lumo::kernels
