// Parameter and y-position texts of stored formulas, and the small parameter helpers.
#include "Formula.h"
#include "store/ParamText.h"

#include <cstdint>
#include <cstring>

#include "runtime/BoundedFormat.h"
#include "runtime/CaseFold.h"
#include "runtime/Numbers.h"
#include "store/StoreGuard.h"

namespace {

// A name field of a host record need not be terminated: read it within its width.
std::string_view FieldText(const char* field, size_t width) {
  return std::string_view(field, strnlen(field, width));
}

}  // namespace

// Writes one item per parameter: the name, d0, d1, def, d3 and the 20 values, 1 + 4 + 20 = 25
// fields, the number ParseParaItems demands. Field order here and there must change together.
void Para2Str(int count, const FORMULA_PARA* params, std::string* out) {
  GuardStoreVoid(nullptr, 0, [&] {
    if (out == nullptr) return;
    out->clear();
    if (count < 1 || params == nullptr) return;
    for (int i = 0; i < count; ++i) {
      FORMULA_PARA p;
      // A record takes 242 bytes, not a multiple of 8, so doubles in later array elements can be
      // unaligned; the copy is aligned.
      std::memcpy(&p, params + i, sizeof p);
      out->append(FieldText(p.name, sizeof p.name));
      const double head[4] = {p.d0, p.d1, p.def, p.d3};
      for (double v : head) {
        out->push_back(',');
        out->append(FormatFixed(v, 2));
      }
      for (int k = 0; k < 20; ++k) {
        out->push_back(',');
        out->append(FormatFixed(p.value[k], 2));
      }
      // No separator after the last item, as it would read back as one more, empty item.
      if (i != count - 1) out->push_back(';');
    }
  });
}

// The result counts dropped items too: three items of which one has 24 fields give 3, with two
// records in kept.
size_t ParseParaItems(const char* text, std::vector<FORMULA_PARA>* kept) {
  kept->clear();
  if (text == nullptr || text[0] == '\0') return 0;
  std::vector<std::string> items;
  SplitString(text, ';', &items);
  std::vector<std::string> fields;
  for (const std::string& item : items) {
    // SplitString returns early on an empty text and leaves its list untouched, so without this
    // clear an empty item, as in "a;;b", would be parsed with the fields of the item before it.
    fields.clear();
    SplitString(item.c_str(), ',', &fields);
    if (fields.size() != 25) continue;
    FORMULA_PARA p;
    std::memset(&p, 0, sizeof p);
    CopyBounded(p.name, sizeof p.name, fields[0]);
    p.d0 = ParseDouble(fields[1]);
    p.d1 = ParseDouble(fields[2]);
    p.def = ParseDouble(fields[3]);
    p.d3 = ParseDouble(fields[4]);
    for (int k = 0; k < 20; ++k) p.value[k] = ParseDouble(fields[5 + k]);
    kept->push_back(p);
  }
  return items.size();
}

// The array is sized by the items in the text, while *count gets the number kept. A text with no
// well-formed item therefore gives a non-null array and a count of 0. The block belongs to owner.
FORMULA_PARA* Str2Para(VQHELPER::CAllocRegistry* owner, const char* text, int* count) {
  return GuardStoreCall(static_cast<FORMULA_PARA*>(nullptr), nullptr, 0, [&]() -> FORMULA_PARA* {
    if (count != nullptr) *count = 0;
    if (text == nullptr || text[0] == '\0' || owner == nullptr) return nullptr;
    std::vector<FORMULA_PARA> kept;
    const size_t items = ParseParaItems(text, &kept);
    // One element of 242 bytes per item, each with the do-nothing destructor, so that the
    // array can never be detached.
    const size_t bytes = sizeof(FORMULA_PARA) * items;
    // The allocator takes int sizes; at 242 bytes a record the limit is 8873899 items.
    if (bytes > static_cast<size_t>(INT32_MAX)) return nullptr;
    auto* block = static_cast<FORMULA_PARA*>(owner->AllocRegisteredArray(
        static_cast<int>(sizeof(FORMULA_PARA)), static_cast<int>(items), &VQHELPER::DestroyNothing));
    // Records past the kept ones stay zeroed.
    std::memset(static_cast<void*>(block), 0, bytes);
    if (!kept.empty()) std::memcpy(static_cast<void*>(block), kept.data(), kept.size() * sizeof(FORMULA_PARA));
    if (count != nullptr) *count = static_cast<int>(kept.size());
    return block;
  });
}

void YPos2Str(int count, const double* values, std::string* out) {
  GuardStoreVoid(nullptr, 0, [&] {
    if (out == nullptr) return;
    out->clear();
    if (count < 1 || values == nullptr) return;
    for (int i = 0; i < count; ++i) {
      out->append(FormatFixed(values[i], 2));
      if (i != count - 1) out->push_back(',');
    }
  });
}

// Returns how many values were stored: 12 fields with max 10 give 10. Elements of out past that
// number are not written, so callers zero the array beforehand if they read all of it.
int Str2YPos(const char* text, double* out, int max) {
  return GuardStoreCall(0, nullptr, 0, [&]() -> int {
    if (text == nullptr || text[0] == '\0' || out == nullptr || max < 1) return 0;
    std::vector<std::string> fields;
    SplitString(text, ',', &fields);
    const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(max), fields.size()));
    for (int i = 0; i < n; ++i) out[i] = ParseDouble(fields[static_cast<size_t>(i)]);
    return n;
  });
}

// Empty pieces are kept, so n separators give n + 1 pieces: "a,,b" gives three and "a," gives "a"
// and "". For a null or empty text *out is not even cleared; a caller that reuses its list must
// clear it.
void SplitString(const char* text, char sep, std::vector<std::string>* out) {
  GuardStoreVoid(nullptr, 0, [&] {
    if (text == nullptr || text[0] == '\0' || out == nullptr) return;
    out->clear();
    const char* start = text;
    // The loop has no end condition because the terminator must still close the last piece before
    // the break.
    for (const char* p = text;; ++p) {
      if (*p == sep || *p == '\0') {
        out->emplace_back(start, static_cast<size_t>(p - start));
        if (*p == '\0') break;
        start = p + 1;
      }
    }
  });
}

// skipIndex leaves one entry out, so a parameter can be compared with the others and not match
// itself; -1 skips none.
bool IsParaExist(int count, const FORMULA_PARA* params, const char* name, int skipIndex) {
  if (count < 1 || params == nullptr || name == nullptr) return false;
  for (int i = 0; i < count; ++i) {
    if (i == skipIndex) continue;
    if (GbkEqualNoCase(FieldText(params[i].name, sizeof params[i].name), name)) return true;
  }
  return false;
}

void SetUserParaToDefault(FORMULA_PARA* param) {
  if (param == nullptr) return;
  const double def = param->def;
  for (int k = 0; k < 20; ++k) param->value[k] = def;
}

int get_quarter(double date) {
  // Reads the date as yyyymmdd: 20240715 % 10000 is 715, and 715 / 100 is month 7, quarter 3. A
  // month outside 1 to 12 falls through to quarter 1.
  const int month = (TruncToInt32(date) % 10000) / 100;
  if (month >= 1 && month <= 3) return 1;
  if (month >= 4 && month <= 6) return 2;
  if (month >= 7 && month <= 9) return 3;
  if (month >= 10 && month <= 12) return 4;
  return 1;
}

// Returns string literals, which stay valid for the whole run and must not be freed.
const char* FormulaTypeName(int type) {
  switch (type) {
    case 0: return "技术指标";
    case 1: return "条件选股";
    case 2: return "交易系统";
    case 3: return "五彩k线";
    default: return "未知类型";
  }
}
