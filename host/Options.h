// Command-line options of lumo run and lumo check.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace CLI {
class App;
}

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
  std::vector<std::pair<std::string, double>> params;  // in the order given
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
  std::string text;         // UTF-8 (the TEXT argument)
  std::string formulaFile;  // --formula-file FILE|- instead of TEXT
  int type = 0;
  std::string name;    // UTF-8, optional
  std::string dbPath;  // --db: the store that referenced formulas come from
  std::vector<std::string> params;
};

// The text given to an option before it is checked and converted.
struct RunWords {
  std::string period, barsPeriod;
  std::vector<std::string> params;
};

// Declares the options of "run" and "check" on their subcommands. The values land in `out`
// (and `words`); FinishRunOptions and FinishCheckOptions then check what no single option can.
void DeclareRunOptions(CLI::App& run, RunOptions& out, RunWords& words);
void DeclareCheckOptions(CLI::App& check, CheckOptions& out);
bool FinishRunOptions(const CLI::App& run, const RunWords& words, RunOptions& out, std::string& error);
bool FinishCheckOptions(const CLI::App& check, CheckOptions& out, std::string& error);

// "day", "week", "min5" ... or a period code 0-16; -1 when unknown.
int ParsePeriod(const std::string& word);
// The word of a period code as --period takes it ("min5", "day"), or "code N" for a code
// without a word.
std::string PeriodName(int period);

extern const char kRunUsage[];
extern const char kRunFileHelp[];
extern const char kCheckUsage[];

}  // namespace lumo_host
