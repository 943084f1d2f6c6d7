// lumo: a command-line stand-in for the charting terminal. It links only libLumoCore.so.
#include <cstdio>
#include <cstring>

#include "LumoCore.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "version") == 0) {
    std::printf("LumoCore store version %d\n", FORMULA_GetVersion());
    return 0;
  }
  std::fprintf(stderr, "usage: lumo version\n");
  return 2;
}
