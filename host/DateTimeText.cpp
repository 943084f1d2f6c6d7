/*
 * Reads dates and times from text without locale or stream functions. ParseDate and ParseTime cut
 * the text by length or punctuation, pass the pieces to ParseDigits and check the ranges last, so
 * their outputs may already be written when they return false. SplitDateTime only cuts; its two
 * parts still have to be parsed.
 */
#include "DateTimeText.h"

namespace lumo_host {
namespace {

bool ParseDigits(std::string_view s, long& v) {
  // Nine digits at most, so the sum fits even a 32-bit long. Signs and blanks are refused as
  // non-digits.
  if (s.empty() || s.size() > 9) return false;
  long x = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    x = x * 10 + (c - '0');
  }
  v = x;
  return true;
}

}  // namespace

// The extern declarations in the header give these const arrays external linkage.
const char kDateForms[] =
    "expected a date yyyymmdd, yyyy-mm-dd or yyyy/mm/dd, or a date and time such as "
    "2024-03-01 09:31:00 or 2024-03-01T09:31";
const char kTimeForms[] = "expected a time hhmmss, hhmm, hh:mm or hh:mm:ss";

bool ParseDate(std::string_view s, int& y, int& m, int& d) {
  long a, b, c;
  if (s.size() == 8 && ParseDigits(s, a)) {
    y = static_cast<int>(a / 10000);
    m = static_cast<int>(a / 100 % 100);
    d = static_cast<int>(a % 100);
  } else if (s.size() == 10 && (s[4] == '-' || s[4] == '/') && s[7] == s[4] && ParseDigits(s.substr(0, 4), a) &&
             ParseDigits(s.substr(5, 2), b) && ParseDigits(s.substr(8, 2), c)) {
    y = static_cast<int>(a);
    m = static_cast<int>(b);
    d = static_cast<int>(c);
  } else {
    return false;
  }
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked before it indexes kDays.
  if (y < 1 || m < 1 || m > 12 || d < 1) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[m - 1] + ((m == 2 && leap) ? 1 : 0);
}

bool ParseTime(std::string_view s, int& h, int& mi, int& sec) {
  long a, b, c = 0;
  if (s.empty()) {
    h = mi = sec = 0;
    return true;
  }
  const size_t p1 = s.find(':');
  if (p1 == std::string_view::npos) {
    if (s.size() < 3 || s.size() > 6 || !ParseDigits(s, a)) return false;
    // 931 becomes 93100 and is read as 09:31:00; five digits are taken as hmmss.
    if (s.size() <= 4) a *= 100;  // hhmm
    h = static_cast<int>(a / 10000);
    mi = static_cast<int>(a / 100 % 100);
    sec = static_cast<int>(a % 100);
  } else {
    const size_t p2 = s.find(':', p1 + 1);
    if (!ParseDigits(s.substr(0, p1), a)) return false;
    if (!ParseDigits(s.substr(p1 + 1, p2 == std::string_view::npos ? std::string_view::npos : p2 - p1 - 1), b)) {
      return false;
    }
    // A third colon stays in this piece and fails as a non-digit, as does an empty piece after a
    // final colon.
    if (p2 != std::string_view::npos && !ParseDigits(s.substr(p2 + 1), c)) return false;
    h = static_cast<int>(a);
    mi = static_cast<int>(b);
    sec = static_cast<int>(c);
  }
  return h >= 0 && h <= 23 && mi >= 0 && mi <= 59 && sec >= 0 && sec <= 59;
}

bool SplitDateTime(std::string_view s, std::string_view& date, std::string_view& time) {
  const size_t cut = s.find_first_of(" T");
  if (cut == std::string_view::npos) return false;
  date = s.substr(0, cut);
  size_t t = cut + 1;
  while (t < s.size() && s[t] == ' ') ++t;
  time = s.substr(t);
  return !time.empty();
}

}  // namespace lumo_host
