// Direction segment kernels over plain double arrays (DHIGH, DLOW, DCLOSE, DOPEN, DVOL) and
// the smoothed turnover ratio of LFS.
//
// A direction segment is a run of bars whose closes move the same way (an unchanged close
// extends a segment either way); every bar of a segment gets the segment's high, low, close,
// open or volume. Bars whose close is null change nothing and get the value of the segment
// that covers them. A segment is written when it closes; the last bar always joins the
// segment open when it arrives, so the bars after the last closed segment are written on the
// last bar. A series that ends before a direction is known (one or two bars, or a last close
// that is null) gets nothing.
#pragma once

#include <cstdint>

namespace lumo::kernels {

enum class SegmentMember : uint8_t { kHigh, kLow, kClose, kOpen, kVolume };

// close and value are series of `count` bars (value is not read for kClose and may be null
// then); out is written on the bars that get a segment value and left as it is elsewhere.
void DirectionSegments(const double* close, const double* value, int count,
                       SegmentMember member, double* out);

// LFS over a turnover series T: A[0] = T[0], A[i] = T[i] + (1 - T[i]) * 0.8 * A[i - 1], and
// out[i] = (1 - A[i] / T[i]) * 100 where T[i] is neither null nor zero under the zero test.
// A null turnover leaves its bar null and the recursion restarts from the next non-null
// turnover (A = T there), so the null value is never carried into later bars.
void SmoothedTurnoverRatio(const double* turnover, int count, double* out);

}  // namespace lumo::kernels
