// The bar loops of the drawing built-ins that carry state from bar to bar: plain functions
// over arrays that know no engine. Outputs arrive filled with the null value (towers with
// zeros); a kernel writes only the bars its rule gives a value.
#pragma once

#include "FunctionInfo.h"

namespace lumo::draw {

// POLYLINE: the price on every bar where the condition holds (a point), then a straight line
// between each two consecutive points: the bars strictly between points s and e get
// p1[s] + (k - s) * (p1[e] - p1[s]) / (e - s). Nothing before the first point or after the last.
void Polyline(const double* cond, const double* price, int n, double* p1);

// DRAWLINE: p2 = the extension flag on every bar; p1 keeps, for each line, the last
// condition-1 bar before the next condition-2 bar (price 1) and the last condition-2 bar before
// the next condition-1 bar (price 2).
void DrawLine(const double* cond1, const double* price1, const double* cond2,
              const double* price2, const double* extension, int n, double* p1, double* p2);

// HORILINE: from a bar whose start condition is not zero, the level of that bar's price, up
// to and including the next bar (after the start) whose end condition is not zero.
void HoriLine(const double* start, const double* price, const double* end, int n, double* p1);

// DRAWTWR: one tower record per bar.
void Towers(const double* x, int n, TOWER_RECORD* towers);

// FILLRGN and PARTLINE: on every bar the value series of the first complete pair whose
// condition holds by truncation; no such pair leaves the bar null.
void PairColour(const DRAW_PAIR* pairs, int pairCount, int n, double* colour);

// RGB: (b & 255) * 65536 + (g & 255) * 256 + (r & 255) of the components truncated to 32-bit
// integers, on the bars where all three are not null.
void Rgb(const double* r, const double* g, const double* b, int n, double* out);

}  // namespace lumo::draw
