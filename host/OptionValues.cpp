/*
 * Checks the text of single option values: two factories build CLI11 validators for integer ranges
 * and word lists, and a parser reads one finite double. The validators only test the text and
 * leave it unchanged.
 */
#include "OptionValues.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace lumo_host {

CLI::Validator WholeNumber(long lo, long hi, const std::string& what) {
  return CLI::Validator(
      [lo, hi, what](std::string& text) -> std::string {
        errno = 0;
        char* end = nullptr;
        const long v = text.empty() ? 0 : std::strtol(text.c_str(), &end, 10);
        // strtol reports a number too large for long through errno, and *end exposes trailing
        // text, so 12x is refused.
        if (text.empty() || *end != '\0' || errno != 0 || v < lo || v > hi) {
          return "needs " + what + ", not '" + text + "'";
        }
        return std::string();
      },
      what);
}

CLI::Validator OneOf(std::initializer_list<const char*> words, const std::string& what) {
  std::vector<std::string> list(words.begin(), words.end());
  return CLI::Validator(
      [list, what](std::string& text) -> std::string {
        for (const std::string& w : list) {
          if (text == w) return std::string();
        }
        return "is " + what + ", not '" + text + "'";
      },
      what);
}

bool ParseFiniteNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  // Decimal digits, sign, point and exponent only: strtod would also take hexadecimal and inf.
  if (text.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
  errno = 0;
  char* end = nullptr;
  // 1e999 overflows and sets errno, so it is refused; value is overwritten even then.
  value = std::strtod(text.c_str(), &end);
  return *end == '\0' && errno == 0 && std::isfinite(value);
}

}  // namespace lumo_host
