/*
 * Converts between numbers and text under the C locale and limits doubles and indexes to integer
 * ranges.
 */
#include "runtime/Numbers.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runtime/CLocale.h"

int TruncToInt32(double v) {
  // Written so that NaN fails both tests.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  // The exclusive bounds let fractions at the edges through: 2147483647.9 gives 2147483647.
  return static_cast<int>(v);  // truncates toward zero; in range here
}

int64_t ClampIndex(int64_t v, int64_t lo, int64_t hi) {
  if (v > hi) v = hi;
  if (v < lo) v = lo;
  return v;
}

std::string FormatFixed(double v, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 30) decimals = 30;
  CLocaleScope c;
  // The largest finite double has 309 digits before the point; with sign, point and 30 decimals
  // that is 341 bytes.
  char buf[400];
  int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), "%.*f", decimals, v);
  big.resize(static_cast<size_t>(n));
  return big;
}

double ParseDouble(std::string_view text) {
  // A view need not end in a zero byte, which strtod_l relies on, hence the copy.
  std::string s(text);
  return strtod_l(s.c_str(), nullptr, CNumericLocale());
}

long ParseLong(std::string_view text) {
  std::string s(text);
  return strtol_l(s.c_str(), nullptr, 10, CNumericLocale());
}
