// lumo: a command-line stand-in for the charting terminal. It links only libLumoCore.so and
// speaks to it only through LumoCore.h, converting between the user's UTF-8 and the library's
// GBK at its edge.
#include <cstdio>
#include <cstring>
#include <string>

#include "Commands.h"
#include "LumoCore.h"
#include "Options.h"

namespace {

const char kUsage[] =
    "usage:\n"
    "  lumo run --bars FILE.csv [--index FILE.csv] [--capital FILE.csv] [--finance FILE.csv]\n"
    "           [--snapshot FILE.txt]\n"
    "           [--period day] [--code 600000 --market 1] [--security-type N] [--stock-name TEXT]\n"
    "           (--formula TEXT | --formula-file FILE|- | --name NAME [--type N] [--db STORE])\n"
    "           [--param NAME=VALUE]... [--decimals 3] [--last N]\n"
    "           [--creator formula|kline|callback] [--trace]\n"
    "  lumo check TEXT [--type N] [--name NAME] [--param NAME]...\n"
    "  lumo version\n"
    "  lumo help\n";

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
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "version") == 0) {
    std::printf("LumoCore store version %d\n", FORMULA_GetVersion());
    return 0;
  }
  std::string error;
  if (argc >= 2 && std::strcmp(argv[1], "run") == 0) {
    lumo_host::RunOptions options;
    if (!lumo_host::ParseRunOptions(argc - 2, argv + 2, options, error)) {
      std::fprintf(stderr, "lumo run: %s\n%s", error.c_str(), kUsage);
      return 2;
    }
    return lumo_host::RunCommand(options);
  }
  if (argc >= 2 && std::strcmp(argv[1], "check") == 0) {
    lumo_host::CheckOptions options;
    if (!lumo_host::ParseCheckOptions(argc - 2, argv + 2, options, error)) {
      std::fprintf(stderr, "lumo check: %s\n%s", error.c_str(), kUsage);
      return 2;
    }
    return lumo_host::CheckCommand(options);
  }
  std::fputs(kUsage, stderr);
  return 2;
}
