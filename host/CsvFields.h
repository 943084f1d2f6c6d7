// The fields of one line of a data file: ',', a tab or ';' separates them (the one that occurs
// most often in the file's first line), a field may be quoted ("1,5" or "a ""b"""), blanks
// around a field are dropped.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "TextLines.h"

namespace lumo_host {

struct CsvLine {
  int number = 0;                       // 1-based line number
  std::string_view text;                // the whole line
  std::vector<std::string_view> fields;  // unquoted, blanks dropped
  std::vector<size_t> offsets;          // byte offset in text where each field starts
  std::deque<std::string> unescaped;    // the fields that held a doubled quote

  // "path:line:column: " for field k, or for the place after the last field when the line has
  // no field k.
  std::string Where(const std::string& path, size_t k) const;
  // The 1-based character column of field k (the place after the last field for a missing one).
  int Column(size_t k) const;
};

// The separator a file's first record line uses.
char DetectSeparator(std::string_view line);

// Splits text at sep into line (whose views point into text). False with "column: reason" for
// an unterminated quote or text after a closing quote.
bool SplitFields(std::string_view text, char sep, CsvLine& line, std::string& why);

// Whether a line holds no record: empty, blank or a '#' comment.
bool IsSkippedLine(std::string_view text);

// The record lines of a data file one at a time (empty and '#' lines skipped), split into
// fields with the separator of the first record line.
class CsvReader {
 public:
  CsvReader(const std::string& path, size_t maxLineBytes) : lines_(path, maxLineBytes) {}
  bool Open(std::string& error) { return lines_.Open(error); }
  // The next record line, valid until the following call; false at the end, or on an error,
  // which then holds the message.
  bool Next(CsvLine& line, std::string& error);
  char Separator() const { return sep_; }
  const TextLines& Lines() const { return lines_; }

 private:
  TextLines lines_;
  char sep_ = 0;
};

}  // namespace lumo_host
