// Chip distribution kernels: COST and COSTEX over plain arrays.
//
// The distribution spreads every bar's amount as a triangle between the bar's low and high
// cells, its apex leaning towards the close, after decaying the whole distribution by the bar's
// turnover; it is rebuilt from bar 0 on every call. Prices are single-precision values widened
// to double (as the bar records hold them). Every kernel writes only the bars it computes and
// leaves the others as it found them (callers pre-fill the null value).
//
// Bars whose close lies outside their own low .. high range have the close's cell clamped into
// that range (a bar with its high below its low has the two taken in order); the price scale
// reads the last close as recorded. Any high, low or close that is not a finite price, and a
// grid above kMaxChipCells cells, leave every bar untouched.
#pragma once

#include <cstdint>

namespace lumo::kernels {

// The bar fields the chip kernels read, one element per bar.
struct ChipBars {
  const double* high;
  const double* low;
  const double* close;
  const double* amount;
};

// The highest high (at least 2.2250738585072014e-308) and the lowest low (at most DBL_MAX) of
// count bars; false when count < 1. Equal values replace the running extreme.
bool PriceRange(const double* high, const double* low, int count, double* maxHigh, double* minLow);

// COST(N): the price below which N[i] percent of the chips lie. The computation runs on prices
// divided by the single-precision factor lastClose / 20 when the last close is above 20, and
// the results are multiplied back.
void ChipCost(const ChipBars& bars, const double* turnover, const double* percent, int count,
              double* out);

// COSTEX(A, B): the chip-weighted average price of the cells between B[i] and A[i]; a bar whose
// difference is too small repeats the previous bar, and a bar without chips between the two
// prices (or with a NaN price) is null.
void ChipCostEx(const ChipBars& bars, const double* turnover, const double* a, const double* b,
                int count, double* out);

}  // namespace lumo::kernels
