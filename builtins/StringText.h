// The text work of the string built-ins, on plain values: the number text, byte cuts that
// keep whole GBK characters, and the character-aware search. Positions and lengths are bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumo::text {

// Decimals of a number text are limited to 0-20.
constexpr int kMaxDecimals = 20;

// A count or offset from a formula in 64 bits: truncated toward zero; a value outside the
// int64 range (the null value and the infinities included) and NaN give INT64_MIN, as the
// 32-bit count rule gives INT32_MIN.
int64_t TruncToInt64(double v);

// printf "%.nf" of v (C locale, n limited to 0-20, a negative n is 0), then the zero digits
// that end the text after its decimal point are removed, the point itself kept ("12.50" ->
// "12.5", "2.000" -> "2."); "0" and a text without a point stay as they are. Any magnitude
// gives its full text; NaN and infinities give printf's words.
std::string NumberText(double v, int64_t decimals);

// Byte offset of the first character of text that starts at or after `offset` (a character
// start never lies inside a double-byte character). offset >= size gives size.
size_t CharStartAtOrAfter(std::string_view text, size_t offset);
// Byte offset of the last character start at or before `offset` (offset >= size: size).
size_t CharStartAtOrBefore(std::string_view text, size_t offset);

// The whole characters of text that lie inside the byte range [from, from + count), both
// clamped to the text: never a lone byte of a double-byte character.
std::string WholeCharacters(std::string_view text, int64_t from, int64_t count);

// STRLEFT / STRRIGHT: n greater than the byte length (the null value included) gives the whole
// text, 0 <= n the first (last) trunc(n) bytes cut to whole characters, anything else (negative,
// NaN) the empty text.
std::string LeftBytes(std::string_view text, double n);
std::string RightBytes(std::string_view text, double n);
// STRMID: start n (1-based), count m; m < 0 gives the empty text.
std::string MidBytes(std::string_view text, double n, double m);
// STRFIND: the 0-based byte offset of the first match of needle in text at a character start
// at or after byte trunc(n) - 1, or -1 (no match, or a start before the text or beyond it).
// Matches begin at character starts only, as a multibyte-aware search finds them.
int64_t FindFrom(std::string_view text, std::string_view needle, double n);

// STRCMP: <0, 0 or >0, bytes compared unsigned after ASCII letters are folded to lower case
// (outside double-byte characters), so "_" sorts before "a". A shorter text that is a prefix of
// the longer one compares less.
int CompareNoCaseLower(std::string_view a, std::string_view b);

// STR2CON: the leading decimal number of the text after white space (sign, digits, an optional
// point and fraction, an optional exponent), 0 when there is none. Hexadecimal forms and the
// words for infinity and NaN are not numbers here ("0x1A" gives 0).
double LeadingDecimal(std::string_view text);

}  // namespace lumo::text
