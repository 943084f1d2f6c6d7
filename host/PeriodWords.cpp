/*
 * Looks a period code up in a table indexed by the code, after a bounds check; the empty slot at 8
 * gives null like a code outside.
 */
#include "PeriodWords.h"

namespace lumo_host {
namespace {

const char* const kPeriodWords[kPeriodWordCount] = {"tick",  "min1",   "min3",  "min5", "min15", "min30",
                                                    "min60", "min120", nullptr, "day",  "week",  "month",
                                                    "season", "halfyear", "year"};

}  // namespace

const char* PeriodWord(int period) {
  return period >= 0 && period < kPeriodWordCount ? kPeriodWords[period] : nullptr;
}

}  // namespace lumo_host
