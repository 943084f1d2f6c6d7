/*
 * Applies parameter values from the command line to a copy of a formula's stored records, leaving
 * the stored ones untouched. Each name is converted to GBK and matched without regard to ASCII
 * case, then its value is checked against the range in the matching record and written there. On
 * failure the output may already hold earlier values, so use it only after true.
 */
#include "StoredParameters.h"

#include <cstddef>
#include <cstring>

#include "NumberText.h"
#include "TextEdge.h"

namespace lumo_host {
namespace {

// GBK names equal but for the case of ASCII letters; both bytes of a double-byte character
// are compared as they are.
bool SameGbkName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // A lead byte takes its second byte along, because that byte can fall in the ASCII letter
    // range: after the same lead, 0x41 and 0x61 belong to different characters and must not be
    // folded together.
    if (x >= 0x81 && x <= 0xFE && i + 1 < a.size()) {
      if (x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    const auto up = [](unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; };
    if (up(x) != up(y)) return false;
  }
  return true;
}

std::string ParamName(const FORMULA_PARA& p) { return std::string(p.name, strnlen(p.name, sizeof p.name)); }

}  // namespace

bool SetStoredParameters(const FORMULA& stored, const std::string& formulaName,
                         const std::vector<std::pair<std::string, double>>& values,
                         std::vector<FORMULA_PARA>& out, std::string& error) {
  const int32_t count = stored.paracount;
  FORMULA_PARA* const records = stored.para;
  // A count of zero or less, or null records, gives an empty list, and then any name is refused.
  out.assign(count > 0 && records != nullptr ? static_cast<size_t>(count) : 0u, FORMULA_PARA{});
  for (size_t i = 0; i < out.size(); ++i) std::memcpy(&out[i], records + i, sizeof(FORMULA_PARA));
  for (const auto& [name, value] : values) {
    const std::string gbk = Utf8ToGbk(name);
    FORMULA_PARA* found = nullptr;
    // The pointer stays valid because out is not resized after the copy.
    for (FORMULA_PARA& p : out) {
      if (SameGbkName(ParamName(p), gbk)) found = &p;
    }
    if (found == nullptr) {
      std::string names;
      for (const FORMULA_PARA& p : out) names += (names.empty() ? "" : ", ") + GbkToUtf8(ParamName(p));
      error = "--param " + name + ": formula '" + formulaName + "' has no parameter " + name +
              (names.empty() ? std::string(" (it has none)") : " (it has " + names + ")");
      return false;
    }
    double min, max;
    std::memcpy(&min, reinterpret_cast<const char*>(found) + offsetof(FORMULA_PARA, d0), sizeof min);
    std::memcpy(&max, reinterpret_cast<const char*>(found) + offsetof(FORMULA_PARA, d1), sizeof max);
    // Both ends are allowed: 5 to 60 accepts 60 and refuses 61. The negated form also refuses NaN,
    // which fails each comparison.
    if (!(value >= min && value <= max)) {
      error = "--param " + name + "=" + ShortNumberText(value) + ": outside the range " +
              ShortNumberText(min) + " to " + ShortNumberText(max) + " that formula '" + formulaName +
              "' stores for " + name;
      return false;
    }
    // A packed record: write the fields through their bytes.
    char* const bytes = reinterpret_cast<char*>(found);
    std::memcpy(bytes + offsetof(FORMULA_PARA, def), &value, sizeof value);
    // The value replaces the default and the value of each period alike, so the choice of period
    // makes no difference.
    double perPeriod[sizeof found->value / sizeof(double)];
    for (double& slot : perPeriod) slot = value;
    std::memcpy(bytes + offsetof(FORMULA_PARA, value), perPeriod, sizeof perPeriod);
  }
  return true;
}

}  // namespace lumo_host
