/*
 * Turns the command lines of the two subcommands into filled option structs and holds their usage
 * texts. The declare functions bind options to fields through CLI11 and attach the checks that
 * concern one value; after CLI11 has parsed, the matching finish function has to run, because it
 * enforces the rules that span several options. Periods and run parameters first land as raw text
 * in RunWords and reach RunOptions only through FinishRunOptions.
 */
#include "Options.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "OptionValues.h"
#include "PeriodWords.h"

namespace lumo_host {

const char kRunUsage[] =
    "  lumo run --bars FILE.csv [--bars-period P] [--index FILE.csv] [--capital FILE.csv]\n"
    "           [--finance FILE.csv] [--data-dir DIR (then --bars may be left out)]\n"
    "           [--snapshot FILE.txt] [--blocks FILE.csv] [--underlying FILE.csv]\n"
    "           [--period day] [--code 600000 --market 1] [--security-type N] [--stock-name TEXT]\n"
    "           (--formula TEXT | --formula-file FILE|- | --name NAME [--type N] [--db STORE])\n"
    "           [--param NAME=VALUE]... [--decimals 3] [--last N]\n"
    "           [--creator formula|kline|callback] [--trace] [--format csv|json]\n"
    "           [--drawings FILE]\n";

const char kCheckUsage[] =
    "  lumo check (TEXT | --formula-file FILE|-) [--type N] [--name NAME] [--param NAME]...\n"
    "             [--db STORE]\n";

const char kRunFileHelp[] =
    "\ninput files (UTF-8 or ASCII; fields separated by ',', tab or ';'; fields may be quoted;\n"
    "empty lines and lines starting with # are skipped):\n"
    "  --bars, --index  date,time,open,high,low,close,volume[,amount,advance,decline], one bar per\n"
    "                   line in ascending time order; with a header line the columns are found by\n"
    "                   name (date or datetime, time, open, high, low, close, volume or vol, amount,\n"
    "                   advance, decline; time, amount, advance, decline may be missing). Dates\n"
    "                   yyyymmdd, yyyy-mm-dd or yyyy/mm/dd; times hhmmss, hhmm or hh:mm[:ss]; a date\n"
    "                   may carry its time: 2024-03-01 09:31:00 or 2024-03-01T09:31\n"
    "  --capital        date,value1,floatShares: float shares from each date on\n"
    "  --finance        up to 38 numbers on one line: the finance block (missing ones are 0)\n"
    "  --blocks         market,code,kind,block[,lead]: one block of a security per line, kind\n"
    "                   industry, concept or region, lead the block's lead security (may be empty)\n"
    "  --underlying     prefix,code,market: a financial future whose name starts with prefix (two\n"
    "                   bytes in GBK) follows the underlying code on market 1 (sh) or 0 (sz)\n"
    "output: --format csv (date,time, one column per output line; an empty cell is a bar without a\n"
    "value; inf, -inf and nan for values that are not finite) or --format json (one object per\n"
    "output: name, style, color, thickness, draw type, values with null for a bar without a value\n"
    "and for values that are not finite); the drawing outputs follow the CSV as a section\n"
    "\"# drawing outputs\" (draw type, fixed values, texts, the bars that carry a value), or go to\n"
    "--drawings FILE (never one of the run's input files)\n";

namespace {

// Only tests the word: the code found is dropped and FinishRunOptions parses the text again. The
// option's name is captured by value because the validator outlives this call and the message
// names the option.
CLI::Validator PeriodWord(const std::string& option) {
  return CLI::Validator(
      [option](std::string& text) -> std::string {
        if (ParsePeriod(text) >= 0) return std::string();
        return "unknown period '" + text + "' for " + option +
               " (tick, min1 ... min120, day, week, month, season, halfyear, year or a code 0-16)";
      },
      "PERIOD");
}

}  // namespace

// Words are tried first, then a plain code of one or two digits: 05 gives 5, 17 is above 16 and
// gives -1, and 007 is refused for its length. That length limit also keeps atoi far from
// overflow.
int ParsePeriod(const std::string& word) {
  for (int i = 0; i < kPeriodWordCount; ++i) {
    // Codes without a word yield null and are passed over, since comparing a string with a null
    // pointer is undefined.
    if (PeriodWord(i) != nullptr && word == PeriodWord(i)) return i;
  }
  if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos || word.size() > 2) return -1;
  const int v = std::atoi(word.c_str());
  return v <= 16 ? v : -1;
}

// The fallback form "code N" is for display: ParsePeriod does not read it back, so only words
// survive the round trip through both functions.
std::string PeriodName(int period) {
  if (const char* word = PeriodWord(period)) return word;
  return "code " + std::to_string(period);
}

// CLI11 keeps references to the fields, so o and w must stay alive and in place until parsing is
// done. An option that is not given leaves its field at the default from RunOptions. The periods
// and parameters go to w because they still need conversion.
void DeclareRunOptions(CLI::App& run, RunOptions& o, RunWords& w) {
  run.add_option("--bars", o.barsFile);
  run.add_option("--data-dir", o.dataDir);
  run.add_option("--index", o.indexFile);
  run.add_option("--capital", o.capitalFile);
  run.add_option("--finance", o.financeFile);
  run.add_option("--blocks", o.blocksFile);
  run.add_option("--underlying", o.underlyingFile);
  run.add_option("--snapshot", o.snapshotFile);
  run.add_option("--code", o.code);
  run.add_option("--stock-name", o.stockName);
  run.add_option("--db", o.dbPath);
  run.add_option("--drawings", o.drawingsFile);
  run.add_option("--formula", o.formulaText);
  run.add_option("--formula-file", o.formulaFile);
  run.add_option("--name", o.formulaName);
  run.add_option("--period", w.period)->check(PeriodWord("--period"));
  run.add_option("--bars-period", w.barsPeriod)->check(PeriodWord("--bars-period"));
  run.add_option("--market", o.market)->check(WholeNumber(0, INT_MAX, "a market number 0 or more"));
  run.add_option("--security-type", o.securityType)->check(WholeNumber(0, 255, "a number 0-255"));
  run.add_option("--type", o.type)->check(WholeNumber(0, 3, "a formula type 0-3"));
  run.add_option("--decimals", o.decimals)->check(WholeNumber(0, 17, "a number 0-17"));
  // The default of -1 lies outside the accepted range, so a negative count can only mean that the
  // option was not given.
  run.add_option("--last", o.last)->check(WholeNumber(0, LONG_MAX, "a number of bars 0 or more"));
  run.add_option("--format", o.format)->check(OneOf({"csv", "json"}, "csv or json"));
  run.add_option("--creator", o.creator)->check(OneOf({"formula", "kline", "callback"}, "formula, kline or callback"));
  // A vector option would otherwise go on taking the arguments that follow it; this way one
  // --param takes one value and the option is repeated for more.
  run.add_option("--param", w.params)->allow_extra_args(false);
  run.add_flag("--trace", o.trace);
}

// Expects a parsed command line. It asks for the count of an option rather than looking at its
// field, because a default and a given value can be equal. On failure o may already be partly
// filled.
bool FinishRunOptions(const CLI::App& run, const RunWords& w, RunOptions& o, std::string& error) {
  if (run.count("--period") > 0) {
    o.periodGiven = true;
    o.period = ParsePeriod(w.period);
  }
  if (run.count("--bars-period") > 0) o.barsPeriod = ParsePeriod(w.barsPeriod);
  for (const std::string& text : w.params) {
    // The first '=' splits name from value, so N=5 gives N and 5, while =5 and N= are refused. In
    // N=1=2 the value is 1=2, which ParseFiniteNumber then rejects.
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == text.size()) {
      error = "--param needs NAME=VALUE, not '" + text + "'";
      return false;
    }
    double value;
    const std::string number = text.substr(eq + 1);
    if (!ParseFiniteNumber(number, value)) {
      error = "--param " + text + ": '" + number + "' is not a finite number (--param needs NAME=VALUE)";
      return false;
    }
    // Names are not compared, so a repeated name adds a second entry after the first.
    o.params.emplace_back(text.substr(0, eq), value);
  }
  // Either source is enough, and giving both is accepted.
  if (o.barsFile.empty() && o.dataDir.empty()) {
    error = "--bars FILE.csv (or --data-dir DIR) is required";
    return false;
  }
  // The counts are added up: no source gives 0, and --formula together with --name gives 2; both
  // are refused.
  const size_t sources = run.count("--formula") + run.count("--formula-file") + run.count("--name");
  if (sources != 1) {
    error = "give exactly one of --formula TEXT, --formula-file FILE, --name NAME";
    return false;
  }
  return true;
}

void DeclareCheckOptions(CLI::App& check, CheckOptions& o) {
  // The name has no leading dashes, which makes it a positional argument in CLI11.
  check.add_option("TEXT", o.text);
  check.add_option("--formula-file", o.formulaFile);
  check.add_option("--type", o.type)->check(WholeNumber(0, 3, "a formula type 0-3"));
  check.add_option("--name", o.name);
  check.add_option("--db", o.dbPath);
  // Unlike for a run, these entries are kept as typed and no '=' or number is looked for.
  check.add_option("--param", o.params)->allow_extra_args(false);
}

bool FinishCheckOptions(const CLI::App& check, CheckOptions& o, std::string& error) {
  (void)o;
  // Text and file exclude each other: neither gives 0, both give 2, and only a sum of 1 passes.
  const size_t sources = check.count("TEXT") + check.count("--formula-file");
  if (sources != 1) {
    error = "check needs the formula TEXT or --formula-file FILE (one of them)";
    return false;
  }
  return true;
}

}  // namespace lumo_host
