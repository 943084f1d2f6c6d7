// String built-ins: parts of a text, search, concatenation, case, comparison, and the
// conversions between numbers and texts (one text, or a list of one text per bar). Texts are
// GBK bytes; positions and lengths count bytes, and every cut keeps whole characters.
#include <cfloat>
#include <string>
#include <vector>

#include "builtins/CallArgs.h"
#include "builtins/Handlers.h"
#include "builtins/StringText.h"
#include "runtime/CaseFold.h"
#include "runtime/Numbers.h"

namespace {

using lumo::args::CallArgs;
namespace t = lumo::text;

// Compared with ==, so only this exact value counts as null; a NaN or an infinity goes on to be
// formatted as a number.
constexpr double kNull = DBL_MAX;

// The cast is unchecked: out must already point to a live std::string, because the handlers assign
// to it rather than construct one.
std::string* TextOut(void* out) { return static_cast<std::string*>(out); }
std::vector<std::string>* ListOut(void* out) { return static_cast<std::vector<std::string>*>(out); }

// Repeats one answer on every bar, so a later series operation can read it at any position. A null
// out or a barCount of 0 or less writes nothing.
void FillNumber(void* out, int barCount, double v) {
  if (out == nullptr) return;
  double* o = static_cast<double*>(out);
  for (int i = 0; i < barCount; ++i) o[i] = v;
}

// STRLEFT and STRRIGHT: a text and a count read on bar 0.
void* Cut(bool left, int barCount, void* out, CFunction* func, void* const* payloads,
          int payloadCount) {
  const CallArgs a = CallArgs::Fixed(func, payloads, payloadCount, 2, false);
  const std::string* s = a.String(0);
  const double* n = a.Series(1);
  // The count is read from n[0], so at least one bar is required. On this early return the output
  // keeps what it held.
  if (out == nullptr || barCount < 1 || s == nullptr || n == nullptr) return out;
  *TextOut(out) = left ? t::LeftBytes(*s, n[0]) : t::RightBytes(*s, n[0]);
  return out;
}

// UPPERSTR and LOWERSTR: the text with its letters folded by fold.
void* CaseOf(std::string (*fold)(std::string_view), void* out, CFunction* func, void* const* payloads,
             int payloadCount) {
  const CallArgs a = CallArgs::Fixed(func, payloads, payloadCount, 1, false);
  const std::string* s = a.String(0);
  // Unlike Cut this needs no bar count, since no series is read.
  if (out != nullptr && s != nullptr) *TextOut(out) = fold(*s);
  return out;
}

// CON2STR and its forms: the number text of the last bar's value.
void LastValueText(int barCount, void* out, const double* x, const double* n, double fixedN) {
  if (out == nullptr || barCount < 1 || x == nullptr) return;
  // Only the last bar counts, for the value and for the decimals alike: with 5 bars x[4] and n[4]
  // are read.
  const double v = x[barCount - 1];
  const double decimals = n != nullptr ? n[barCount - 1] : fixedN;
  // A null on either side gives an empty text; without this test DBL_MAX itself would be printed
  // as a number.
  if (v == kNull || decimals == kNull) {
    TextOut(out)->clear();
    return;
  }
  *TextOut(out) = t::NumberText(v, t::TruncToInt64(decimals));
}

}  // namespace

LUMO_HANDLER(Builtin_STRLEFT) {
  (void)parser, (void)index;
  return Cut(true, barCount, out, func, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_STRRIGHT) {
  (void)parser, (void)index;
  return Cut(false, barCount, out, func, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_STRMID) {
  (void)parser, (void)index;
  const CallArgs a = CallArgs::Fixed(func, payloads, payloadCount, 3, false);
  const std::string* s = a.String(0);
  const double* n = a.Series(1);
  const double* m = a.Series(2);
  // The start is 1-based and the length counts bytes: "ABCDE" with 2 and 3 gives "BCD".
  if (out == nullptr || barCount < 1 || s == nullptr || n == nullptr || m == nullptr) return out;
  *TextOut(out) = t::MidBytes(*s, n[0], m[0]);
  return out;
}

LUMO_HANDLER(Builtin_STRFIND) {
  (void)parser, (void)index;
  const CallArgs a = CallArgs::Fixed(func, payloads, payloadCount, 3, false);
  const std::string* s = a.String(0);
  const std::string* needle = a.String(1);
  const double* n = a.Series(2);
  if (barCount < 1 || s == nullptr || needle == nullptr || n == nullptr) return out;
  // The start is 1-based but the answer is a 0-based byte offset, or -1 when nothing is found: "B"
  // in "ABCB" from 3 gives 3. The search runs once, with the start of bar 0.
  FillNumber(out, barCount, static_cast<double>(t::FindFrom(*s, *needle, n[0])));
  return out;
}

LUMO_HANDLER(Builtin_STRCAT) {
  (void)parser, (void)index, (void)barCount;
  if (out == nullptr) return out;
  const CallArgs a = CallArgs::Variadic(func, payloads, payloadCount, 0, false);
  // Joining into a local string leaves the output untouched until every argument has been read.
  std::string joined;
  for (int i = 0; i < a.count(); ++i) {
    // An argument that yields no string adds nothing, so a call without arguments sets the output
    // to an empty text.
    if (const std::string* s = a.String(i)) joined += *s;
  }
  *TextOut(out) = std::move(joined);
  return out;
}

LUMO_HANDLER(Builtin_UPPERSTR) {
  (void)parser, (void)index, (void)barCount;
  return CaseOf(GbkToUpper, out, func, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_LOWERSTR) {
  (void)parser, (void)index, (void)barCount;
  return CaseOf(GbkToLower, out, func, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_STRCMP) {
  (void)parser, (void)index;
  const CallArgs a = CallArgs::Fixed(func, payloads, payloadCount, 2, false);
  const std::string* x = a.String(0);
  const std::string* y = a.String(1);
  if (x == nullptr || y == nullptr) return out;
  const int c = t::CompareNoCaseLower(*x, *y);
  // string::compare promises only the sign of its result, so the sign is mapped to exactly 1, -1
  // or 0.
  FillNumber(out, barCount, c > 0 ? 1.0 : (c < 0 ? -1.0 : 0.0));
  return out;
}

LUMO_HANDLER(Builtin_STR2CON) {
  (void)parser, (void)index;
  const CallArgs a = CallArgs::Fixed(func, payloads, payloadCount, 1, false);
  const std::string* s = a.String(0);
  if (s == nullptr) return out;
  // A text without a leading number gives 0 and not the null value; "12.5abc" gives 12.5.
  FillNumber(out, barCount, t::LeadingDecimal(*s));
  return out;
}

LUMO_HANDLER(Builtin_STRTONUM) {
  return Builtin_STR2CON(parser, index, barCount, out, func, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_CON2STR) {
  (void)parser, (void)index;
  const CallArgs a = CallArgs::Fixed(func, payloads, payloadCount, 2, false);
  const double* x = a.Series(0);
  const double* n = a.Series(1);
  // LastValueText takes a null n as a request for its fixed decimals, so an absent second argument
  // must be stopped here. Otherwise it would print the value with 0 decimals.
  if (n != nullptr) LastValueText(barCount, out, x, n, 0);
  return out;
}

LUMO_HANDLER(Builtin_NUMTOSTRN) {
  return Builtin_CON2STR(parser, index, barCount, out, func, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_NUMTOSTR) {
  (void)parser, (void)index;
  const CallArgs a = CallArgs::Fixed(func, payloads, payloadCount, 1, false);
  // A null n selects the fixed 3 decimals. They are an upper limit, because NumberText drops
  // trailing zeros: 2.5 comes out as "2.5".
  LastValueText(barCount, out, a.Series(0), nullptr, 3);
  return out;
}

LUMO_HANDLER(Builtin_STR) {
  return Builtin_NUMTOSTR(parser, index, barCount, out, func, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_VAR2STR) {
  (void)parser, (void)index;
  const CallArgs a = CallArgs::Fixed(func, payloads, payloadCount, 2, false);
  const double* x = a.Series(0);
  const double* n = a.Series(1);
  if (out == nullptr || x == nullptr || n == nullptr) return out;
  std::vector<std::string>& list = *ListOut(out);
  // The list may arrive filled, and entry i has to belong to bar i, so old entries go first. With
  // barCount at 0 or less the list stays empty.
  list.clear();
  list.reserve(barCount > 0 ? static_cast<size_t>(barCount) : 0);
  for (int i = 0; i < barCount; ++i) {
    if (x[i] == kNull || n[i] == kNull) {
      // A null bar still gets an entry, an empty one; skipping it would shift the texts of all
      // later bars.
      list.emplace_back();
    } else {
      // The decimals are read bar by bar, so their number may change along the series.
      list.push_back(t::NumberText(x[i], t::TruncToInt64(n[i])));
    }
  }
  return out;
}

LUMO_HANDLER(Builtin_VARCAT) {
  (void)parser, (void)index;
  if (out == nullptr) return out;
  const CallArgs a = CallArgs::Variadic(func, payloads, payloadCount, 0, false);
  std::vector<std::string>& list = *ListOut(out);
  list.clear();
  // No arguments leave an empty list, whereas arguments that add nothing give one empty text per
  // bar.
  if (a.count() == 0) return out;
  list.reserve(barCount > 0 ? static_cast<size_t>(barCount) : 0);
  for (int i = 0; i < barCount; ++i) {
    std::string line;
    for (int k = 0; k < a.count(); ++k) {
      // The argument's type decides how it is read: a number series gives its value at bar i, a
      // text repeats on every bar, and a list gives its entry i. "P" with the series 1.5, null
      // gives "P1.5" and "Pnull".
      switch (a.Type(k)) {
        case VALUE_NUMBER:
          // A null is spelled out here, unlike in VAR2STR, where it leaves the entry empty.
          if (const double* v = a.Series(k)) line += v[i] == kNull ? "null" : t::NumberText(v[i], 3);
          break;
        case VALUE_STRING:
          if (const std::string* s = a.String(k)) line += *s;
          break;
        case VALUE_STRINGLIST:
          // A list shorter than the bars adds nothing on the bars it has no entry for.
          if (const std::vector<std::string>* l = a.StringList(k)) {
            if (static_cast<size_t>(i) < l->size()) line += (*l)[static_cast<size_t>(i)];
          }
          break;
        default:
          break;  // a drawing value, or a call without argument types: nothing
      }
    }
    // Pushed even when empty, which keeps the list at exactly one entry per bar.
    list.push_back(std::move(line));
  }
  return out;
}
