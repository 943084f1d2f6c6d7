// The one case-folding module of the library. Only ASCII letters change; both bytes of a
// GBK double-byte character (lead byte 0x81-0xFE) are stepped over, so a trail byte that
// happens to look like an ASCII letter is never altered. Locale independent.
#pragma once

#include <string>
#include <string_view>

// True for a GBK lead byte (0x81-0xFE).
inline bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Upper-cases one ASCII letter; every other byte is returned unchanged.
char GbkAsciiUpper(char c);
// Lower-cases one ASCII letter; every other byte is returned unchanged.
char GbkAsciiLower(char c);

void GbkToUpperInPlace(std::string& text);
void GbkToLowerInPlace(std::string& text);
std::string GbkToUpper(std::string_view text);
std::string GbkToLower(std::string_view text);

// Case-insensitive comparison: <0, 0 or >0 like strcmp, bytes compared unsigned, ASCII
// letters folded to upper case outside double-byte characters. A shorter text that is a
// prefix of the longer one compares less.
int GbkCompareNoCase(std::string_view a, std::string_view b);
bool GbkEqualNoCase(std::string_view a, std::string_view b);
