// Locale-independent number helpers shared by the whole library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Truncates toward zero to a 32-bit count. A value outside the int32 range, NaN, an
// infinity and the null value (DBL_MAX) give INT32_MIN. The only double->int conversion
// the library uses.
int TruncToInt32(double v);

// v limited to [lo, hi] (lo <= hi expected; with lo > hi the result is lo).
int64_t ClampIndex(int64_t v, int64_t lo, int64_t hi);

// "%.Nf" in the C locale, whatever locale the host set. decimals is limited to 0..30.
std::string FormatFixed(double v, int decimals);

// Like atof, in the C locale: the leading number of the text (after white space), 0 when
// there is none.
double ParseDouble(std::string_view text);

// Like atol, in the C locale: the leading decimal integer, 0 when there is none; a value
// beyond the range of long is clamped to it.
long ParseLong(std::string_view text);
