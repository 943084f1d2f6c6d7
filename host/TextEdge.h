// The terminal speaks GBK, the user UTF-8: conversions at the host's edge (iconv).
#pragma once

#include <string>
#include <string_view>

namespace lumo_host {

// Bytes that do not convert become '?'; conversion never fails.
std::string Utf8ToGbk(std::string_view utf8);
std::string GbkToUtf8(std::string_view gbk);
std::u16string Utf8ToUtf16(std::string_view utf8);
bool IsValidUtf8(std::string_view text);

}  // namespace lumo_host
