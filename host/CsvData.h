// Readers of the host's market-data files (CSV, UTF-8 or ASCII).
//
// Bars: date,time,open,high,low,close,volume,amount[,advance,decline]. With a header line the
// columns are found by name (date, time, open, high, low, close, volume or vol, amount,
// advance, decline; time, amount, advance and decline may be missing); without one they are
// taken in that order. Dates are yyyymmdd, yyyy-mm-dd or yyyy/mm/dd; times hhmmss or hh:mm[:ss].
// Bars must be in strictly ascending time order.
// Capital: date,value1,floatShares, one record per line.
// Finance: up to 38 numbers on one line (the rest are 0).
// Empty lines and lines starting with '#' are skipped. Errors name the file and the line.
#pragma once

#include <string>
#include <vector>

#include "LumoCore.h"

namespace lumo_host {

bool ReadBarsCsv(const std::string& path, std::vector<KLINE_ITEM>& bars, std::string& error);
bool ReadCapitalCsv(const std::string& path, std::vector<CAPITAL_ITEM>& records, std::string& error);
bool ReadFinanceCsv(const std::string& path, FINANCE_DATA& finance, std::string& error);

}  // namespace lumo_host
