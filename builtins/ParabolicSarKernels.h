// Parabolic stop-and-reverse kernel over plain arrays: SAR and SARTURN.
//
// The stop trails the price, pulled towards the previous bar's high (rising) or low (falling) by
// an acceleration factor that grows by one step whenever the bar beats the previous bar's
// extreme, and jumps to the window extreme on the other side when the price crosses it. Bars
// whose window N is null (or NaN) or below 1 are skipped without touching the running state, as
// are bars before the window is full. On bar 0 (reachable with a window of 1) the bar stands in
// for its own previous bar, so nothing before the series is read.
#pragma once

namespace lumo::kernels {

struct SarInputs {
  const double* high;     // H
  const double* low;      // L
  const double* highest;  // HHV(H, N)
  const double* lowest;   // LLV(L, N)
  const double* close;    // the closes (bar 0 and the start bar are read)
};

// step and limit are fractions (STEP / 100, MAX / 100). sar (when not null) receives the stop on
// every processed bar; turn (when not null) is set to 0 on every bar first, then 1 on a turn
// to rising, -1 on a turn to falling (the start bar included) and null before the window is full.
void ParabolicStop(const SarInputs& in, const double* n, int count, double step, double limit,
                   double* sar, double* turn);

}  // namespace lumo::kernels
