/*
 * Converts a UTF-8 path to UTF-16 and turns the library's zero result into false.
 */
#include "StorePath.h"

#include "LumoCore.h"
#include "TextEdge.h"

namespace lumo_host {

bool UseStorePath(const std::string& utf8Path) {
  const std::u16string wide = Utf8ToUtf16(utf8Path);
  return FORMULA_Init2(wide.c_str(), static_cast<int>(wide.size())) != 0;
}

}  // namespace lumo_host
