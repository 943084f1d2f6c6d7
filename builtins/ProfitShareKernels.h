// Profit-share kernels: WINNEREX, WINNER, LWINNER, PWINNER (PWINNERB) and PPART over plain
// arrays.
//
// The distribution is seeded with one unit at the open of a window's first bar; every bar of
// the window then decays it by the bar's turnover (volume / float shares, in single precision)
// and spreads that turnover evenly over the cells from its low to its high, so the total stays
// 1. A result is the share of the distribution at or below the price's cell. Prices are
// single-precision values widened to double. Kernels write only the positions they compute
// and leave the others as they found them (callers pre-fill the null value).
//
// The first open is clamped into its bar's low .. high range, a bar with its high below its
// low has the two taken in order, a price P that is not finite counts as null, and a window
// whose opens, highs or lows are not finite prices, or whose grid exceeds kMaxChipCells cells,
// yields no results. The price scale reads the window's last close as recorded. A window's
// grid spans its bars and its prices P, but the distribution is held only over the cells its
// bars reach: time and memory follow the bars, not how far P lies from them.
#pragma once

#include <vector>

namespace lumo::kernels {

// The bar fields the profit-share kernels read, one element per bar; floatShares holds the
// float shares of each bar's capital record (0 for a bar without one).
struct ProfitBars {
  const double* open;
  const double* high;
  const double* low;
  const double* close;
  const double* volume;
  const double* floatShares;
};

// The bars of one window: every pointer advanced to the window's first bar.
ProfitBars WindowOf(const ProfitBars& bars, int first);

// Working storage one call reuses over all its windows: the distribution and the scaled
// copies of a window. Its size is bounded by the largest grid and the longest window.
struct WinnerWork {
  std::vector<double> cells;
  std::vector<double> open, high, low, close, price;
  std::vector<double> result;
  std::vector<unsigned char> want;
};

// The kernel over a window of count bars (pointers at its first bar) with one price per
// position; out[j] is written for the positions j >= readFrom whose want[j] is set (want null:
// all). False when the window yields nothing at all: unusable first float shares, unusable
// prices or a grid above the limit.
bool WinnerKernel(const ProfitBars& window, const double* p, int count, double* out,
                  std::vector<double>& cells, int readFrom = 0, const unsigned char* want = nullptr);

// WINNER over one window: the prices (and P) divided by |trunc(last close)| / 20 in single
// precision when that is above 1, then the kernel. Returns what the kernel returns.
bool WinnerWindow(const ProfitBars& window, const double* p, int count, double* out,
                  WinnerWork& work, int readFrom = 0, const unsigned char* want = nullptr);

void WinnerEx(const ProfitBars& bars, const double* p, int count, double* out);  // WINNEREX
void Winner(const ProfitBars& bars, const double* p, int count, double* out);    // WINNER
// LWINNER: WINNER over the N[i] bars ending at bar i, its value at bar i (0 when the window
// leaves that bar without a result).
void LastWinner(const ProfitBars& bars, const double* n, const double* p, int count, double* out,
                WinnerWork& work);
// PWINNER: WINNER over bars 0 .. i - N[i], its value at bar i - N[i] (0 when that bar has no
// result). Windows sharing one price scale are served by a single run over the longest of them.
void PastWinner(const ProfitBars& bars, const double* n, const double* p, int count, double* out,
                WinnerWork& work);
// PPART: 1 - (amount of the last N[i] bars) / (float shares of bar i x 100); a bar whose float
// shares are zero is null.
void ProfitPart(const double* amount, const double* floatShares, const double* n, int count,
                double* out);

}  // namespace lumo::kernels
