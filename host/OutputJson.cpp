/*
 * Builds the whole JSON document in one string and writes it with a single call at the end. A line
 * output passes through the style, colour and number helpers, while a drawing output takes its
 * members from DrawingJsonMembers. Bars are addressed by their absolute index from first up to
 * barCount, so the times and the values of each line stay aligned.
 */
#include "OutputJson.h"

#include <cstdio>
#include <cstring>

#include "DrawingReport.h"
#include "NumberText.h"

namespace lumo_host {

std::string LineStyleWord(int32_t style) {
  switch (style) {
    case 0: return "line";
    case 1: return "VOLSTICK";
    case 2: return "COLORSTICK";
    case 3: return "CIRCLEDOT";
    case 4: return "STICK";
    case 5: return "LINESTICK";
    case 6: return "CROSSDOT";
    case 7: return "POINTDOT";
    case 8: return "DOTLINE";
    case 9: return "COLOR3D";
    case 100: return "NODRAW";
    default: return std::to_string(style);
  }
}

std::string ColourText(int32_t color) {
  if (color == -1) return std::string();
  const uint32_t c = static_cast<uint32_t>(color);
  char buf[16];
  // The lowest byte is red, so the bytes come out in reverse of the number: 0x00FF8000 gives
  // "#0080FF".
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return buf;
}

std::string JsonString(const std::string& utf8) {
  std::string s = "\"";
  // Unsigned, because the bytes of a multi-byte character are 0x80 and above; as negative chars
  // they would pass the < 0x20 test and be escaped.
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': s += "\\\""; break;
      case '\\': s += "\\\\"; break;
      case '\n': s += "\\n"; break;
      case '\r': s += "\\r"; break;
      case '\t': s += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          s += buf;
        } else {
          s += static_cast<char>(c);
        }
    }
  }
  return s + "\"";
}

namespace {

std::string Time(const KLINE_TIME& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", int{t.year}, int{t.month}, int{t.day},
                int{t.hour}, int{t.minute}, int{t.second});
  return buf;
}

std::string Value(double v, int decimals) {
  // The null value is the largest finite double, so no test for infinity or NaN would catch it; it
  // is compared exactly before any formatting.
  return v == 1.7976931348623157e308 ? std::string("null") : JsonNumberText(v, decimals);
}

}  // namespace

void PrintJson(FILE* out, const std::vector<OutputColumn>& columns, const KLINE_TIME* times, long first,
               int barCount, int decimals) {
  std::string doc = "{\"bars\":" + std::to_string(barCount - first) + ",\"times\":[";
  for (long i = first; i < barCount; ++i) {
    if (i > first) doc += ',';
    doc += '"';
    doc += Time(times[i]);
    doc += '"';
  }
  doc += "],\"outputs\":[";
  for (size_t k = 0; k < columns.size(); ++k) {
    const OutputColumn& c = columns[k];
    if (k > 0) doc += ',';
    doc += "\n{\"name\":";
    doc += JsonString(c.name);
    // A drawing closes its own object and skips the line members, whose values pointer it leaves
    // null.
    if (c.drawing != nullptr) {
      doc += ',';
      doc += DrawingJsonMembers(c.drawing, times, barCount, first, decimals);
      doc += '}';
      continue;
    }
    const std::string colour = ColourText(c.color);
    doc += ",\"style\":";
    doc += JsonString(LineStyleWord(c.lineStyle));
    doc += ",\"color\":";
    doc += colour.empty() ? std::string("null") : JsonString(colour);
    doc += ",\"thickness\":";
    doc += std::to_string(c.thickness);
    doc += ",\"drawType\":null,\"values\":[";
    for (long i = first; i < barCount; ++i) {
      if (i > first) doc += ',';
      doc += c.values != nullptr ? Value(c.values[i], decimals) : std::string("null");
    }
    doc += "]}";
  }
  doc += "\n]}\n";
  std::fputs(doc.c_str(), out);
}

}  // namespace lumo_host
