/*
 * Reads key=value lines into a packed snapshot record. A table built on first use maps each key to
 * a function that checks the text and stores the number at the byte offset of its field. The
 * reader trims and splits a line, finds the key and calls that function, adding the file name and
 * line number to any complaint. Values gather in a local record that is copied out only after the
 * whole file has passed, so a failed read leaves the caller's record unchanged.
 */
#include "SnapshotFile.h"

#include <cerrno>
#include <cstddef>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string_view>

#include "FieldText.h"
#include "TextLines.h"

namespace lumo_host {
namespace {

// No line of a snapshot file comes near this; a longer one is refused before it is read whole.
constexpr size_t kMaxLineBytes = 4096;

// Dropping '\r' as well lets files with CRLF line ends through. A text of blanks only gives an
// empty string, as the second loop stops at b.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// What a value must be for its field; false with the reason otherwise. The record is packed:
// every field is written through memcpy at its offset.
using Setter = std::function<bool(QUOTE_SNAPSHOT&, const std::string&, std::string&)>;

template <class T>
void Put(QUOTE_SNAPSHOT& q, size_t offset, T value) {
  // The size copied is that of T, so T must be the exact type of the field, or neighbouring bytes
  // would be overwritten.
  std::memcpy(reinterpret_cast<unsigned char*>(&q) + offset, &value, sizeof value);
}

bool WholeNumber(const std::string& text, double low, double high, double& v) {
  // v is looked at only after the parse has succeeded. 3.0 passes as whole, 3.5 does not; 32-bit
  // limits are exact in a double.
  return ParseNumber(text, v) && v == std::trunc(v) && v >= low && v <= high;
}

// A number field of type T: the text must pass check, which reads its value.
template <class T, class Check>
Setter NumberField(size_t offset, const char* need, Check check) {
  return [offset, need, check](QUOTE_SNAPSHOT& q, const std::string& text, std::string& why) {
    double v;
    if (!check(text, v)) {
      why = need;
      return false;
    }
    // The check has already bounded v, which matters because converting a double outside the range
    // of an integer type is undefined.
    Put(q, offset, static_cast<T>(v));
    return true;
  };
}

Setter Float(size_t offset) {
  return NumberField<float>(offset, "needs a number within single precision",
                            [](const std::string& text, double& v) {
                              // A float ends near 3.4e38: 1e38 is accepted, 1e39 refused before
                              // the narrowing.
                              return ParseNumber(text, v) && !(std::fabs(v) > FLT_MAX);
                            });
}

Setter Double(size_t offset) {
  return NumberField<double>(offset, "needs a number",
                             [](const std::string& text, double& v) { return ParseNumber(text, v); });
}

Setter Int32(size_t offset) {
  return NumberField<int32_t>(offset, "needs a whole number -2147483648 to 2147483647",
                              [](const std::string& text, double& v) {
                                return WholeNumber(text, INT32_MIN, INT32_MAX, v);
                              });
}

Setter Volume(size_t offset) {
  return NumberField<uint32_t>(offset, "needs a whole number 0 to 4294967295",
                               [](const std::string& text, double& v) {
                                 return WholeNumber(text, 0, UINT32_MAX, v);
                               });
}

#define LUMO_AT(field) offsetof(QUOTE_SNAPSHOT, field)

const std::map<std::string, Setter>& Fields() {
  static const std::map<std::string, Setter> fields = [] {
    std::map<std::string, Setter> f;
    f["basePrice"] = Float(LUMO_AT(basePrice));
    f["rangeHigh"] = Float(LUMO_AT(rangeHigh));
    f["rangeLow"] = Float(LUMO_AT(rangeLow));
    f["movePrice"] = Float(LUMO_AT(movePrice));
    f["lastPrice"] = Float(LUMO_AT(lastPrice));
    f["dyna4"] = Float(LUMO_AT(dyna4));
    f["dyna5"] = Float(LUMO_AT(dyna5));
    f["dyna6"] = Float(LUMO_AT(dyna6));
    f["dyna9"] = Float(LUMO_AT(dyna9));
    f["dyna17"] = Float(LUMO_AT(dyna17));
    f["dyna22"] = Int32(LUMO_AT(dyna22));
    f["dyna23"] = Int32(LUMO_AT(dyna23));
    f["amount"] = Double(LUMO_AT(amount));
    f["volume"] = Double(LUMO_AT(volume));
    f["buyVolume"] = Double(LUMO_AT(buyVolume));
    f["sellVolume"] = Double(LUMO_AT(sellVolume));
    f["dyna39"] = Double(LUMO_AT(dyna39));
    f["dyna57"] = Double(LUMO_AT(dyna57));
    f["orderSide"] = [](QUOTE_SNAPSHOT& q, const std::string& text, std::string& why) {
      if (text != "B" && text != "S" && text != "-") {
        why = "needs B, S or -";
        return false;
      }
      // Stored as the character code, so B gives 66, while '-' gives 0, the same as a file without
      // this key.
      Put(q, LUMO_AT(orderSide), static_cast<uint8_t>(text == "-" ? 0 : text[0]));
      return true;
    };
    // Keys count from 1 and offsets from 0: bidPrice3 has i = 2 and lies 16 bytes into its array,
    // bidVolume3 lies 8 bytes in.
    for (int level = 0; level < 10; ++level) {
      const std::string n = std::to_string(level + 1);
      const size_t i = static_cast<size_t>(level);
      f["bidPrice" + n] = Double(LUMO_AT(bidPrice) + i * sizeof(double));
      f["askPrice" + n] = Double(LUMO_AT(askPrice) + i * sizeof(double));
      f["bidVolume" + n] = Volume(LUMO_AT(bidVolume) + i * sizeof(uint32_t));
      f["askVolume" + n] = Volume(LUMO_AT(askVolume) + i * sizeof(uint32_t));
    }
    return f;
  }();
  return fields;
}

bool ReadSnapshotFileOf(const std::string& path, QUOTE_SNAPSHOT& quote, std::string& error) {
  TextLines in(path, kMaxLineBytes);
  if (!in.Open(error)) return false;
  QUOTE_SNAPSHOT q;
  std::memset(&q, 0, sizeof q);
  std::set<std::string> seen;
  std::string_view text;
  while (in.Next(text, error)) {
    const std::string line = Trim(std::string(text));
    // Tested after trimming, so an indented '#' line is skipped too.
    if (line.empty() || line[0] == '#') continue;
    const std::string where = path + ":" + std::to_string(in.LineNumber()) + ": ";
    // The first '=' splits the line; any further one belongs to the value and fails its check.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
      error = where + "expected key=value, found '" + Shown(line) + "'";
      return false;
    }
    const std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    const auto field = Fields().find(key);
    if (field == Fields().end()) {
      error = where + "unknown key '" + Shown(key) + "'";
      return false;
    }
    // insert() reports whether the key is new, so one call both records it and finds a repeat. The
    // set also tells later whether the file named any field.
    if (!seen.insert(key).second) {
      error = where + "'" + key + "' given twice";
      return false;
    }
    std::string why;
    if (!field->second(q, value, why)) {
      const std::string mistake = NumberMistake(value);
      error = where + key + " " + why + ", found '" + Shown(value) + "'" + (mistake.empty() ? "" : " (" + mistake + ")");
      return false;
    }
  }
  // Next ends the loop at the end of the file and on a read failure alike; the error text tells
  // them apart.
  if (!error.empty()) return false;
  if (seen.empty()) {
    error = path + ": the file holds no snapshot fields (expected key = value lines)";
    return false;
  }
  std::memcpy(&quote, &q, sizeof q);
  return true;
}

}  // namespace

bool ReadSnapshotFile(const std::string& path, QUOTE_SNAPSHOT& quote, std::string& error) {
  return ReadSnapshotFileOf(path, quote, error);
}

}  // namespace lumo_host
