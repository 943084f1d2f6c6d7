// The words that name the period codes in data file names and on the command line.
#pragma once

namespace lumo_host {

// One past the highest period code that has a word.
constexpr int kPeriodWordCount = 15;

// The word of a period code ("tick", "min1" ... "year"); null for a code without one (8, the
// codes from 15 on, and negative ones).
const char* PeriodWord(int period);

}  // namespace lumo_host
