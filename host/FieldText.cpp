/*
 * Turns one field's text into a double, or into words for an error message, working on bytes and
 * keeping no state. NumberMistake expects text that ParseNumber has refused: it does not check
 * that itself, and returns "" when it finds no known cause.
 */
#include "FieldText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace lumo_host {

std::string Shown(std::string_view text) {
  constexpr size_t kMax = 40;
  if (text.size() <= kMax) return std::string(text);
  // With 3-byte characters, byte 40 lies inside the fourteenth, so the cut steps back to 39 and 13
  // whole characters remain.
  size_t cut = kMax;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

bool ParseNumber(std::string_view s, double& v) {
  // from_chars reads the decimal forms only (hexadecimal needs chars_format::hex) and knows no
  // locale; it takes no '+', which a decimal number may carry.
  if (!s.empty() && s[0] == '+') {
    s.remove_prefix(1);
    // Without this test "+-5" would become "-5", which from_chars accepts.
    if (s.empty() || s[0] == '-' || s[0] == '+') return false;
  }
  if (s.empty()) return false;
  double parsed = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed, std::chars_format::general);
  // Stopping before the end means trailing text, as in "12abc"; v keeps its old value on failure.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(parsed)) return false;
  v = parsed;
  return true;
}

std::string NumberMistake(std::string_view s) {
  size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  if (s.size() > i + 1 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    return "a hexadecimal number; write it in decimal";
  }
  if (s.find('\0') != std::string_view::npos) return "a NUL byte: the file is not UTF-8 text";
  if (s.find(',') != std::string_view::npos) return "a decimal comma; the decimal point is '.'";
  return "";
}

}  // namespace lumo_host
