// lumo functions: the built-in table as the library reports it (FORMULA_CORE_GetFunctionInfo).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Commands.h"
#include "DrawingReport.h"
#include "LumoCore.h"
#include "TextEdge.h"

namespace lumo_host {
namespace {

// Indexed by FUNCTION_INFO::category, so the order is fixed by the library's category numbers; a
// new name must go at the index of its number.
const char* const kCategories[] = {
    "quote",      "index quote", "date and time", "series",     "logic",     "maths",     "statistics",
    "indicator",  "finance",     "special finance", "quote snapshot", "drawing", "colour", "unused",
    "reference",  "string",      "string list", "logger",     "block"};

const char* const kResultTypes[] = {"number", "string", "string list"};

// strnlen keeps the read inside the array even when a name fills it without a terminator.
std::string Name(const FUNCTION_INFO& f) { return std::string(f.name, strnlen(f.name, sizeof f.name)); }

// A maxArgs of 0 or less, or one equal to argCount, gives a single number; argCount 2 with maxArgs
// 5 gives "2-5".
std::string Arguments(const FUNCTION_INFO& f) {
  const int32_t least = f.argCount, most = f.maxArgs;
  if (most <= 0 || most == least) return std::to_string(least);
  return std::to_string(least) + "-" + std::to_string(most);
}

std::string Category(uint32_t c) {
  return c < sizeof kCategories / sizeof kCategories[0] ? kCategories[c] : "unknown";
}

// "-" marks a function that does not draw. The range check comes before DrawTypeName, so a draw
// type from DRAWTYPE_COUNT up is shown as its number.
std::string Drawing(const FUNCTION_INFO& f) {
  const uint32_t d = f.drawType;
  if (f.isDrawing == 0) return "-";
  return d < DRAWTYPE_COUNT ? std::string(DrawTypeName(d)) : std::to_string(d);
}

std::string Result(uint32_t r) { return r < 3 ? kResultTypes[r] : std::to_string(r); }

// Ignores case for ASCII letters only, whatever the locale; other bytes must match exactly.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// Without names it prints the whole table as tab-separated rows; otherwise it describes the first
// built-in that matches the first name, and further names are not looked at. The return value is 0
// on success, and 1 when there is no table or no match, with the message on stderr so that stdout
// holds nothing but results.
int FunctionsCommand(const std::vector<std::string>& names) {
  const FUNCTION_INFO* table = FORMULA_CORE_GetFunctionInfo();
  if (table == nullptr) {
    std::fprintf(stderr, "lumo functions: the library gave no built-in table\n");
    return 1;
  }
  if (names.empty()) {
    std::puts("name\targuments\tcategory\tresult\tdrawing");
    for (int i = 0; i < MAX_FUNCTION_COUNT; ++i) {
      FUNCTION_INFO f;
      // The helpers read this local copy, never the library's table itself.
      std::memcpy(&f, table + i, sizeof f);
      std::printf("%s\t%s\t%s\t%s\t%s\n", Name(f).c_str(), Arguments(f).c_str(), Category(f.category).c_str(),
                  Result(f.resultType).c_str(), Drawing(f).c_str());
    }
    return 0;
  }
  const std::string& wanted = names.front();
  for (int i = 0; i < MAX_FUNCTION_COUNT; ++i) {
    FUNCTION_INFO f;
    std::memcpy(&f, table + i, sizeof f);
    if (!SameName(Name(f), wanted)) continue;
    std::printf("name: %s\n", Name(f).c_str());
    std::printf("arguments: %s%s\n", Arguments(f).c_str(), f.maxArgs > 0 ? " (variadic)" : "");
    std::printf("category: %s (%u)\n", Category(f.category).c_str(), unsigned{f.category});
    std::printf("result: %s\n", Result(f.resultType).c_str());
    std::printf("drawing: %s\n", Drawing(f).c_str());
    // The help text may be null or empty, and then its line is left out; it is converted because
    // the library holds it in GBK.
    if (f.help != nullptr && f.help[0] != '\0') std::printf("help: %s\n", GbkToUtf8(f.help).c_str());
    return 0;
  }
  std::fprintf(stderr, "lumo functions: no built-in named '%s'\n", wanted.c_str());
  return 1;
}

}  // namespace lumo_host
