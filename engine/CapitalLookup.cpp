/*
 * Picks the capital record in force on a bar's date, comparing dates as single integers. The
 * linear function and the walk need records in ascending order, while FindCapitalByDate needs
 * SortCapitalNewestFirst to have run first. Whichever way is used, the oldest record stands in
 * when all are later than the bar.
 */
#include "engine/CapitalLookup.h"

#include <algorithm>
#include <cstring>

#include "engine/DateKeySearch.h"

namespace {
// Year 2024, month 3, day 15 gives 20240315, so integer order is date order.
int DateKey(int year, int month, int day) { return (year * 100 + month) * 100 + day; }
}  // namespace

bool CapitalDateGreater(const CAPITAL_ITEM& a, const CAPITAL_ITEM& b) {
  // Strictly greater, as the sort requires: equal dates must not come before each other.
  return CapitalDateKey(a) > CapitalDateKey(b);
}

void FindCapitalByDateLinear(const CAPITAL_ITEM* records, int count, uint16_t year, uint8_t month,
                             uint8_t day, CAPITAL_ITEM* out) {
  if (out == nullptr) return;
  if (records == nullptr || count < 1) {
    std::memset(out, 0, sizeof(CAPITAL_ITEM));
    return;
  }
  const int barKey = DateKey(year, month, day);
  int taken = 0;
  // Record 0 is the fallback and is not tested. Among records of equal date the last one wins.
  for (int i = 1; i < count && CapitalDateKey(records[i]) <= barKey; ++i) taken = i;
  std::memcpy(out, &records[taken], sizeof(CAPITAL_ITEM));
}

void LinearCapitalWalk::Find(uint16_t year, uint8_t month, uint8_t day, CAPITAL_ITEM* out) {
  if (out == nullptr) return;
  if (m_records == nullptr || m_count < 1) {
    std::memset(out, 0, sizeof(CAPITAL_ITEM));
    return;
  }
  // The linear walk stops at the first record after record 0 that is later than the bar; for a
  // later bar that stop can only move right, so the walk goes on from where it stopped.
  const int barKey = DateKey(year, month, day);
  // An earlier date may need a record already passed, so the walk restarts. m_stop never drops
  // below 1, which keeps m_stop - 1 a valid index.
  if (barKey < m_lastKey) m_stop = 1;
  while (m_stop < m_count && CapitalDateKey(m_records[m_stop]) <= barKey) ++m_stop;
  m_lastKey = barKey;
  std::memcpy(out, &m_records[m_stop - 1], sizeof(CAPITAL_ITEM));
}

void FindCapitalByDate(CAPITAL_ITEM* records, int count, uint16_t year, uint8_t month, uint8_t day,
                       CAPITAL_ITEM* out) {
  if (records == nullptr || count <= 0 || out == nullptr) return;
  const int at = NewestNotLaterThan(records, count, DateKey(year, month, day),
                                    [](const CAPITAL_ITEM& c) { return CapitalDateKey(c); });
  std::memcpy(out, &records[at], sizeof(CAPITAL_ITEM));
}

void SortCapitalNewestFirst(CAPITAL_ITEM* records, int count) {
  if (records == nullptr || count < 2) return;
  // Stability matters for equal dates: the bisection takes the first of them, which is the one the
  // host listed first.
  std::stable_sort(records, records + count, CapitalDateGreater);
}
