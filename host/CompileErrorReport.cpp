#include "CompileErrorReport.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "TextEdge.h"

namespace lumo_host {
namespace {

// Reads the number after marker in text; false when the marker is missing.
bool NumberAfter(const std::string& text, const std::string& marker, long& value) {
  const size_t at = text.rfind(marker);
  if (at == std::string::npos) return false;
  const char* start = text.c_str() + at + marker.size();
  char* end = nullptr;
  value = std::strtol(start, &end, 10);
  return end != start;
}

// The lines of a GBK source, split at '\n' (a '\r' before it is dropped).
std::vector<std::string> SourceLines(const std::string& source) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t nl = source.find('\n', start);
    std::string line = source.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

// GBK characters in the first `bytes` bytes of line (a lead byte 0x81-0xFE takes two).
long GbkCharacters(const std::string& line, long bytes) {
  long chars = 0;
  for (long i = 0; i < bytes && i < static_cast<long>(line.size()); ++chars) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    i += (c >= 0x81 && c <= 0xFE && i + 1 < static_cast<long>(line.size())) ? 2 : 1;
  }
  return chars;
}

}  // namespace

namespace {

std::string PositionedReport(const std::string& messageGbk, const std::string& sourceGbk, std::string& report) {
  report = GbkToUtf8(messageGbk);
  // The position markers as the library writes them (GBK bytes of "行" and "列").
  const std::string lineMarker = std::string("--\xD0\xD0:");
  const std::string columnMarker = std::string(";\xC1\xD0:");
  long lineNo = 0, column = 0;
  if (!NumberAfter(messageGbk, lineMarker, lineNo) || !NumberAfter(messageGbk, columnMarker, column)) {
    return report;
  }
  const std::vector<std::string> lines = SourceLines(sourceGbk);
  if (lineNo < 1 || lineNo > static_cast<long>(lines.size())) return report;
  const std::string& line = lines[lineNo - 1];
  const long byteOffset = lineNo == 1 ? column : column - 1;
  if (byteOffset < 0 || byteOffset > static_cast<long>(line.size())) return report;
  const long chars = GbkCharacters(line, byteOffset);
  // The caret line keeps the tabs of the source; a double-byte character is full width.
  std::string caret;
  for (long i = 0; i < byteOffset && i < static_cast<long>(line.size());) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    const bool wide = c >= 0x81 && c <= 0xFE && i + 1 < static_cast<long>(line.size());
    caret += c == '\t' ? "\t" : (wide ? "  " : " ");
    i += wide ? 2 : 1;
  }
  report += "\nline " + std::to_string(lineNo) + ", column " + std::to_string(chars + 1) + ":\n";
  report += GbkToUtf8(line) + "\n" + caret + "^";
  return report;
}

}  // namespace

std::string CompileErrorReport(const std::string& messageGbk, const std::string& sourceGbk) {
  // A compile that ran out of memory leaves little for this report: the message alone then,
  // and if even that cannot be made, a short text that needs no memory of its own.
  std::string report;
  try {
    return PositionedReport(messageGbk, sourceGbk, report);
  } catch (const std::bad_alloc&) {
  }
  if (!report.empty()) return report;
  try {
    return GbkToUtf8(messageGbk);
  } catch (const std::bad_alloc&) {
    return "out of memory";
  }
}

}  // namespace lumo_host
