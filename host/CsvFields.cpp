/*
 * Turns the record lines of a data file into fields that mostly view the line's own bytes instead
 * of copying them. CsvReader::Next pulls lines from TextLines, drops those without a record, fixes
 * the separator on the first record line and hands each line to SplitFields. The resulting CsvLine
 * keeps byte offsets beside the fields, and Where and Column turn these into the position that
 * starts an error message.
 */
#include "CsvFields.h"

#include "TextLines.h"

namespace lumo_host {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

int CsvLine::Column(size_t k) const {
  if (k < offsets.size()) return CharColumn(text, offsets[k]);
  // Without a split field there is no last one to measure from, and back() on an empty vector is
  // undefined.
  if (offsets.empty()) return 1;
  // After the last field, as its characters count.
  return CharColumn(text, offsets.back()) + static_cast<int>(fields.back().size()) + 1;
}

std::string CsvLine::Where(const std::string& path, size_t k) const {
  return path + ":" + std::to_string(number) + ":" + std::to_string(Column(k)) + ": ";
}

bool IsSkippedLine(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && Blank(text[i])) ++i;
  return i == text.size() || text[i] == '#';
}

// Whichever of ',', tab and ';' occurs most often outside quotes (',' on a tie or when none
// occurs).
char DetectSeparator(std::string_view line) {
  size_t counts[3] = {0, 0, 0};
  bool quoted = false;
  for (char c : line) {
    // A doubled quote flips the flag twice and so changes nothing. The line a;"1,5";b counts two
    // ';' and no ','.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == ',') ++counts[0];
    if (c == '\t') ++counts[1];
    if (c == ';') ++counts[2];
  }
  if (counts[1] > counts[0] && counts[1] >= counts[2]) return '\t';
  if (counts[2] > counts[0] && counts[2] > counts[1]) return ';';
  return ',';
}

bool SplitFields(std::string_view text, char sep, CsvLine& line, std::string& why) {
  line.text = text;
  line.fields.clear();
  line.offsets.clear();
  line.unescaped.clear();
  size_t i = 0;
  const size_t n = text.size();
  // One field per pass. A separator at the very end still gets a pass, so "a," gives two fields,
  // the second empty. Blanks are compared with sep first because a tab can be both.
  while (true) {
    while (i < n && text[i] != sep && Blank(text[i])) ++i;
    const size_t start = i;
    std::string_view field;
    if (i < n && text[i] == '"') {
      const size_t open = i++;
      const size_t first = i;
      bool closed = false, doubled = false;
      while (i < n) {
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            doubled = true;
            i += 2;
            continue;
          }
          closed = true;
          break;
        }
        ++i;
      }
      if (!closed) {
        why = std::to_string(CharColumn(text, open)) + ": unterminated quoted field";
        return false;
      }
      field = text.substr(first, i - first);
      ++i;  // the closing quote
      if (doubled) {
        // A deque keeps its elements in place as it grows, so the views taken of earlier strings
        // stay valid.
        std::string& s = line.unescaped.emplace_back();
        for (size_t k = 0; k < field.size(); ++k) {
          s.push_back(field[k]);
          if (field[k] == '"') ++k;  // "" is one quote
        }
        field = s;
      }
      while (i < n && text[i] != sep && Blank(text[i])) ++i;
      if (i < n && text[i] != sep) {
        why = std::to_string(CharColumn(text, i)) + ": text after a closing quote (expected the separator)";
        return false;
      }
    } else {
      while (i < n && text[i] != sep) ++i;
      size_t e = i;
      while (e > start && Blank(text[e - 1])) --e;
      field = text.substr(start, e - start);
    }
    line.fields.push_back(field);
    line.offsets.push_back(start);
    if (i >= n) break;
    ++i;  // the separator
  }
  return true;
}

bool CsvReader::Next(CsvLine& line, std::string& error) {
  std::string_view text;
  while (lines_.Next(text, error)) {
    if (IsSkippedLine(text)) continue;
    // 0 means not chosen yet; later lines never change the choice.
    if (sep_ == 0) sep_ = DetectSeparator(text);
    line.number = lines_.LineNumber();
    std::string why;
    if (!SplitFields(text, sep_, line, why)) {
      error = lines_.Path() + ":" + std::to_string(line.number) + ":" + why;
      return false;
    }
    return true;
  }
  return false;
}

}  // namespace lumo_host
