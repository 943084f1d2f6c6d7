/*
 * Looks up bars by time and builds two parallel runs, a security's bars and the index bars beside
 * them, one slot per bar. Both aligners first append the security's bars to both vectors and then
 * overwrite the index slots that find a match, so an unmatched slot still holds a real bar. The
 * bisecting aligner goes through FindKLineByTime and so needs index bars in ascending time; the
 * forward scan only tests for equality.
 */
#include "engine/BarSearch.h"

#include <cstring>

bool SameKLineTime(const KLINE_TIME& a, const KLINE_TIME& b) {
  return std::memcmp(&a, &b, sizeof(KLINE_TIME)) == 0;
}

namespace {

// Signed difference of a and b in mixed radix: the date first, the time of day only when the
// dates are equal.
int CompareTime(const KLINE_TIME& a, const KLINE_TIME& b) {
  // Only the sign matters. Month and day differences stay below 100 in size, so the larger unit
  // decides: 2024-01-01 against 2023-12-31 gives ((1 * 100) - 11) * 100 - 30 = 8870, positive
  // although month and day are both smaller.
  const int dateDiff = ((static_cast<int>(a.year) - static_cast<int>(b.year)) * 100 +
                        (static_cast<int>(a.month) - static_cast<int>(b.month))) * 100 +
                       (static_cast<int>(a.day) - static_cast<int>(b.day));
  if (dateDiff != 0) return dateDiff;
  return ((static_cast<int>(a.hour) - static_cast<int>(b.hour)) * 100 +
          (static_cast<int>(a.minute) - static_cast<int>(b.minute))) * 100 +
         (static_cast<int>(a.second) - static_cast<int>(b.second));
}

KLINE_TIME TimeOf(const KLINE_ITEM& bar) {
  KLINE_TIME t;
  std::memcpy(&t, &bar, sizeof(KLINE_TIME));  // the time is the first field
  return t;
}

}  // namespace

int FindKLineByTime(const KLINE_ITEM* bars, int count, const KLINE_TIME* time, int low, int high) {
  if (count < 1 || bars == nullptr || time == nullptr) return -1;
  if (low < 0) low = 0;
  if (high > count - 1) high = count - 1;
  if (low > high) return -1;
  const KLINE_TIME wanted = *time;
  for (;;) {
    const int mid = low + (high - low) / 2;  // (low + high) / 2 without overflow
    const int d = CompareTime(TimeOf(bars[mid]), wanted);
    if (d == 0) return mid;
    // Tested before the range shrinks, so low never passes high. While low < high, mid is below
    // high, and either branch below makes the range smaller, which ends the loop.
    if (low == high) return -1;
    if (d > 0)
      high = mid;
    else
      low = mid + 1;
  }
}

void AlignIndexByForwardScan(const KLINE_ITEM* bars, int count, const KLINE_ITEM* index,
                             int indexCount, std::vector<KLINE_ITEM>& outBars,
                             std::vector<KLINE_ITEM>& outIndex) {
  if (bars == nullptr || count < 0) count = 0;
  if (indexCount < 0) indexCount = 0;
  // Slots already in outIndex stay untouched: bar i of this call lives at base + i.
  const size_t base = outIndex.size();
  outBars.insert(outBars.end(), bars, bars + count);
  outIndex.insert(outIndex.end(), bars, bars + count);  // every slot starts as the security's bar
  if (index == nullptr) return;
  int j = 0;
  for (int i = 0; i < count && j < indexCount; ++i) {
    const KLINE_TIME t = TimeOf(bars[i]);
    int k = j;
    while (k < indexCount && !SameKLineTime(TimeOf(index[k]), t)) ++k;
    if (k < indexCount) {
      outIndex[base + static_cast<size_t>(i)] = index[k];
      // A matched index bar is used up. With bars of days 1, 2, 3 and index days 1, 3, day 2 runs
      // the scan to the end, so day 3 keeps the security's bar; the bisecting aligner gives day 2
      // index day 1, and day 3 its own match.
      j = k + 1;
    } else {
      j = indexCount;  // the scan ran to the end: every later slot keeps its own bar
    }
  }
}

void AlignIndexByBisection(const KLINE_ITEM* bars, int count, const KLINE_ITEM* index,
                           int indexCount, std::vector<KLINE_ITEM>& outBars,
                           std::vector<KLINE_ITEM>& outIndex) {
  if (bars == nullptr || count < 0) count = 0;
  if (index == nullptr || indexCount < 0) indexCount = 0;
  const size_t base = outIndex.size();
  outBars.insert(outBars.end(), bars, bars + count);
  outIndex.insert(outIndex.end(), bars, bars + count);  // every slot starts as the security's bar
  if (indexCount < 1) return;
  int last = -1;
  for (int i = 0; i < count; ++i) {
    const KLINE_TIME t = TimeOf(bars[i]);
    const int k = FindKLineByTime(index, indexCount, &t, 0, indexCount - 1);
    if (k >= 0) {
      outIndex[base + static_cast<size_t>(i)] = index[k];
      last = k;
    } else if (last >= 0) {
      outIndex[base + static_cast<size_t>(i)] = index[last];
    }
  }
}
