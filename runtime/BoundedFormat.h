// Bounded formatting of messages into fixed buffers. A text that does not fit is cut at a
// GBK character boundary (never between the two bytes of a double-byte character) and the
// buffer is always zero-terminated. Number conversions use the C locale.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

// printf into buf[size]. Returns the number of bytes written before the terminator
// (0 when buf is null or size is 0; nothing is written then).
int FormatBounded(char* buf, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
int FormatBoundedV(char* buf, size_t size, const char* fmt, va_list args);

// printf into a std::string of any length (C locale).
std::string FormatString(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Copies src into dst[size] with the same cutting rule; always terminated when size > 0.
void CopyBounded(char* dst, size_t size, std::string_view src);

// The longest prefix of s, at most maxBytes long, that does not end inside a double-byte
// character. When s fits whole (s.size() <= maxBytes) the result is s.size().
size_t GbkCutLength(std::string_view s, size_t maxBytes);
