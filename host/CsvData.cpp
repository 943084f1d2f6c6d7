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
  std::vector<int> columns;  // 1-based character column where each field starts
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

// Characters (UTF-8 sequences) in text[0, end): the column a user counts.
int CharColumn(const std::string& text, size_t end) {
  int n = 0;
  for (size_t i = 0; i < end && i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
  }
  return n + 1;
}

// The separator of a file: whichever of ',', tab and ';' occurs most often outside quotes in
// its first data or header line (',' on a tie or when none occurs).
char DetectSeparator(const std::string& line) {
  size_t counts[3] = {0, 0, 0};
  bool quoted = false;
  for (char c : line) {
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

// Splits one line at sep. A field may be quoted ("a, b"; "" inside quotes is one quote);
// blanks around a field are dropped. False with a message for an unterminated quote or text
// after a closing quote.
bool SplitFields(const std::string& text, char sep, Line& line, std::string& why) {
  size_t i = 0;
  const size_t n = text.size();
  while (true) {
    while (i < n && text[i] != sep && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
    const int column = CharColumn(text, i);
    std::string field;
    if (i < n && text[i] == '"') {
      const size_t open = i++;
      bool closed = false;
      while (i < n) {
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            field.push_back('"');
            i += 2;
            continue;
          }
          closed = true;
          ++i;
          break;
        }
        field.push_back(text[i++]);
      }
      if (!closed) {
        why = std::to_string(CharColumn(text, open)) + ": unterminated quoted field";
        return false;
      }
      while (i < n && text[i] != sep && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
      if (i < n && text[i] != sep) {
        why = std::to_string(CharColumn(text, i)) + ": text after a closing quote (expected the separator)";
        return false;
      }
    } else {
      const size_t start = i;
      while (i < n && text[i] != sep) ++i;
      field = Trim(text.substr(start, i - start));
    }
    line.fields.push_back(std::move(field));
    line.columns.push_back(column);
    if (i >= n) break;
    ++i;  // the separator
  }
  return true;
}

bool ReadLinesOf(const std::string& path, std::vector<Line>& lines, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the file";
    return false;
  }
  std::string text;
  int number = 0;
  bool tooLong = false;
  char sep = 0;
  while (ReadLine(*in.rdbuf(), text, tooLong)) {
    ++number;
    if (tooLong) {
      error = path + ":" + std::to_string(number) + ": line longer than " +
              std::to_string(kMaxLineBytes) + " bytes";
      return false;
    }
    if (number == 1 && text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);  // UTF-8 BOM
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::string t = Trim(text);
    if (t.empty() || t[0] == '#') continue;
    if (sep == 0) sep = DetectSeparator(text);
    Line line{number, {}, {}};
    std::string why;
    if (!SplitFields(text, sep, line, why)) {
      error = path + ":" + std::to_string(number) + ":" + why;
      return false;
    }
    lines.push_back(std::move(line));
  }
  return true;
}

// A read that fails after the open (a folder opens but cannot be read) throws from the stream
// buffer: reported like any other bad file.
bool ReadLines(const std::string& path, std::vector<Line>& lines, std::string& error) {
  try {
    return ReadLinesOf(path, lines, error);
  } catch (const std::ios_base::failure&) {
    error = path + ": cannot read the file";
    return false;
  }
}

std::string Where(const std::string& path, int line) {
  return path + ":" + std::to_string(line) + ": ";
}

// "path:line:column: " for field k of line (the column where the line ends for a missing one).
std::string Where(const std::string& path, const Line& line, int k) {
  int column = 1;
  if (k >= 0 && static_cast<size_t>(k) < line.columns.size()) {
    column = line.columns[k];
  } else if (!line.columns.empty()) {
    column = line.columns.back() + static_cast<int>(line.fields.back().size()) + 1;
  }
  return path + ":" + std::to_string(line.number) + ":" + std::to_string(column) + ": ";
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

// A date with its time in one field: "2024-03-01 09:31:00", "2024-03-01T09:31",
// "20240301 093100". False when the field holds no time part.
bool SplitDateTime(const std::string& s, std::string& date, std::string& time) {
  const size_t cut = s.find_first_of(" T");
  if (cut == std::string::npos) return false;
  date = s.substr(0, cut);
  size_t t = cut + 1;
  while (t < s.size() && s[t] == ' ') ++t;
  time = s.substr(t);
  return !time.empty();
}

constexpr char kDateForms[] =
    "expected a date yyyymmdd, yyyy-mm-dd or yyyy/mm/dd, or a date and time such as "
    "2024-03-01 09:31:00 or 2024-03-01T09:31";
constexpr char kTimeForms[] = "expected a time hhmmss, hhmm, hh:mm or hh:mm:ss";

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
        {"amount", kAmount}, {"advance", kAdvance}, {"decline", kDecline},
        {"datetime", kDate}, {"timestamp", kDate}};
    for (int& c : column) c = -1;
    for (size_t i = 0; i < lines[0].fields.size(); ++i) {
      const auto it = kNames.find(Lower(lines[0].fields[i]));
      if (it != kNames.end() && column[it->second] < 0) column[it->second] = static_cast<int>(i);
    }
    for (Column required : {kDate, kOpen, kHigh, kLow, kClose, kVolume}) {
      if (column[required] < 0) {
        static const char* kLabel[] = {"date", "time", "open", "high", "low", "close", "volume"};
        error = Where(path, lines[0].number) + "the header has no '" + kLabel[required] +
                "' column (expected the columns date (or datetime), time, open, high, low, close, "
                "volume, amount, advance, decline; time, amount, advance and decline may be missing)";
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
    std::string dateText = field(kDate), timeText = field(kTime);
    int timeColumn = column[kTime];
    std::string datePart, timePart;
    if (SplitDateTime(dateText, datePart, timePart)) {
      if (!timeText.empty()) {
        error = Where(path, line, column[kTime]) + "a time column beside a date that holds its time";
        return false;
      }
      dateText = datePart;
      timeText = timePart;
      timeColumn = column[kDate];
    }
    if (!ParseDate(dateText, y, mo, d) || y > 65535) {
      error = Where(path, line, column[kDate]) + "bad date '" + Shown(field(kDate)) + "' (" + kDateForms + ")";
      return false;
    }
    if (!ParseTime(timeText, h, mi, s)) {
      error = Where(path, line, timeColumn) + "bad time '" + Shown(timeText) + "' (" + kTimeForms + ")";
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
      static const char* kLabel[] = {"date", "time", "open", "high", "low", "close", "volume",
                                     "amount", "advance", "decline"};
      const std::string text = field(c);
      const bool optional = (c == kAmount || c == kAdvance || c == kDecline);
      if (text.empty() && optional) continue;
      if (static_cast<size_t>(column[c]) >= line.fields.size()) {
        error = Where(path, line, column[c]) + "missing field '" + kLabel[c] + "' (expected " +
                std::to_string(column[c] + 1) + " or more fields on the line)";
        return false;
      }
      if (!ParseNumber(text, v[c])) {
        error = Where(path, line, column[c]) + "bad number '" + Shown(text) + "' (expected the " +
                kLabel[c] + " as a decimal number such as 12.34)";
        return false;
      }
      // Prices are single precision in the bar record: a larger value is no price.
      const bool price = (c == kOpen || c == kHigh || c == kLow || c == kClose);
      if (price && std::fabs(v[c]) > FLT_MAX) {
        error = Where(path, line, column[c]) + "bad price '" + Shown(text) +
                "' (beyond single precision)";
        return false;
      }
    }
    for (Column c : {kAdvance, kDecline}) {
      if (v[c] < 0 || v[c] > 65535 || v[c] != std::floor(v[c])) {
        error = Where(path, line, column[c]) + "advance and decline are counts from 0 to 65535";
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
    if (line.fields.size() < 3) {
      error = Where(path, line, static_cast<int>(line.fields.size())) +
              "expected three fields: date,value1,floatShares";
      return false;
    }
    if (!ParseDate(line.fields[0], y, m, d) || y > 65535) {
      error = Where(path, line, 0) + "bad date '" + Shown(line.fields[0]) +
              "' (expected yyyymmdd, yyyy-mm-dd or yyyy/mm/dd)";
      return false;
    }
    for (int k : {1, 2}) {
      double& v = k == 1 ? value1 : shares;
      if (!ParseNumber(line.fields[k], v)) {
        error = Where(path, line, k) + "bad number '" + Shown(line.fields[k]) + "' (expected the " +
                (k == 1 ? "value1" : "floatShares") + " as a decimal number)";
        return false;
      }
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
    error = Where(path, line, 38) + "at most 38 finance values on the line";
    return false;
  }
  double values[38] = {};
  for (size_t i = 0; i < line.fields.size(); ++i) {
    if (!ParseNumber(line.fields[i], values[i])) {
      error = Where(path, line, static_cast<int>(i)) + "bad number '" + Shown(line.fields[i]) +
              "' (expected finance value " + std::to_string(i + 1) + " as a decimal number)";
      return false;
    }
  }
  std::memcpy(&finance, values, sizeof values);  // a packed record: copy the bytes
  return true;
}

bool ReadCsvRecords(const std::string& path, std::vector<CsvRecord>& records, std::string& error) {
  std::vector<Line> lines;
  if (!ReadLines(path, lines, error)) return false;
  records.clear();
  for (Line& l : lines) records.push_back(CsvRecord{l.number, std::move(l.fields), std::move(l.columns)});
  return true;
}

}  // namespace lumo_host
