// Direction segment and turnover kernels. See DirectionSegmentKernels.h.
#include "builtins/DirectionSegmentKernels.h"

#include <cfloat>

#include "VQHelper.h"

namespace lumo::kernels {
namespace {

constexpr double kNull = DBL_MAX;

inline bool IsNull(double v) { return v == kNull; }

enum class Direction : uint8_t { kNone, kUp, kDown };

}  // namespace

void DirectionSegments(const double* close, const double* value, int count,
                       SegmentMember member, double* out) {
  if (count <= 0 || close == nullptr || out == nullptr) return;
  if (member != SegmentMember::kClose && value == nullptr) return;
  const auto init = [&](int64_t i) { return member == SegmentMember::kClose ? close[i] : value[i]; };
  const auto extend = [&](double v, int64_t i) {
    switch (member) {
      case SegmentMember::kHigh:
        return value[i] > v ? value[i] : v;
      case SegmentMember::kLow:
        return value[i] < v ? value[i] : v;
      case SegmentMember::kVolume:
        return v + value[i];
      case SegmentMember::kOpen:
      case SegmentMember::kClose:
        break;
    }
    return v;
  };
  const int64_t bars = count;
  const int64_t last = bars - 1;
  bool started = false;
  Direction direction = Direction::kNone;
  double pc = 0.0;      // the reference close
  double v = 0.0;       // the open segment's value
  int64_t s = 0;        // first bar of the open segment
  for (int64_t i = 0; i < bars; ++i) {
    const double c = close[i];
    if (IsNull(c)) continue;
    if (!started) {  // the first bar with a close opens the first segment
      started = true;
      pc = c;
      v = init(i);
      continue;
    }
    if (direction == Direction::kNone) {
      // The direction comes from this bar; the next bar is still compared with the first close.
      direction = c >= pc ? Direction::kUp : Direction::kDown;
      v = extend(v, i);
      continue;
    }
    const bool extends = direction == Direction::kUp ? c >= pc : c <= pc;
    if (extends && i != last) {
      v = extend(v, i);
      pc = c;
      continue;
    }
    double segment = member == SegmentMember::kClose ? pc : v;
    int64_t end = i;
    if (i == last) {
      segment = member == SegmentMember::kClose ? c : extend(v, i);
      end = bars;
    }
    for (int64_t j = s; j < end; ++j) out[j] = segment;
    s = i;
    pc = c;
    direction = direction == Direction::kUp ? Direction::kDown : Direction::kUp;
    v = init(i);
  }
}

void SmoothedTurnoverRatio(const double* turnover, int count, double* out) {
  if (count <= 0 || turnover == nullptr || out == nullptr) return;
  double a = kNull;  // A of the previous bar; null before the first turnover and after a null one
  for (int64_t i = 0; i < count; ++i) {
    const double t = turnover[i];
    if (IsNull(t)) {
      a = kNull;
      continue;
    }
    a = IsNull(a) ? t : t + (1 - t) * 0.8 * a;
    if (!IsNull(a) && !VQHELPER::CVQHelper::IsZero(t)) out[i] = (1 - a / t) * 100;
  }
}

}  // namespace lumo::kernels
