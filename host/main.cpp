// lumo: a command-line stand-in for the charting terminal. It links only libLumoCore.so and
// speaks to it only through LumoCore.h, converting between the user's UTF-8 and the library's
// GBK at its edge.
#include <cstdio>
#include <cstring>
#include <string>

#include "Commands.h"
#include "LumoCore.h"
#include "Options.h"
#include "StoreOptions.h"

namespace {

const char kUsage[] =
    "usage:\n"
    "  lumo run --bars FILE.csv [--bars-period P] [--index FILE.csv] [--capital FILE.csv]\n"
    "           [--finance FILE.csv] [--data-dir DIR (then --bars may be left out)]\n"
    "           [--snapshot FILE.txt] [--blocks FILE.csv] [--underlying FILE.csv]\n"
    "           [--period day] [--code 600000 --market 1] [--security-type N] [--stock-name TEXT]\n"
    "           (--formula TEXT | --formula-file FILE|- | --name NAME [--type N] [--db STORE])\n"
    "           [--param NAME=VALUE]... [--decimals 3] [--last N]\n"
    "           [--creator formula|kline|callback] [--trace] [--format csv|json]\n"
    "           [--drawings FILE]\n"
    "  lumo check TEXT [--type N] [--name NAME] [--param NAME]...\n"
    "%s"
    "  lumo functions [NAME]       the built-ins: argument counts, category, result, drawing type\n"
    "  lumo version | lumo --version [--db STORE]\n"
    "  lumo help\n";

void PrintUsage(FILE* to) { std::fprintf(to, kUsage, lumo_host::kStoreUsage); }

const char kFileHelp[] =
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
    "value) or --format json (one object per output: name, style, color, thickness, draw type,\n"
    "values with null for a bar without a value); the drawing outputs follow the CSV as a section\n"
    "\"# drawing outputs\" (draw type, fixed values, texts, the bars that carry a value), or go to\n"
    "--drawings FILE\n";

bool AsksForHelp(const char* arg) {
  return std::strcmp(arg, "help") == 0 || std::strcmp(arg, "--help") == 0 ||
         std::strcmp(arg, "-h") == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // "lumo help", "lumo --help", "lumo run --help": the usage on standard output, status 0.
  if ((argc >= 2 && AsksForHelp(argv[1])) ||
      (argc >= 3 && (std::strcmp(argv[1], "run") == 0 || std::strcmp(argv[1], "check") == 0) &&
       std::strcmp(argv[2], "help") != 0 && AsksForHelp(argv[2]))) {
    PrintUsage(stdout);
    if (argc >= 3 && std::strcmp(argv[1], "run") == 0) std::fputs(kFileHelp, stdout);
    return 0;
  }
  if (argc >= 2 && (std::strcmp(argv[1], "version") == 0 || std::strcmp(argv[1], "--version") == 0)) {
    return lumo_host::VersionCommand(argc - 2, argv + 2);
  }
  std::string error;
  if (argc >= 2 && std::strcmp(argv[1], "run") == 0) {
    lumo_host::RunOptions options;
    if (!lumo_host::ParseRunOptions(argc - 2, argv + 2, options, error)) {
      std::fprintf(stderr, "lumo run: %s\n", error.c_str());
      PrintUsage(stderr);
      return 2;
    }
    return lumo_host::RunCommand(options);
  }
  if (argc >= 2 && std::strcmp(argv[1], "check") == 0) {
    lumo_host::CheckOptions options;
    if (!lumo_host::ParseCheckOptions(argc - 2, argv + 2, options, error)) {
      std::fprintf(stderr, "lumo check: %s\n", error.c_str());
      PrintUsage(stderr);
      return 2;
    }
    return lumo_host::CheckCommand(options);
  }
  if (argc >= 2 && std::strcmp(argv[1], "functions") == 0) {
    return lumo_host::FunctionsCommand(argc - 2, argv + 2);
  }
  if (argc >= 2 && std::strcmp(argv[1], "store") == 0) {
    if (argc >= 3 && AsksForHelp(argv[2])) {
      std::fputs(lumo_host::kStoreUsage, stdout);
      return 0;
    }
    lumo_host::StoreOptions options;
    if (!lumo_host::ParseStoreOptions(argc - 2, argv + 2, options, error)) {
      std::fprintf(stderr, "lumo store: %s\nusage:\n%s", error.c_str(), lumo_host::kStoreUsage);
      return 2;
    }
    return lumo_host::StoreCommand(options);
  }
  PrintUsage(stderr);
  return 2;
}
