/*
 * Views a host list as a plain array of PFIN_ITEM, orders it by falling date and picks the item in
 * effect at a date. FindPfinByDate does not check the order, so SortPfinNewestFirst has to run
 * before it.
 */
#include "engine/PfinLookup.h"

#include <algorithm>
#include <cstring>

#include "engine/DateKeySearch.h"

namespace {
PFIN_ITEM* ItemsOf(const HOST_VECTOR* items) {
  void* first = items->first;
  return static_cast<PFIN_ITEM*>(first);
}
int DateOf(const PFIN_ITEM& item) { return item.date; }
}  // namespace

int PfinItemCount(const HOST_VECTOR* items) {
  if (items == nullptr) return 0;
  const char* first = static_cast<const char*>(static_cast<void*>(items->first));
  const char* last = static_cast<const char*>(static_cast<void*>(items->last));
  if (first == nullptr || last == nullptr || last <= first) return 0;
  const auto n = static_cast<size_t>(last - first) / sizeof(PFIN_ITEM);
  // Clamped because callers index with int.
  return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(n);
}

bool PfinDateGreater(const PFIN_ITEM& a, const PFIN_ITEM& b) { return DateOf(a) > DateOf(b); }

void SortPfinNewestFirst(HOST_VECTOR* items) {
  const int n = PfinItemCount(items);
  if (n < 2) return;
  PFIN_ITEM* first = ItemsOf(items);
  // Stable, so items that share a date keep their relative order.
  std::stable_sort(first, first + n, PfinDateGreater);
}

void FindPfinByDate(const HOST_VECTOR* items, int dateKey, PFIN_ITEM* out) {
  const int n = PfinItemCount(items);
  if (n < 1 || out == nullptr) return;
  const PFIN_ITEM* first = ItemsOf(items);
  // n is at least 1 here. With dates 20240630 and 20240331, key 20240501 picks the second.
  const int at = NewestNotLaterThan(first, n, dateKey, [](const PFIN_ITEM& p) { return DateOf(p); });
  std::memcpy(out, &first[at], sizeof(PFIN_ITEM));
}
