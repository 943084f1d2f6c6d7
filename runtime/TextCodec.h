// Conversions between the library's GBK text, UTF-8 (database paths, file names) and UTF-16
// held as char16_t (wide texts at the interface). All conversions go through iconv.
// Invalid input never crashes and never yields an unterminated result: an invalid or
// truncated input sequence becomes U+FFFD in UTF-16/UTF-8 output and '?' in GBK output,
// and a character that GBK cannot represent becomes '?'.
#pragma once

#include <string>
#include <string_view>

// GBK (code page 936) to UTF-16. Returns the number of UTF-16 units written; 0 leaves
// `wide` empty (empty input).
int GbkToWide(const std::string& gbk, std::u16string& wide);

// UTF-16 to UTF-8. Returns the number of bytes written; 0 leaves `utf8` empty.
// A lone surrogate becomes U+FFFD.
int WideToUtf8(const std::u16string& wide, std::string& utf8);

// GBK to UTF-8 through UTF-16.
void GbkToUtf8(const std::string& gbk, std::string& utf8);

// Returning forms. Unlike the forms above, which stop at the first zero character (their
// callers hand the result on as zero-terminated text), these keep embedded zeros.
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);
std::u16string Utf8ToWide(std::string_view utf8);
std::string WideToGbk(std::u16string_view wide);
std::u16string GbkToWide(std::string_view gbk);
std::string WideToUtf8(std::u16string_view wide);
