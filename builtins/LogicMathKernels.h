// Condition and per-bar maths kernels over plain double arrays.
//
// The conventions are those of MovingAverageKernels.h: every argument is a whole series of
// `count` bars (a constant argument holds the same value on every bar), a kernel writes only
// the bars it can compute into `out` and leaves the others as it found them (callers pre-fill
// `out` with the null value DBL_MAX), and arguments are never modified.
//
// A bar is true when its value is neither the null value nor zero under the series helper's
// zero test (|x| <= DBL_EPSILON, NaN counting as zero); the conditions written here are 1.0 or
// 0.0. A count parameter is truncated with TruncToInt32: a value outside the 32-bit range
// becomes INT32_MIN and is then treated like any other count below 1.
#pragma once

namespace lumo::kernels {

// ---- crosses and runs ----
// 1 on bar i >= 1 when a[i-1] < b[i-1] and a[i] > b[i], all four non-null; 0 elsewhere.
void Cross(const double* a, const double* b, int count, double* out);
// LONGCROSS: a crosses above b after being below it on each of the N bars before.
void LongCross(const double* a, const double* b, const double* n, int count, double* out);
// UPNDAY / DOWNNDAY: M consecutive strict rises / falls ending on the bar.
void RisingRun(const double* x, const double* m, int count, double* out);
void FallingRun(const double* x, const double* m, int count, double* out);
// NDAY: a > b (both non-null) on each of the last N bars.
void AboveRun(const double* a, const double* b, const double* n, int count, double* out);

// ---- windows of conditions ----
void Exist(const double* x, const double* n, int count, double* out);  // EXIST
void Every(const double* x, const double* n, int count, double* out);  // EVERY
void Any(const double* x, const double* n, int count, double* out);    // ANY
void All(const double* x, const double* n, int count, double* out);    // ALL
// LAST: x true on every bar from a bars ago to b bars ago.
void Last(const double* x, const double* a, const double* b, int count, double* out);
// The first bar whose value is non-null and zero (TESTSKIP's stop), or -1.
int FirstZeroBar(const double* x, int count);

// ---- selections and comparisons ----
// IF: a where cond is true, else b (nulls copied; a null cond selects b).
void Select(const double* cond, const double* a, const double* b, int count, double* out);
// RANGE / BETWEEN: 1 when x lies strictly between a and b (either order), 0 otherwise.
void StrictlyBetween(const double* x, const double* a, const double* b, int count, double* out);
// MAX / MIN: a single null operand is ignored.
void Larger(const double* a, const double* b, int count, double* out);
void Smaller(const double* a, const double* b, int count, double* out);

// ---- per-value functions (the argument is never the null value) ----
// INTPART, FRACPART, ROUND go through a 32-bit integer inside its range; beyond it (and for
// NaN and the infinities) they keep the value's own integer part, fraction and nearest integer.
double IntegerPart(double x);
double FractionalPart(double x);
double RoundHalfAway(double x);  // ROUND: nearest integer, halves away from zero
double SignOf(double x);         // SIGN: 1, -1 or 0 under the zero test
double SignBeyondBand(double x); // SGN: 1 above 1e-6, -1 below -1e-6, else 0

// RAND: on bars with trunc(n) = 1 the value 1, with trunc(n) > 1 a draw of the classic
// generator (runtime/Random.h) mod trunc(n), plus 1; other bars untouched.
void RandomIntegers(const double* n, int count, double* out);

}  // namespace lumo::kernels
