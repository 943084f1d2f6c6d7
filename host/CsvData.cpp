/*
 * Reads comma- or otherwise separated text into bars, capital records, one finance record or plain
 * records, and stops at the first bad line with a message that names the place. Each reader pulls
 * lines from a CsvReader until Next returns false, then looks at the error text to tell the end of
 * the file from a failure. Bars take the longest path: a BarLayout fixed by the first line maps
 * columns, each line passes a field count check and ParseBar, and a BarCollector gathers the
 * results until the whole file has been accepted.
 */
#include "CsvData.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "BarCollector.h"
#include "CsvFields.h"
#include "DateTimeText.h"

namespace lumo_host {
namespace {

// No line of a market-data file is anywhere near this long; a longer one is refused before it
// is read whole, so a hostile file cannot make the host hold gigabytes.
constexpr size_t kMaxLineBytes = 1 << 20;

// Judged by the first character of the first field alone: "date" is a header, "20240102" is data,
// and an empty first field is data too. The line must have at least one field.
bool LooksLikeHeader(const CsvLine& line) {
  const std::string_view f = line.fields[0];
  return !f.empty() && (f[0] < '0' || f[0] > '9');
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// What a split decimal number looks like, for a line with too many fields.
std::string CommaHint(char sep) {
  // Only with a comma as separator can a decimal comma split a number, so other files get no hint.
  return sep == ',' ? "; a decimal comma such as 10,5 splits a number in two: write 10.5" : "";
}

// "bad number" with what was expected, and the mistake when one explains it.
std::string BadNumber(const std::string& path, const CsvLine& line, size_t k, const std::string& expected) {
  // The index may lie past the end of a short line; the message then shows an empty text.
  const std::string_view text = k < line.fields.size() ? line.fields[k] : std::string_view();
  const std::string mistake = NumberMistake(text);
  return line.Where(path, k) + "bad number '" + Shown(text) + "' (" + (mistake.empty() ? "" : mistake + "; ") +
         "expected " + expected + ")";
}

// The order serves three purposes: it is the column order of a file without a header, the index
// into kLabel, and, through kColumns, the most fields such a line may have (10). A new column
// needs its label at the same position.
enum Column { kDate, kTime, kOpen, kHigh, kLow, kClose, kVolume, kAmount, kAdvance, kDecline, kColumns };
const char* const kLabel[] = {"date", "time", "open", "high", "low", "close", "volume", "amount", "advance", "decline"};

// The columns of a bar file: from its header line, or in the documented order.
struct BarLayout {
  // Maps a Column to its field index on the line, or to -1 when the header lacks it.
  int column[kColumns];
  bool header = false;
  size_t fields = 0;  // of the header, or of the first line without one
  int firstLine = 0;  // the line that set fields

  // Matches names without regard to ASCII case and ignores unknown ones. A header
  // "Close,Date,Foo,Open" gives close 0, date 1 and open 3, and is then refused for the missing
  // high.
  bool FromHeader(const std::string& path, const CsvLine& line, std::string& error) {
    static const std::map<std::string, Column> kNames = {
        {"date", kDate},     {"time", kTime},       {"open", kOpen},       {"high", kHigh},
        {"low", kLow},       {"close", kClose},     {"volume", kVolume},   {"vol", kVolume},
        {"amount", kAmount}, {"advance", kAdvance}, {"decline", kDecline}, {"datetime", kDate},
        {"timestamp", kDate}};
    for (int& c : column) c = -1;
    for (size_t i = 0; i < line.fields.size(); ++i) {
      const auto it = kNames.find(Lower(line.fields[i]));
      // The first column of a kind wins: with both "vol" and "volume" in the header, the one
      // further left is read.
      if (it != kNames.end() && column[it->second] < 0) column[it->second] = static_cast<int>(i);
    }
    for (Column required : {kDate, kOpen, kHigh, kLow, kClose, kVolume}) {
      if (column[required] < 0) {
        error = path + ":" + std::to_string(line.number) + ": the header has no '" + kLabel[required] +
                "' column (expected the columns date (or datetime), time, open, high, low, close, "
                "volume, amount, advance, decline; time, amount, advance and decline may be missing)";
        return false;
      }
    }
    header = true;
    fields = line.fields.size();
    firstLine = line.number;
    return true;
  }

  // A file without a header takes its field count from its first line, and later lines are held to
  // it.
  void InOrder(const CsvLine& line) {
    for (int i = 0; i < kColumns; ++i) column[i] = i;
    fields = line.fields.size();
    firstLine = line.number;
  }

  // A line with other fields than the layout allows: a field too many (a split decimal number,
  // a stray separator) would shift or drop a value without a word.
  bool CheckFieldCount(const std::string& path, const CsvLine& line, char sep, std::string& error) const {
    const size_t n = line.fields.size();
    if (header) {
      // Shorter lines pass here because a trailing optional field may be left out; ParseBar
      // reports a required field that is missing.
      if (n <= fields) return true;
      error = line.Where(path, fields) + std::to_string(n) + " fields where the header has " +
              std::to_string(fields) + " (expected at most " + std::to_string(fields) + CommaHint(sep) + ")";
      return false;
    }
    if (n > kColumns) {
      error = line.Where(path, kColumns) + std::to_string(n) +
              " fields (expected at most 10: date,time,open,high,low,close,volume,amount,advance,decline" +
              CommaHint(sep) + ")";
      return false;
    }
    // In a file whose first line has 7 fields, a price written 10,5 makes 8. Eight is within the
    // limit of 10, so only this comparison stops the values from shifting by one column.
    if (n == fields) return true;
    // The smaller count is the index of the first surplus field, or of the first missing one.
    error = line.Where(path, std::min(n, fields)) + std::to_string(n) + " fields where line " +
            std::to_string(firstLine) + " has " + std::to_string(fields) +
            " (expected the same fields on every line of a file without a header" + CommaHint(sep) + ")";
    return false;
  }
};

std::string TimeText(const KLINE_TIME& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", int{t.year}, int{t.month}, int{t.day},
                int{t.hour}, int{t.minute}, int{t.second});
  return text;
}

// One bar from a record line; false with the message.
bool ParseBar(const std::string& path, const CsvLine& line, const BarLayout& layout, KLINE_ITEM& bar,
              std::string& error) {
  const int* column = layout.column;
  // Gives empty text both for a column the layout lacks and for one past the end of a short line,
  // so the code below can treat the two alike.
  auto field = [&](Column c) -> std::string_view {
    const int k = column[c];
    return (k >= 0 && static_cast<size_t>(k) < line.fields.size()) ? line.fields[k] : std::string_view();
  };
  // Fields that are not set below, and any padding, are zero in each bar.
  std::memset(&bar, 0, sizeof bar);
  int y, mo, d, h, mi, s;
  std::string_view dateText = field(kDate), timeText = field(kTime);
  // Remembers which column the time came from, so that a bad time is reported at the date column
  // when the two were written together.
  int timeColumn = column[kTime];
  std::string_view datePart, timePart;
  if (SplitDateTime(dateText, datePart, timePart)) {
    // Two sources for the time could disagree, so the line is refused rather than one of them
    // chosen.
    if (!timeText.empty()) {
      error = line.Where(path, column[kTime]) + "a time column beside a date that holds its time";
      return false;
    }
    dateText = datePart;
    timeText = timePart;
    timeColumn = column[kDate];
  }
  // The year is stored in 16 bits; a larger one would wrap in the cast below.
  if (!ParseDate(dateText, y, mo, d) || y > 65535) {
    error = line.Where(path, column[kDate]) + "bad date '" + Shown(field(kDate)) + "' (" + kDateForms + ")";
    return false;
  }
  if (!ParseTime(timeText, h, mi, s)) {
    error = line.Where(path, timeColumn) + "bad time '" + Shown(timeText) + "' (" + kTimeForms + ")";
    return false;
  }
  bar.time.year = static_cast<uint16_t>(y);
  bar.time.month = static_cast<uint8_t>(mo);
  bar.time.day = static_cast<uint8_t>(d);
  bar.time.hour = static_cast<uint8_t>(h);
  bar.time.minute = static_cast<uint8_t>(mi);
  bar.time.second = static_cast<uint8_t>(s);
  // Starts at zero, so an optional column that is absent or empty yields 0.
  double v[kColumns] = {};
  for (Column c : {kOpen, kHigh, kLow, kClose, kVolume, kAmount, kAdvance, kDecline}) {
    const std::string_view text = field(c);
    const bool optional = (c == kAmount || c == kAdvance || c == kDecline);
    // Has to come before the length test: an absent optional column has index -1, which as size_t
    // would look like a field far beyond the line. Required columns have an index of 0 or more
    // under either layout.
    if (text.empty() && optional) continue;
    if (static_cast<size_t>(column[c]) >= line.fields.size()) {
      error = line.Where(path, column[c]) + "missing field '" + kLabel[c] + "' (expected " +
              std::to_string(column[c] + 1) + " or more fields on the line)";
      return false;
    }
    if (!ParseNumber(text, v[c])) {
      error = BadNumber(path, line, column[c], std::string("the ") + kLabel[c] + " as a decimal number such as 12.34");
      return false;
    }
    // Prices are single precision in the bar record: a larger value is no price.
    const bool price = (c == kOpen || c == kHigh || c == kLow || c == kClose);
    // Tested while still a double, because converting a value outside the range of float is
    // undefined.
    if (price && std::fabs(v[c]) > FLT_MAX) {
      error = line.Where(path, column[c]) + "bad price '" + Shown(text) + "' (beyond single precision)";
      return false;
    }
  }
  for (Column c : {kAdvance, kDecline}) {
    // Both counts are stored in 16 bits, so 70000 would wrap and 12.5 would lose its fraction;
    // both are refused. A column that was skipped holds 0 and passes.
    if (v[c] < 0 || v[c] > 65535 || v[c] != std::floor(v[c])) {
      error = line.Where(path, column[c]) + "advance and decline are counts from 0 to 65535";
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
  return true;
}

// Fills bars only in its last step, after the whole file has been accepted. The order inside the
// loop matters: the layout must be set by the first line before any line is checked against it,
// and the field count is checked before fields are read by index.
bool ReadBarsOf(const std::string& path, std::vector<KLINE_ITEM>& bars, std::string& error) {
  CsvReader in(path, kMaxLineBytes);
  if (!in.Open(error)) return false;
  BarCollector collected(in.Lines().FileSize());
  BarLayout layout;
  CsvLine line;
  bool first = true;
  KLINE_TIME previous{};
  while (in.Next(line, error)) {
    if (first) {
      first = false;
      if (LooksLikeHeader(line)) {
        if (!layout.FromHeader(path, line, error)) return false;
        continue;
      }
      // The first line is data here, so it goes on through the checks below instead of being
      // skipped.
      layout.InOrder(line);
    }
    if (!layout.CheckFieldCount(path, line, in.Separator(), error)) return false;
    KLINE_ITEM bar;
    if (!ParseBar(path, line, layout, bar, error)) return false;
    const KLINE_TIME t = bar.time;
    // Equal times are refused as well as earlier ones, so no two bars share a time. The first bar
    // has nothing to be compared with, hence the count test.
    if (collected.Count() > 0 && CompareKLineTime(previous, t) >= 0) {
      error = path + ":" + std::to_string(line.number) + ": bars must be in ascending time order (this bar is at " + TimeText(t) + ", the bar before at " +
              TimeText(previous) + ")";
      return false;
    }
    previous = t;
    // The collector works out the bytes per bar from this position to estimate how much room the
    // rest of the file needs.
    collected.Add(bar, in.Lines().BytesConsumed());
  }
  // Next returns false at the end of the file and on a read failure alike; only the error text
  // tells them apart.
  if (!error.empty()) return false;
  if (collected.Count() == 0) {
    error = path + ": the file holds no bars" + (layout.header ? std::string(", only a header line") : "") +
            " (expected one bar per line: date,time,open,high,low,close,volume[,amount,advance,decline])";
    return false;
  }
  collected.Finish(bars);
  return true;
}

}  // namespace

// On false bars is empty, so a caller does not see the first part of a file that failed later on.
bool ReadBarsCsv(const std::string& path, std::vector<KLINE_ITEM>& bars, std::string& error) {
  bars.clear();
  if (ReadBarsOf(path, bars, error)) return true;
  bars.clear();
  return false;
}

// Appends records as it reads them, so the vector is complete only when the result is true.
// Records keep the order of the file.
bool ReadCapitalCsv(const std::string& path, std::vector<CAPITAL_ITEM>& records, std::string& error) {
  records.clear();
  CsvReader in(path, kMaxLineBytes);
  if (!in.Open(error)) return false;
  CsvLine line;
  bool first = true;
  while (in.Next(line, error)) {
    const bool header = first && LooksLikeHeader(line);
    first = false;
    if (header) continue;
    int y, m, d;
    double value1, shares;
    // Exactly three fields are required, which makes the fixed indexes below valid. The message
    // points at the first missing or surplus field: index 2 for a line of two, index 3 for a line
    // of five.
    if (line.fields.size() != 3) {
      error = line.Where(path, std::min<size_t>(line.fields.size(), 3)) +
              "expected three fields: date,value1,floatShares" + CommaHint(in.Separator());
      return false;
    }
    if (!ParseDate(line.fields[0], y, m, d) || y > 65535) {
      error = line.Where(path, 0) + "bad date '" + Shown(line.fields[0]) +
              "' (expected yyyymmdd, yyyy-mm-dd or yyyy/mm/dd)";
      return false;
    }
    for (size_t k : {1, 2}) {
      // The reference selects the target by field index, so both numbers share one parse and one
      // message, and both are set before the record is built.
      double& v = k == 1 ? value1 : shares;
      if (!ParseNumber(line.fields[k], v)) {
        error = BadNumber(path, line, k, std::string("the ") + (k == 1 ? "value1" : "floatShares") + " as a decimal number");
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
  if (!error.empty()) return false;
  if (records.empty()) {
    error = path + ": the file holds no capital records (expected date,value1,floatShares lines)";
    return false;
  }
  return true;
}

// Accepts at most one header line, followed by exactly one line of values. The record is zeroed
// first and written only at the end, so it stays all zero after a failure.
bool ReadFinanceCsv(const std::string& path, FINANCE_DATA& finance, std::string& error) {
  std::memset(&finance, 0, sizeof finance);
  CsvReader in(path, kMaxLineBytes);
  if (!in.Open(error)) return false;
  CsvLine line;
  size_t headerFields = 0;
  int valuesLine = 0;
  double values[38] = {};
  while (in.Next(line, error)) {
    // Only the first line can be a header; once one has been seen, the next line is taken as
    // values whatever it starts with.
    if (valuesLine == 0 && headerFields == 0 && LooksLikeHeader(line)) {
      headerFields = line.fields.size();
      continue;
    }
    if (valuesLine != 0) {
      error = line.Where(path, 0) + "a second line of values (a finance file holds one line, as line " +
              std::to_string(valuesLine) + ")";
      return false;
    }
    valuesLine = line.number;
    // Must precede the parsing loop, which writes into an array of 38.
    if (line.fields.size() > 38) {
      error = line.Where(path, 38) + "at most 38 finance values on the line" + CommaHint(in.Separator());
      return false;
    }
    if (headerFields != 0 && line.fields.size() > headerFields) {
      error = line.Where(path, headerFields) + std::to_string(line.fields.size()) + " values where the header has " +
              std::to_string(headerFields) + " (expected at most " + std::to_string(headerFields) +
              CommaHint(in.Separator()) + ")";
      return false;
    }
    // A line with fewer values is accepted, and those it leaves out stay 0.
    for (size_t i = 0; i < line.fields.size(); ++i) {
      if (!ParseNumber(line.fields[i], values[i])) {
        error = BadNumber(path, line, i, "finance value " + std::to_string(i + 1) + " as a decimal number");
        return false;
      }
    }
  }
  if (!error.empty()) return false;
  if (valuesLine == 0) {
    error = path + ": no finance values (the file holds no line of values)";
    return false;
  }
  // Copies 38 doubles of 8 bytes, 304 in all, so FINANCE_DATA must be at least that large and hold
  // its values in the order of the file's columns.
  std::memcpy(&finance, values, sizeof values);  // a packed record: copy the bytes
  return true;
}

// Treats no line as a header and checks no field count; that is left to the caller. A file without
// lines gives true and no records.
bool ReadCsvRecords(const std::string& path, std::vector<CsvRecord>& records, std::string& error) {
  records.clear();
  CsvReader in(path, kMaxLineBytes);
  if (!in.Open(error)) return false;
  CsvLine line;
  while (in.Next(line, error)) {
    // Keeps the line number and the column of each field beside its text, so a caller can still
    // name the place of a bad value after the reader is gone.
    CsvRecord r{line.number, {}, {}};
    for (size_t k = 0; k < line.fields.size(); ++k) {
      r.fields.emplace_back(line.fields[k]);
      r.columns.push_back(line.Column(k));
    }
    records.push_back(std::move(r));
  }
  return error.empty();
}

}  // namespace lumo_host
