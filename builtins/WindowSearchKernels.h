// Window search kernels over plain double arrays: the rank of the current value within its
// window (HOD, LOD) and the value of a given rank in a window that may end some bars back
// (FINDHIGH, FINDLOW and their BARS forms).
//
// Every kernel reads its arguments as whole series of `count` bars (a constant argument is a
// series holding the same value on every bar), writes only the bars it can compute into `out`
// and leaves every other bar as it found it; callers pre-fill `out` with the null value
// (DBL_MAX). Arguments are never modified.
//
// Ordering of a window. Numbers compare by value; every NaN ranks above every number (+inf
// and the null value included), so a NaN never breaks a sort:
//  - the ranks (HOD, LOD) count with that order and nothing else: -0.0 and +0.0 are equal, as
//    are all NaNs;
//  - the selections (FINDHIGH ...) pick from a strict total order, so the same window always
//    gives the same bits: -0.0 below +0.0, NaNs among themselves by bit pattern, and among
//    equal values the nearer bar counts as the more extreme one (the highest of two equal
//    highs is the later bar, the lowest of two equal lows is the later bar).
#pragma once

#include <cstdint>

namespace lumo::kernels {

// HOD(X, N): how many window values are at least X[i], itself included. N is read on bar 0:
// N[0] < 0 (or null) leaves every bar null, 0 ranks among every non-null value so far, k > 0
// among the last k bars (null bars included, as the null value).
void RankFromTop(const double* x, const double* n, int count, double* out);

// LOD(X, N): 1 + how many of the k - 1 bars before bar i are null or lower than X[i]
// (k = trunc(N[i]) read on every bar; k <= 1 gives 1).
void RankFromBottom(const double* x, const double* n, int count, double* out);

// FINDHIGH, FINDLOW and their BARS forms: for every bar with X[i] non-null and
// 0 <= d = trunc(N[i]) <= i, the non-null values of the m = trunc(M[0]) bars ending at bar
// i - d; out[i] is the t-th highest (lowest) of them, t = trunc(T[0]), or the lowest
// (highest) when there are fewer than t, or the distance from bar i to the bar it came from.
// t < 1 or t > m leaves every bar null.
enum class WindowPick : uint8_t { kHigh, kLow };
enum class WindowAnswer : uint8_t { kValue, kDistance };
void FindInWindow(const double* x, const double* n, const double* m, const double* t, int count,
                  WindowPick pick, WindowAnswer answer, double* out);

void FindHigh(const double* x, const double* n, const double* m, const double* t, int count,
              double* out);
void FindLow(const double* x, const double* n, const double* m, const double* t, int count,
             double* out);
void FindHighBars(const double* x, const double* n, const double* m, const double* t, int count,
                  double* out);
void FindLowBars(const double* x, const double* n, const double* m, const double* t, int count,
                 double* out);

// The two orders described above, for the tests and for anyone ranking values the same way.
// RankLess: the order of the ranks (NaN above all numbers, -0.0 equal to +0.0).
bool RankLess(double a, double b);
// SelectLess: the strict total order of the selections on values alone.
bool SelectLess(double a, double b);

}  // namespace lumo::kernels
