// Finding the record in force on a date among records sorted newest first by date key.
#pragma once

// The first record whose date key is not later than `dateKey` (the latest one on or before that
// date); the last (oldest) record when every record is later. count must be at least 1; the
// search bisects.
template <class Record, class KeyOf>
int NewestNotLaterThan(const Record* records, int count, int dateKey, KeyOf keyOf) {
  int low = 0;
  int high = count;  // the answer lies in [low, high]
  while (low < high) {
    const int mid = low + (high - low) / 2;
    if (keyOf(records[mid]) > dateKey)
      low = mid + 1;
    else
      high = mid;
  }
  return low == count ? count - 1 : low;
}
