// The bar loops of the drawing built-ins.
#include "builtins/DrawingKernels.h"

#include <cfloat>
#include <cstdint>

#include "builtins/CallArgs.h"
#include "runtime/Numbers.h"

namespace lumo::draw {

namespace {

constexpr double kNull = DBL_MAX;
using lumo::args::Holds;
using lumo::args::HoldsByTruncation;

bool NotZero(double v) { return !VQHELPER::CVQHelper::IsZero(v); }

}  // namespace

// Interpolation reads its end points back from p1, so a point must be stored before the gap behind
// it is filled. Points of 10 at bar 2 and 16 at bar 5 give 12 and 14 on bars 3 and 4.
void Polyline(const double* cond, const double* price, int n, double* p1) {
  int last = -1;  // the previous point
  for (int i = 0; i < n; ++i) {
    if (!Holds(cond[i])) continue;
    p1[i] = price[i];
    // Leaving last alone lets the next priced point draw its line straight across this bar,
    // overwriting the null just stored.
    if (p1[i] == kNull) continue;  // a null price marks no point
    if (last >= 0 && i - last > 1) {
      const double from = p1[last], to = p1[i];
      const int64_t span = static_cast<int64_t>(i) - last;
      for (int k = last + 1; k < i; ++k) {
        p1[k] = from + static_cast<double>(k - last) * (to - from) / static_cast<double>(span);
      }
    }
    last = i;
  }
}

// States: 0 no start yet, 1 a start waiting for its end, 2 a line whose end may still move.
// Condition 2 is ignored in state 0.
void DrawLine(const double* cond1, const double* price1, const double* cond2,
              const double* price2, const double* extension, int n, double* p1, double* p2) {
  int state = 0;
  int start = -1, end = -1;
  for (int i = 0; i < n; ++i) {
    p2[i] = extension[i];
    const bool c1 = Holds(cond1[i]);
    if (state == 0) {
      if (c1) {
        p1[i] = price1[i];
        start = i;
        state = 1;
      }
    } else if (state == 1) {
      // Tested before condition 1, so a bar where both hold closes the line; in state 2 the order
      // is reversed and such a bar opens a new one.
      if (Holds(cond2[i])) {
        p1[i] = price2[i];
        end = i;
        state = 2;
      } else if (c1) {
        // A later start replaces the waiting one, whose price must go back to null or p1 would
        // show two starts for one line.
        if (start >= 0) p1[start] = kNull;
        p1[i] = price1[i];
        start = i;
      }
    } else {
      if (c1) {
        p1[i] = price1[i];
        start = i;
        end = -1;
        state = 1;
      } else if (Holds(cond2[i])) {
        if (end >= 0) p1[end] = kNull;
        p1[i] = price2[i];
        end = i;
      }
    }
  }
}

// The end condition is not tested on the starting bar, nor the start condition while a line runs.
// A start at bar 3 with price 7 and an end at bar 5 give 7 on bars 3 to 5; bar 6 is the earliest
// new start.
void HoriLine(const double* start, const double* price, const double* end, int n, double* p1) {
  bool on = false;
  double level = kNull;
  for (int i = 0; i < n; ++i) {
    if (!on) {
      if (NotZero(start[i])) {
        p1[i] = price[i];
        level = price[i];
        on = true;
      }
    } else {
      p1[i] = level;
      if (NotZero(end[i])) on = false;
    }
  }
}

// Each record from bar 2 on is built from the previous record and the last two values. For 10, 8,
// 9, 11 the states are 0, -1, -1, 2, the last record holding upper 11, middle 9 and lower 8.
void Towers(const double* x, int n, TOWER_RECORD* towers) {
  if (n <= 0) return;
  TOWER_RECORD r{};
  r.state = 0;
  towers[0] = r;
  if (n < 2) return;
  r = TOWER_RECORD{};
  if (x[0] <= x[1]) {
    r.state = 1;
    r.upper = x[1];
    r.middle = x[0];
  } else {
    r.state = -1;
    r.middle = x[0];
    r.lower = x[1];
  }
  towers[1] = r;
  for (int i = 2; i < n; ++i) {
    const TOWER_RECORD p = towers[i - 1];
    const int8_t ps = p.state;
    if (ps == 0) continue;
    const double prev = x[i - 1], v = x[i];
    TOWER_RECORD q{};
    if (prev < v) {  // rise
      if (ps == 1 || ps == 2) {
        q.state = 1, q.upper = v, q.middle = p.upper;
      } else {
        // The level a rise must pass to turn the tower: the middle after a plain falling bar, the
        // upper edge after a turning one. Below or at it the bar stays falling.
        const double turn = ps == -1 ? p.middle : p.upper;
        if (turn < v) {
          q.state = 2, q.upper = v, q.middle = turn, q.lower = p.lower;
        } else {
          q.state = -1, q.middle = v, q.lower = p.lower;
        }
      }
    } else if (prev == v) {
      if (ps == 1 || ps == 2) {
        q.state = 1, q.upper = v, q.middle = v;
      } else {
        q.state = -1, q.middle = v, q.lower = v;
      }
    } else {  // fall, or the two do not compare
      if (ps == -1 || ps == -2) {
        q.state = -1, q.middle = p.lower, q.lower = v;
      } else {
        const double turn = ps == 1 ? p.middle : p.lower;
        if (v < turn) {
          q.state = -2, q.upper = p.upper, q.middle = turn, q.lower = v;
        } else {
          q.state = 1, q.upper = p.upper, q.middle = v;
        }
      }
    }
    towers[i] = q;
  }
}

void PairColour(const DRAW_PAIR* pairs, int pairCount, int n, double* colour) {
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < pairCount; ++k) {
      const DRAW_PAIR pair = pairs[k];
      if (pair.condition == nullptr || pair.value == nullptr) continue;
      if (HoldsByTruncation(pair.condition[i])) {
        colour[i] = pair.value[i];
        // The first pair that holds settles the bar, even when its value is null.
        break;
      }
    }
  }
}

// The mask wraps instead of clamping: 256 becomes 0 and -1 becomes 255. Components 255, 128, 0
// give 33023.
void Rgb(const double* r, const double* g, const double* b, int n, double* out) {
  for (int i = 0; i < n; ++i) {
    if (r[i] == kNull || g[i] == kNull || b[i] == kNull) continue;
    const int64_t red = TruncToInt32(r[i]) & 255;
    const int64_t green = TruncToInt32(g[i]) & 255;
    const int64_t blue = TruncToInt32(b[i]) & 255;
    out[i] = static_cast<double>(blue * 65536 + green * 256 + red);
  }
}

}  // namespace lumo::draw
