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

// Sorts the host's records in place, newest first.
void SortCapitalNewestFirst(CAPITAL_ITEM* records, int count);
