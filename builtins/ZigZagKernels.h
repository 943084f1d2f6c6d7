// Zig-zag kernels: ZIG, FLATZIG and the turning-point read-outs of the PEAK family over plain
// arrays.
//
// A move counts as a turn once the price has come back by pct = N[0] / 100 from its running
// extreme; the line runs straight between the vertices. Kernels write only the bars they compute
// (callers pre-fill the null value, DBL_MAX) and never read before bar 0 or after the last bar.
#pragma once

namespace lumo::kernels {

// Which quote series a K argument names: 0 open, 1 high, 2 low, 3 close when its first five
// values all are that number (within DBL_EPSILON), -1 for K itself (fewer than five bars, a
// null among them, or any other value).
int ZigPriceClass(const double* k, int count);

// ZIG over the price series s with the percentage N[0]: the vertices, the two ends, and the
// straight lines between them. A null N[0] leaves every bar null.
void ZigZag(const double* s, const double* n, int count, double* out);

// FLATZIG: the same scan marking confirmed peaks 1 and troughs 0, the ends set to the level
// opposite the nearest mark, straight lines between. No confirmed turn leaves every bar null.
void FlatZigZag(const double* s, const double* n, int count, double* out);

// The vertices of a ZIG line z: f[i] = 1 for a peak, 0 for a trough, 2 for neither, on every
// non-null bar from bar 1 (the last such bar gets 2); f[0] and null bars are left as they are.
void TurningFlags(const double* z, int count, double* f);

// PEAK: the value of the most recent peak at or before bar i (0 before the first one), on bars
// whose M is at least 1.
void LatestPeak(const double* z, const double* f, const double* m, int count, double* out);

// PEAKBARS (flag 1) and TROUGHBARS (flag 0): bars since the M[i]-th most recent turning point of
// that kind, null while there are fewer.
void BarsSinceTurn(const double* f, double flag, const double* m, int count, double* out);

// TROUGH: the value of the M[i]-th most recent trough; while there are fewer, the value given
// last (0 before any).
void NthTroughValue(const double* z, const double* f, const double* m, int count, double* out);

}  // namespace lumo::kernels
