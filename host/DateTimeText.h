// Dates and times as the data files write them.
#pragma once

#include <string_view>

namespace lumo_host {

// yyyymmdd, yyyy-mm-dd or yyyy/mm/dd, a real calendar day.
bool ParseDate(std::string_view s, int& y, int& m, int& d);
// hhmmss, hhmm (also hmmss and hmm), hh:mm or hh:mm:ss; an empty text is midnight.
bool ParseTime(std::string_view s, int& h, int& mi, int& sec);
// A date with its time in one field: "2024-03-01 09:31:00", "2024-03-01T09:31",
// "20240301 093100". False when the field holds no time part.
bool SplitDateTime(std::string_view s, std::string_view& date, std::string_view& time);

extern const char kDateForms[];
extern const char kTimeForms[];

}  // namespace lumo_host
