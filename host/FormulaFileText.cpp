/*
 * Finds the first NUL byte of a text and works out its line and column from the bytes before it,
 * writing error only in that case.
 */
#include "FormulaFileText.h"

#include <string_view>

#include "TextEdge.h"

namespace lumo_host {

bool RefuseNulByte(const std::string& where, const std::string& text, std::string& error) {
  const size_t nul = text.find('\0');
  if (nul == std::string::npos) return true;
  std::string_view before(text.data(), nul);
  // The mark takes no column, but nul was measured before this and still counts its 3 bytes.
  if (before.substr(0, 3) == "\xEF\xBB\xBF") before.remove_prefix(3);
  const size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  size_t line = 1;
  for (char c : before) line += c == '\n' ? 1 : 0;
  const std::string_view head = before.substr(lineStart);
  size_t column = 1;
  // All the text before the NUL decides the encoding, not just its last line.
  if (IsValidUtf8(before)) {
    for (char c : head) column += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  } else {
    for (size_t i = 0; i < head.size(); ++i, ++column) {
      const unsigned char c = static_cast<unsigned char>(head[i]);
      // A lead byte right before the NUL has no partner and counts as one column.
      if (c >= 0x81 && c <= 0xFE && i + 1 < head.size()) ++i;  // both bytes of a GBK character
    }
  }
  error = where + ":" + std::to_string(line) + ":" + std::to_string(column) + ": a NUL byte in the formula (byte " +
          std::to_string(nul) + " of the file): the formula text would end there";
  return false;
}

}  // namespace lumo_host
