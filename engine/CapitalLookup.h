// The capital-structure record in effect at a bar's date.
#pragma once

#include <cstdint>

#include "KLineData.h"  // CapitalDateKey

// The first record's date key is greater than the second's (sorts newest first).
bool CapitalDateGreater(const CAPITAL_ITEM& a, const CAPITAL_ITEM& b);

// For records in ascending date order: the latest record dated on or before the bar, or
// record 0 when every record is later. With no records the output is all zero bytes.
void FindCapitalByDateLinear(const CAPITAL_ITEM* records, int count, uint16_t year, uint8_t month,
                             uint8_t day, CAPITAL_ITEM* out);

// For records sorted newest first with CapitalDateGreater: bisects for the latest record dated
// on or before the bar, or copies the oldest (the last) when every record is later. With no
// records the output is left untouched.
void FindCapitalByDate(CAPITAL_ITEM* records, int count, uint16_t year, uint8_t month, uint8_t day,
                       CAPITAL_ITEM* out);

// FindCapitalByDateLinear for a run of bars: the same record for every bar, in one pass over
// the records while the bar dates ascend (the walk restarts when a date goes back).
class LinearCapitalWalk {
 public:
  LinearCapitalWalk(const CAPITAL_ITEM* records, int count) : m_records(records), m_count(count) {}
  void Find(uint16_t year, uint8_t month, uint8_t day, CAPITAL_ITEM* out);

 private:
  const CAPITAL_ITEM* m_records;
  int m_count;
  int m_stop = 1;           // first record after the taken one
  int m_lastKey = -2147483647 - 1;
};

// Sorts the host's records in place, newest first.
void SortCapitalNewestFirst(CAPITAL_ITEM* records, int count);
