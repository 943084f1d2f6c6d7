// Command-line options of lumo.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lumo_host {

struct RunOptions {
  std::string barsFile, indexFile, capitalFile, financeFile;
  std::string blocksFile, underlyingFile;  // the host tables of requests 512 and 2048
  std::string snapshotFile;         // --snapshot: the quote snapshot (key=value)
  int period = 9;  // day
  std::string code = "600000";
  int market = 1;
  int securityType = 0;
  std::string stockName;            // UTF-8
  std::string formulaText;          // UTF-8 (--formula)
  std::string formulaFile;          // --formula-file
  std::string formulaName;          // UTF-8 (--name)
  int type = 0;
  std::vector<std::pair<std::string, double>> params;
  std::string dbPath;
  std::string creator = "formula";  // formula | kline | callback
  int decimals = 3;
  long last = -1;                   // print only the last N bars
  bool trace = false;
  std::string format = "csv";       // csv | json
  std::string dataDir;              // --data-dir: bar files per security and period
  int barsPeriod = -1;              // --bars-period: the period of --bars (-1: from the bars)
  bool periodGiven = false;         // --period given: the bars are grouped into it
  std::string drawingsFile;         // the drawing outputs go here instead of after the CSV
};

struct CheckOptions {
  std::string text;  // UTF-8
  int type = 0;
  std::string name;  // UTF-8, optional
  std::vector<std::string> params;
};

// Both return false with a message for a bad command line.
bool ParseRunOptions(int argc, char** argv, RunOptions& out, std::string& error);
bool ParseCheckOptions(int argc, char** argv, CheckOptions& out, std::string& error);

// "day", "week", "min5" ... or a period code 0-16; -1 when unknown.
int ParsePeriod(const std::string& word);

}  // namespace lumo_host
