// The value of a per-security finance series in effect at a date.
#pragma once

#include "KLineData.h"

// Number of PFIN_ITEM elements of a host list; 0 for a null, empty or inverted list.
int PfinItemCount(const HOST_VECTOR* items);

// The first item's date is greater than the second's (sorts newest first).
bool PfinDateGreater(const PFIN_ITEM& a, const PFIN_ITEM& b);

// Sorts the list's items in place, newest first.
void SortPfinNewestFirst(HOST_VECTOR* items);

// For items sorted newest first: copies the latest item dated on or before dateKey, or the last
// (oldest) item when every item is later. An empty or absent list leaves out untouched.
void FindPfinByDate(const HOST_VECTOR* items, int dateKey, PFIN_ITEM* out);
