// Reference, bar-counting and window-extreme kernels over plain double arrays.
//
// Every kernel reads its arguments as whole series of `count` bars (a constant argument is a
// series holding the same value on every bar), writes only the bars it can compute into `out`
// and leaves every other bar as it found it; callers pre-fill `out` with the null value
// (DBL_MAX). Arguments are never modified.
//
// A count parameter is read on its own bar and truncated toward zero to 32 bits; a value outside
// that range, NaN and the null value truncate to -2147483648, which then follows the rule for a
// negative count. Offsets are added to bar indices in 64 bits, so no count reaches a valid bar
// by wrapping around.
//
// A bar of a condition is true when it is non-null and |x| > DBL_EPSILON (NaN is not true).
#pragma once

#include <cstdint>

namespace lumo::kernels {

// REF: out[i] = x[i - N[i]] for 0 <= i - N[i] <= i (past bars only).
void Reference(const double* x, const double* n, int count, double* out);
// REFV: x[i - N[i]] (a negative N reaches forward); each value found is also copied back over
// the still-null bars before it. `out` must arrive all null.
void ReferenceFillBack(const double* x, const double* n, int count, double* out);
// REFX: out[i] = x[i + N[i]]; the first bar that reaches past the last bar ends the series.
void ReferenceForward(const double* x, const double* n, int count, double* out);
// REFXV: x[i + N[i]] where that exists and is non-null, else the last value found (0 at first).
void ReferenceForwardHold(const double* x, const double* n, int count, double* out);
// REFDATE: every bar gets x of the last bar i whose date (yyyymmdd, full year) equals
// trunc(d[i]); 0 when no bar matches. barDates holds the dates of the first datedBars bars
// (at most count); bars without a date never match.
void ReferenceByDate(const double* x, const double* d, const int32_t* barDates, int datedBars,
                     int count, double* out);

void LastValue(const double* x, int count, double* out);   // CONST
void Negate(const double* x, int count, double* out);      // REVERSE
void BarPosition(int count, double* out);                  // BARPOS: i + 1
void BarsToEnd(int count, double* out);                    // CURRBARSCOUNT: count - 1 - i
void BarTotal(int count, double* out);                     // TOTALBARSCOUNT: count
void LastBarFlag(int count, double* out);                  // ISLASTBAR

// BARSCOUNT: bars from the first non-null x to bar i, both counted; 0 before it.
void BarsCount(const double* x, int count, double* out);
// BARSLAST: bars since the latest true x (null before the first one).
void BarsLast(const double* x, int count, double* out);
// BARSSINCE: bars since the first true x (null before it).
void BarsSince(const double* x, int count, double* out);
// BARSSINCEN: bars since the oldest true x among the last N bars; only where x[i] is non-null
// and N >= 1.
void BarsSinceWithin(const double* x, const double* n, int count, double* out);
// BARSNEXT: bars until the next true x (0 when x[i] is true, count - i when none follows).
void BarsNext(const double* x, int count, double* out);
// BARSLASTCOUNT: length of the run of true x ending at bar i.
void BarsLastCount(const double* x, int count, double* out);
// COUNT: true bars among the last N (N = 0: since bar 0; N < 0: 0).
void CountTrue(const double* x, const double* n, int count, double* out);
// SUMBAR: bars needed, going back from bar i and skipping nulls, for the total of x to reach
// a[i]; the total is added from bar i backwards. A bar whose target lies above every total the
// scan could form is left null without the scan.
void SumBars(const double* x, const double* a, int count, double* out);

// HHV / LLV / HHVBARS / LLVBARS. Window of N[i] > 0 bars ending at bar i (shorter on the first
// bars); N[i] = 0: bars 0 to i; N[i] < 0: null. Null and NaN values are not candidates; a
// window without a candidate is null. Ties: with N > 0 the most recent bar holding the
// extreme, with N = 0 the earliest one. The BARS forms give i minus that bar.
void Highest(const double* x, const double* n, int count, double* out);
void Lowest(const double* x, const double* n, int count, double* out);
void HighestBars(const double* x, const double* n, int count, double* out);
void LowestBars(const double* x, const double* n, int count, double* out);

// TOPRANGE / LOWRANGE: for non-null x[i], the number of non-null bars passed going back before
// one at least as high (as low) as x[i] is met (all non-null bars before i when none is).
void TopRange(const double* x, int count, double* out);
void LowRange(const double* x, int count, double* out);

// VALUEWHEN: x of the latest bar where cond was true; x[0] before the first one.
void ValueWhen(const double* cond, const double* x, int count, double* out);

}  // namespace lumo::kernels
