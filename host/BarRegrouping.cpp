/*
 * Merges runs of neighbouring bars into longer ones in a single pass. CanRegroup decides whether a
 * pair of periods is possible, then RegroupBars counts bars for minute targets or compares window
 * keys for day-based ones, and Merge folds each bar into the last output bar. Minute bars reach
 * periods above the day in two passes, with days in between. Since only neighbours are compared,
 * the input has to be in ascending time order.
 */
#include "BarRegrouping.h"

#include <cstring>

#include "engine/PeriodArithmetic.h"

namespace lumo_host {
namespace {

bool SameDate(const KLINE_TIME& a, const KLINE_TIME& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

bool IsDayBased(int period) { return period >= 10 && period <= 14; }

// The key of the group a daily bar belongs to at a day-based period.
struct GroupKey {
  KLINE_TIME start;
  // Compares raw bytes, so KeyOf zeroes the whole key before filling it; otherwise leftover bytes
  // could split a group.
  bool operator==(const GroupKey& o) const { return std::memcmp(&start, &o.start, sizeof start) == 0; }
};

GroupKey KeyOf(int period, const KLINE_TIME& t) {
  GroupKey key;
  std::memset(&key, 0, sizeof key);
  if (period == 13) {  // half-years: the engine's windows have none
    key.start.year = t.year;
    key.start.month = t.month <= 6 ? 1 : 7;
    key.start.day = 1;
    return key;
  }
  // The time of day stays zero, so all bars of one date share a key.
  if (period == 9) {
    key.start.year = t.year;
    key.start.month = t.month;
    key.start.day = t.day;
    return key;
  }
  KLINE_TIME end;
  GetPeriodWindow(period, &t, &key.start, &end);
  return key;
}

// Adds bar to the group being built in out.back() (or starts it when fresh).
void Merge(std::vector<KLINE_ITEM>& out, const KLINE_ITEM& bar, bool fresh) {
  if (fresh) {
    out.push_back(bar);
    return;
  }
  // The open is left alone from here on, which keeps the first bar's open.
  KLINE_ITEM& g = out.back();
  g.time = bar.time;
  if (bar.high > g.high) g.high = bar.high;
  if (bar.low < g.low) g.low = bar.low;
  g.close = bar.close;
  g.volume = g.volume + bar.volume;
  g.amount = g.amount + bar.amount;
  g.advance = bar.advance;
  g.decline = bar.decline;
}

}  // namespace

int MinutesOfPeriod(int period) {
  static const int kMinutes[] = {0, 1, 3, 5, 15, 30, 60, 120};
  return period >= 1 && period <= 7 ? kMinutes[period] : 0;
}

bool CanRegroup(int from, int to) {
  const int mf = MinutesOfPeriod(from), mt = MinutesOfPeriod(to);
  // The target must be a longer whole multiple: 5 to 15 minutes passes, 3 to 5 leaves a remainder
  // of 2 and is refused.
  if (mf > 0 && mt > 0) return mt > mf && mt % mf == 0;
  if (mf > 0 && (to == 9 || IsDayBased(to))) return true;  // weeks and longer through days
  return from == 9 && IsDayBased(to);
}

bool RegroupBars(const std::vector<KLINE_ITEM>& bars, int from, int to, std::vector<KLINE_ITEM>& out) {
  // The output is emptied before the input is read, so bars and out must be different vectors.
  out.clear();
  if (!CanRegroup(from, to)) return false;
  const int mf = MinutesOfPeriod(from), mt = MinutesOfPeriod(to);
  if (mf > 0 && IsDayBased(to)) {  // minutes into days, then days into the longer period
    std::vector<KLINE_ITEM> days;
    return RegroupBars(bars, from, 9, days) && RegroupBars(days, 9, to, out);
  }
  if (mt > 0) {
    // From 5 to 60 minutes this is 12 bars a group; a new date starts a group even when the last
    // one is short.
    const int per = mt / mf;
    int inGroup = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
      const bool newDay = i == 0 || !SameDate(bars[i - 1].time, bars[i].time);
      const bool fresh = newDay || inGroup == per;
      if (fresh) inGroup = 0;
      Merge(out, bars[i], fresh);
      ++inGroup;
    }
    return true;
  }
  for (size_t i = 0; i < bars.size(); ++i) {
    const bool fresh = i == 0 || !(KeyOf(to, bars[i - 1].time) == KeyOf(to, bars[i].time));
    Merge(out, bars[i], fresh);
  }
  return true;
}

// Bars at 10:30, 11:30, 14:00 and 15:00 have gaps of 60, 150 and 60 minutes; the smallest, 60,
// gives period 6. The smallest is used because breaks in the session only widen gaps. An empty
// list or a single bar counts as daily.
int DetectBarPeriod(const std::vector<KLINE_ITEM>& bars) {
  int smallest = 0;
  for (size_t i = 1; i < bars.size(); ++i) {
    const KLINE_TIME a = bars[i - 1].time, b = bars[i].time;
    if (!SameDate(a, b)) continue;
    const int gap = (b.hour * 60 + b.minute) - (a.hour * 60 + a.minute);
    if (gap > 0 && (smallest == 0 || gap < smallest)) smallest = gap;
  }
  if (smallest == 0) {
    for (size_t i = 1; i < bars.size(); ++i) {
      if (SameDate(bars[i - 1].time, bars[i].time)) return -1;  // same date, same minute
    }
    return 9;
  }
  for (int p = 1; p <= 7; ++p) {
    if (MinutesOfPeriod(p) == smallest) return p;
  }
  return -1;
}

}  // namespace lumo_host
