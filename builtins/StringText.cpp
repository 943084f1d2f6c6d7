// The text work of the string built-ins.
#include "builtins/StringText.h"

#include <cmath>
#include <cstdlib>

#include "runtime/CLocale.h"
#include "runtime/CaseFold.h"
#include "runtime/Numbers.h"

namespace lumo::text {

// Casting a double outside the int64_t range is undefined in C++, so NaN, infinities and values
// out of range return INT64_MIN instead. Callers see that as a negative number, even for a large
// positive input such as 1e19.
int64_t TruncToInt64(double v) {
  // 2^63 is exactly representable; every double strictly between -2^63 and 2^63 truncates
  // into range. Written so that NaN fails the test.
  if (!(v > -9223372036854775808.0 && v < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<int64_t>(v);
}

std::string NumberText(double v, int64_t decimals) {
  if (decimals < 0) decimals = 0;
  // Clamped on both sides before the cast to int below, which could otherwise change the value.
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;
  std::string s = FormatFixed(v, static_cast<int>(decimals));
  if (s == "0") return s;
  const size_t point = s.find('.');
  // Without a point every zero is significant: "100" must not be trimmed to "1".
  if (point == std::string::npos) return s;
  // Trimming stops just behind the point, so the point itself stays: "2.500" becomes "2.5" and
  // "2.000" becomes "2.".
  size_t end = s.size();
  while (end > point + 1 && s[end - 1] == '0') --end;
  s.resize(end);
  return s;
}

namespace {

// Width of the character that starts at i: 2 for a lead byte followed by another byte.
size_t CharWidth(std::string_view text, size_t i) {
  // A lead byte at the very end counts as one byte, so a walk never steps past the text.
  return IsGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

}  // namespace

// Rounds up to a character boundary. The walk starts at byte 0 because a GBK trail byte can look
// like a lead byte or a letter, so a boundary cannot be recognised from the middle.
size_t CharStartAtOrAfter(std::string_view text, size_t offset) {
  size_t i = 0;
  while (i < text.size() && i < offset) i += CharWidth(text, i);
  return i < text.size() ? i : text.size();
}

// Rounds down: for "A" and a two-byte character, offset 2 gives 1. The loop ends because offset is
// below the size, which the last step reaches.
size_t CharStartAtOrBefore(std::string_view text, size_t offset) {
  if (offset >= text.size()) return text.size();
  size_t i = 0;
  for (;;) {
    const size_t next = i + CharWidth(text, i);
    if (next > offset) return i;
    i = next;
  }
}

std::string WholeCharacters(std::string_view text, int64_t from, int64_t count) {
  const int64_t len = static_cast<int64_t>(text.size());
  // Only the start moves; count is not reduced by the part cut off.
  if (from < 0) from = 0;
  if (count <= 0 || from >= len) return std::string();
  const int64_t room = len - from;
  // Comparing with the room left avoids overflow in from + count for a huge count.
  const int64_t end = count >= room ? len : from + count;
  const size_t first = CharStartAtOrAfter(text, static_cast<size_t>(from));
  // The end is exclusive: keep the characters that finish at or before it.
  const size_t last = CharStartAtOrBefore(text, static_cast<size_t>(end));
  // Nothing fits when the range is narrower than its character: count 1 on a two-byte character
  // gives first = last = 0.
  if (last <= first) return std::string();
  return std::string(text.substr(first, last - first));
}

std::string LeftBytes(std::string_view text, double n) {
  const double len = static_cast<double>(text.size());
  // Tested before the cast, so that a huge n such as DBL_MAX returns the whole text and never
  // reaches the conversion. The negated test below also catches NaN.
  if (n > len) return std::string(text);
  if (!(n >= 0)) return std::string();
  return WholeCharacters(text, 0, static_cast<int64_t>(n));
}

std::string RightBytes(std::string_view text, double n) {
  const double len = static_cast<double>(text.size());
  if (n > len) return std::string(text);
  if (!(n >= 0)) return std::string();
  const int64_t count = static_cast<int64_t>(n);
  // The cut rounds forward, so the result can be shorter than n: 3 bytes of two two-byte
  // characters give only the last one.
  return WholeCharacters(text, static_cast<int64_t>(text.size()) - count, count);
}

std::string MidBytes(std::string_view text, double n, double m) {
  // NaN passes this test, but TruncToInt64 makes it a negative count, which yields an empty text.
  if (m < 0) return std::string();
  const int64_t start = TruncToInt64(n);
  // 1-based start: computed without wrapping (INT64_MIN stays negative).
  const int64_t from = start == INT64_MIN ? INT64_MIN : start - 1;
  return WholeCharacters(text, from, TruncToInt64(m));
}

int64_t FindFrom(std::string_view text, std::string_view needle, double n) {
  const int64_t start = TruncToInt64(n);
  if (start <= 0) return -1;
  const int64_t p = start - 1;
  // A start exactly at the end is allowed, since an empty needle matches there.
  if (p > static_cast<int64_t>(text.size())) return -1;
  size_t i = CharStartAtOrAfter(text, static_cast<size_t>(p));
  for (;;) {
    // i advances by whole characters, so a needle never matches from the second byte of one.
    if (text.size() - i >= needle.size() && text.compare(i, needle.size(), needle) == 0) {
      return static_cast<int64_t>(i);
    }
    // Checked after the comparison, to let an empty needle match at the end, and before CharWidth,
    // which reads text[i].
    if (i >= text.size()) return -1;
    i += CharWidth(text, i);
  }
}

int CompareNoCaseLower(std::string_view a, std::string_view b) {
  // Folding to lower case decides the order against the signs between the cases: '_' sorts before
  // letters.
  return GbkToLower(a).compare(GbkToLower(b));
}

double LeadingDecimal(std::string_view text) {
  auto digit = [&](size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  const size_t begin = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool digits = false;
  while (digit(i)) ++i, digits = true;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (digit(i)) ++i, digits = true;
  }
  // ".5" and "5." count as numbers; a lone sign or point does not.
  if (!digits) return 0.0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t e = i + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    // An exponent is taken only with a digit: "2e+" converts as "2".
    if (digit(e)) {
      while (digit(e)) ++e;
      i = e;
    }
  }
  // The prefix holds nothing but decimal syntax, so the C library converts exactly that.
  const std::string number(text.substr(begin, i - begin));
  // The explicit locale keeps '.' the decimal point whatever the process locale is.
  return strtod_l(number.c_str(), nullptr, CNumericLocale());
}

}  // namespace lumo::text
