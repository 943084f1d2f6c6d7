// Readers of the host's market-data files (CSV, UTF-8 or ASCII).
//
// Every file: one record per line; fields separated by ',', a tab or ';' (the one that occurs
// most often in the first line); a field may be quoted ("1,5" or "a ""b"""); blanks around a
// field are ignored; empty lines and lines starting with '#' are skipped; a UTF-8 byte-order
// mark and CR LF line ends are accepted.
// Bars: date,time,open,high,low,close,volume,amount[,advance,decline]. With a header line the
// columns are found by name (date or datetime, time, open, high, low, close, volume or vol,
// amount, advance, decline; time, amount, advance and decline may be missing); without one they
// are taken in that order. Dates are yyyymmdd, yyyy-mm-dd or yyyy/mm/dd; times hhmmss, hhmm or
// hh:mm[:ss]; a date field may hold its time too ("2024-03-01 09:31:00", "2024-03-01T09:31").
// Bars must be in strictly ascending time order. A line holds at most the header's fields
// (without a header: as many as the first line, at most 10), so a decimal comma that splits a
// number in two is refused; numbers are decimal (no hexadecimal).
// Capital: date,value1,floatShares, one record per line (an optional header line).
// Finance: up to 38 numbers on one line (the rest are 0; an optional header line).
// Every file is UTF-8 text and holds at least one record. The file is read as a stream: the
// first bad line is reported when it is read, and the bars take little more memory than
// their records. Errors name the file, the line and the column (in characters) and say what
// was expected.
#pragma once

#include <string>
#include <vector>

#include "FieldText.h"
#include "LumoCore.h"

namespace lumo_host {

bool ReadBarsCsv(const std::string& path, std::vector<KLINE_ITEM>& bars, std::string& error);
bool ReadCapitalCsv(const std::string& path, std::vector<CAPITAL_ITEM>& records, std::string& error);
bool ReadFinanceCsv(const std::string& path, FINANCE_DATA& finance, std::string& error);

// The records of any file read with the rules above, for readers of other layouts.
struct CsvRecord {
  int line;                         // 1-based line number
  std::vector<std::string> fields;  // unquoted, blanks dropped
  std::vector<int> columns;         // 1-based character column where each field starts
};
bool ReadCsvRecords(const std::string& path, std::vector<CsvRecord>& records, std::string& error);

}  // namespace lumo_host
