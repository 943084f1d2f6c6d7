#include "IndexCoverage.h"

#include <cstdio>
#include <cstring>

#include "TextEdge.h"

namespace lumo_host {
namespace {

// The signed difference of two bar times in mixed radix, the date first and the time of day
// only when the dates are equal, as the engine's bar search forms it.
int TimeDifference(const KLINE_TIME& a, const KLINE_TIME& b) {
  const int date = ((int{a.year} - int{b.year}) * 100 + (int{a.month} - int{b.month})) * 100 + (int{a.day} - int{b.day});
  if (date != 0) return date;
  return ((int{a.hour} - int{b.hour}) * 100 + (int{a.minute} - int{b.minute})) * 100 + (int{a.second} - int{b.second});
}

KLINE_TIME TimeOf(const KLINE_ITEM& bar) {
  KLINE_TIME t;
  std::memcpy(&t, &bar, sizeof t);  // the time is the record's first field
  return t;
}

// The engine's bisection over the index bars for one time: found or not.
bool Bisect(const KLINE_ITEM* index, size_t indexCount, const KLINE_TIME& t) {
  if (indexCount == 0) return false;
  size_t low = 0, high = indexCount - 1;
  for (;;) {
    const size_t mid = low + (high - low) / 2;
    const int d = TimeDifference(TimeOf(index[mid]), t);
    if (d == 0) return true;
    if (low == high) return false;
    if (d > 0) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
}

struct Note {
  bool answered = false;
  size_t count = 0;
  size_t withoutBisection = 0, withoutScan = 0;
  std::string security, index;
};
Note g_note;

}  // namespace

size_t BarsWithoutIndexBar(const KLINE_ITEM* bars, size_t count, const KLINE_ITEM* index, size_t indexCount,
                           IndexAlignment rule) {
  if (bars == nullptr || count == 0) return 0;
  if (index == nullptr || indexCount == 0) return count;
  size_t matched = 0;
  if (rule == IndexAlignment::kBisection) {
    for (size_t i = 0; i < count; ++i) matched += Bisect(index, indexCount, TimeOf(bars[i])) ? 1 : 0;
  } else {
    // The scan goes on from the bar after the last match; once it runs to the end without
    // one, no later bar is matched.
    size_t j = 0;
    for (size_t i = 0; i < count && j < indexCount; ++i) {
      const KLINE_TIME t = TimeOf(bars[i]);
      size_t k = j;
      while (k < indexCount && std::memcmp(&index[k], &t, sizeof t) != 0) ++k;
      if (k < indexCount) {
        ++matched;
        j = k + 1;
      } else {
        j = indexCount;
      }
    }
  }
  return count - matched;
}

void NoteIndexAnswer(const std::vector<KLINE_ITEM>& bars, const std::string& securityCode, const std::string& indexCode,
                     const KLINE_ITEM* index, size_t indexCount) {
  g_note.answered = index != nullptr && indexCount > 0;
  g_note.count = bars.size();
  g_note.security = securityCode;
  g_note.index = indexCode;
  g_note.withoutBisection = BarsWithoutIndexBar(bars.data(), bars.size(), index, indexCount, IndexAlignment::kBisection);
  g_note.withoutScan = BarsWithoutIndexBar(bars.data(), bars.size(), index, indexCount, IndexAlignment::kForwardScan);
}

void WarnAboutIndexCoverage(const std::string& creator) {
  const Note note = g_note;
  g_note = Note{};
  if (!note.answered || note.count == 0) return;
  const bool scan = creator == "callback";
  const size_t without = scan ? note.withoutScan : note.withoutBisection;
  if (without * 2 <= note.count) return;
  std::fprintf(stderr,
               "lumo: warning: %zu of %zu bars of %s found no bar of the index %s at the same date and time; "
               "on those bars the index words (INDEXC, INDEXO, ...) read %s\n",
               without, note.count, GbkToUtf8(note.security).c_str(), GbkToUtf8(note.index).c_str(),
               scan ? "the security's own bar" : "the index bar matched last, or the security's own bar before the first match");
}

}  // namespace lumo_host
