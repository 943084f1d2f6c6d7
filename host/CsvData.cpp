#include "CsvData.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

namespace lumo_host {
namespace {

struct Line {
  int number;
  std::vector<std::string> fields;
};

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// No line of a market-data file is anywhere near this long; a longer one is refused before it
// is read whole, so a hostile file cannot make the host hold gigabytes.
constexpr size_t kMaxLineBytes = 1 << 20;

// Reads one line without its '\n'; false at the end of the file. tooLong is set (and reading
// stops) when the line exceeds kMaxLineBytes.
bool ReadLine(std::streambuf& in, std::string& text, bool& tooLong) {
  text.clear();
  bool any = false;
  for (int c = in.sbumpc(); c != std::char_traits<char>::eof(); c = in.sbumpc()) {
    any = true;
    if (c == '\n') return true;
    if (text.size() >= kMaxLineBytes) {
      tooLong = true;
      return true;
    }
    text.push_back(static_cast<char>(c));
  }
  return any;
}

bool ReadLines(const std::string& path, std::vector<Line>& lines, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the file";
    return false;
  }
  std::string text;
  int number = 0;
  bool tooLong = false;
  while (ReadLine(*in.rdbuf(), text, tooLong)) {
    ++number;
    if (tooLong) {
      error = path + ":" + std::to_string(number) + ": line longer than " +
              std::to_string(kMaxLineBytes) + " bytes";
      return false;
    }
    if (number == 1 && text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);  // UTF-8 BOM
    const std::string t = Trim(text);
    if (t.empty() || t[0] == '#') continue;
    Line line{number, {}};
    size_t start = 0;
    while (true) {
      const size_t comma = t.find(',', start);
      line.fields.push_back(Trim(t.substr(start, comma == std::string::npos ? std::string::npos
                                                                             : comma - start)));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    lines.push_back(std::move(line));
  }
  return true;
}

std::string Where(const std::string& path, int line) {
  return path + ":" + std::to_string(line) + ": ";
}

// The offending text as quoted in a message: at most 40 bytes (cut before a UTF-8 continuation
// byte), so a huge field does not flood the terminal.
std::string Shown(const std::string& text) {
  constexpr size_t kMax = 40;
  if (text.size() <= kMax) return text;
  size_t cut = kMax;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + "...";
}

bool ParseNumber(const std::string& s, double& v) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  // The whole field must be the number: a NUL byte inside it ends strtod early.
  return end == s.c_str() + s.size() && errno != ERANGE && std::isfinite(v);
}

bool ParseDigits(const std::string& s, long& v) {
  if (s.empty() || s.size() > 9) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  v = std::strtol(s.c_str(), nullptr, 10);
  return true;
}

bool ParseDate(const std::string& s, int& y, int& m, int& d) {
  long a, b, c;
  if (s.size() == 8 && ParseDigits(s, a)) {
    y = static_cast<int>(a / 10000);
    m = static_cast<int>(a / 100 % 100);
    d = static_cast<int>(a % 100);
  } else if (s.size() == 10 && (s[4] == '-' || s[4] == '/') && s[7] == s[4] &&
             ParseDigits(s.substr(0, 4), a) && ParseDigits(s.substr(5, 2), b) &&
             ParseDigits(s.substr(8, 2), c)) {
    y = static_cast<int>(a);
    m = static_cast<int>(b);
    d = static_cast<int>(c);
  } else {
    return false;
  }
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || m < 1 || m > 12 || d < 1) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[m - 1] + ((m == 2 && leap) ? 1 : 0);
}

bool ParseTime(const std::string& s, int& h, int& mi, int& sec) {
  long a, b, c = 0;
  if (s.empty()) {
    h = mi = sec = 0;
    return true;
  }
  if (s.find(':') == std::string::npos) {
    if (s.size() < 3 || s.size() > 6 || !ParseDigits(s, a)) return false;
    if (s.size() <= 4) a *= 100;  // hhmm
    h = static_cast<int>(a / 10000);
    mi = static_cast<int>(a / 100 % 100);
    sec = static_cast<int>(a % 100);
  } else {
    const size_t p1 = s.find(':');
    const size_t p2 = s.find(':', p1 + 1);
    if (!ParseDigits(s.substr(0, p1), a)) return false;
    if (!ParseDigits(s.substr(p1 + 1, p2 == std::string::npos ? std::string::npos : p2 - p1 - 1), b)) {
      return false;
    }
    if (p2 != std::string::npos && !ParseDigits(s.substr(p2 + 1), c)) return false;
    h = static_cast<int>(a);
    mi = static_cast<int>(b);
    sec = static_cast<int>(c);
  }
  return h >= 0 && h <= 23 && mi >= 0 && mi <= 59 && sec >= 0 && sec <= 59;
}

bool LooksLikeHeader(const Line& line) {
  const std::string& f = line.fields[0];
  return !f.empty() && (f[0] < '0' || f[0] > '9');
}

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

enum Column { kDate, kTime, kOpen, kHigh, kLow, kClose, kVolume, kAmount, kAdvance, kDecline, kColumns };

}  // namespace

bool ReadBarsCsv(const std::string& path, std::vector<KLINE_ITEM>& bars, std::string& error) {
  std::vector<Line> lines;
  if (!ReadLines(path, lines, error)) return false;
  int column[kColumns];
  for (int i = 0; i < kColumns; ++i) column[i] = i;
  size_t first = 0;
  if (!lines.empty() && LooksLikeHeader(lines[0])) {
    static const std::map<std::string, Column> kNames = {
        {"date", kDate},     {"time", kTime},     {"open", kOpen},      {"high", kHigh},
        {"low", kLow},       {"close", kClose},   {"volume", kVolume},  {"vol", kVolume},
        {"amount", kAmount}, {"advance", kAdvance}, {"decline", kDecline}};
    for (int& c : column) c = -1;
    for (size_t i = 0; i < lines[0].fields.size(); ++i) {
      const auto it = kNames.find(Lower(lines[0].fields[i]));
      if (it != kNames.end() && column[it->second] < 0) column[it->second] = static_cast<int>(i);
    }
    for (Column required : {kDate, kOpen, kHigh, kLow, kClose, kVolume}) {
      if (column[required] < 0) {
        static const char* kLabel[] = {"date", "time", "open", "high", "low", "close", "volume"};
        error = Where(path, lines[0].number) + "the header has no '" + kLabel[required] + "' column";
        return false;
      }
    }
    first = 1;
  }
  bars.clear();
  for (size_t li = first; li < lines.size(); ++li) {
    const Line& line = lines[li];
    auto field = [&](Column c) -> std::string {
      const int k = column[c];
      return (k >= 0 && static_cast<size_t>(k) < line.fields.size()) ? line.fields[k] : std::string();
    };
    KLINE_ITEM bar;
    std::memset(&bar, 0, sizeof bar);
    int y, mo, d, h, mi, s;
    if (!ParseDate(field(kDate), y, mo, d) || y > 65535) {
      error = Where(path, line.number) + "bad date '" + Shown(field(kDate)) + "'";
      return false;
    }
    if (!ParseTime(field(kTime), h, mi, s)) {
      error = Where(path, line.number) + "bad time '" + Shown(field(kTime)) + "'";
      return false;
    }
    bar.time.year = static_cast<uint16_t>(y);
    bar.time.month = static_cast<uint8_t>(mo);
    bar.time.day = static_cast<uint8_t>(d);
    bar.time.hour = static_cast<uint8_t>(h);
    bar.time.minute = static_cast<uint8_t>(mi);
    bar.time.second = static_cast<uint8_t>(s);
    double v[kColumns] = {};
    for (Column c : {kOpen, kHigh, kLow, kClose, kVolume, kAmount, kAdvance, kDecline}) {
      const std::string text = field(c);
      const bool optional = (c == kAmount || c == kAdvance || c == kDecline);
      if (text.empty() && optional) continue;
      if (!ParseNumber(text, v[c])) {
        error = Where(path, line.number) + "bad number '" + Shown(text) + "'";
        return false;
      }
      // Prices are single precision in the bar record: a larger value is no price.
      const bool price = (c == kOpen || c == kHigh || c == kLow || c == kClose);
      if (price && std::fabs(v[c]) > FLT_MAX) {
        error = Where(path, line.number) + "bad price '" + Shown(text) +
                "' (beyond single precision)";
        return false;
      }
    }
    for (Column c : {kAdvance, kDecline}) {
      if (v[c] < 0 || v[c] > 65535 || v[c] != std::floor(v[c])) {
        error = Where(path, line.number) + "advance and decline are counts from 0 to 65535";
        return false;
      }
    }
    bar.open = static_cast<float>(v[kOpen]);
    bar.high = static_cast<float>(v[kHigh]);
    bar.low = static_cast<float>(v[kLow]);
    bar.close = static_cast<float>(v[kClose]);
    bar.volume = v[kVolume];
    bar.amount = v[kAmount];
    bar.advance = static_cast<uint16_t>(v[kAdvance]);
    bar.decline = static_cast<uint16_t>(v[kDecline]);
    if (!bars.empty() && CompareKLineTime(bars.back().time, bar.time) >= 0) {
      error = Where(path, line.number) + "bars must be in ascending time order";
      return false;
    }
    bars.push_back(bar);
  }
  return true;
}

bool ReadCapitalCsv(const std::string& path, std::vector<CAPITAL_ITEM>& records, std::string& error) {
  std::vector<Line> lines;
  if (!ReadLines(path, lines, error)) return false;
  records.clear();
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    if (li == 0 && LooksLikeHeader(line)) continue;
    int y, m, d;
    double value1, shares;
    if (line.fields.size() < 3 || !ParseDate(line.fields[0], y, m, d) || y > 65535 ||
        !ParseNumber(line.fields[1], value1) || !ParseNumber(line.fields[2], shares)) {
      error = Where(path, line.number) + "expected date,value1,floatShares";
      return false;
    }
    CAPITAL_ITEM item;
    std::memset(&item, 0, sizeof item);
    item.year = static_cast<uint16_t>(y);
    item.month = static_cast<uint8_t>(m);
    item.day = static_cast<uint8_t>(d);
    item.value1 = value1;
    item.floatShares = shares;
    records.push_back(item);
  }
  return true;
}

bool ReadFinanceCsv(const std::string& path, FINANCE_DATA& finance, std::string& error) {
  std::vector<Line> lines;
  if (!ReadLines(path, lines, error)) return false;
  std::memset(&finance, 0, sizeof finance);
  size_t li = (!lines.empty() && LooksLikeHeader(lines[0])) ? 1 : 0;
  if (li >= lines.size()) {
    error = path + ": no finance values";
    return false;
  }
  const Line& line = lines[li];
  if (line.fields.size() > 38) {
    error = Where(path, line.number) + "at most 38 finance values";
    return false;
  }
  double values[38] = {};
  for (size_t i = 0; i < line.fields.size(); ++i) {
    if (!ParseNumber(line.fields[i], values[i])) {
      error = Where(path, line.number) + "bad number '" + Shown(line.fields[i]) + "'";
      return false;
    }
  }
  std::memcpy(&finance, values, sizeof values);  // a packed record: copy the bytes
  return true;
}

}  // namespace lumo_host
