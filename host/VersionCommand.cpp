// lumo version: the version of this build and of the formula store the library reads.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Commands.h"
#include "LumoCore.h"
#include "StorePath.h"
#include "TextEdge.h"

namespace lumo_host {

// A non-empty dbOption goes to UseStorePath before the library is started; otherwise, and for an
// empty --db too, the library is asked for its own path. No store at that path is an ordinary
// answer with status 0, while an unusable path gives 2 and a negative version 1.
int VersionCommand(const std::string& dbOption, bool dbGiven) {
  std::string db = dbGiven ? dbOption : std::string();
  std::printf("lumo %s (LumoCore %s)\n", LUMO_BUILD_VERSION, LUMO_BUILD_VERSION);
  if (!db.empty()) {
    if (!UseStorePath(db)) {
      std::fprintf(stderr, "lumo version: the store path '%s' is not usable\n", db.c_str());
      return 2;
    }
  } else {
    std::string gbk;
    // The library answers in GBK; stat and the messages below take UTF-8.
    if (Formula_GetDBPath(&gbk)) db = GbkToUtf8(gbk);
  }
  struct stat st;
  if (db.empty() || stat(db.c_str(), &st) != 0) {
    std::printf("formula store: none at %s\n", db.empty() ? "(unknown path)" : db.c_str());
    return 0;
  }
  FORMULA_Init();
  const int version = FORMULA_GetVersion();
  FORMULA_Uninit();
  if (version < 0) {  // a store failure
    std::printf("formula store: %s cannot be read\n", db.c_str());
    return 1;
  }
  std::printf("formula store: version %d at %s\n", version, db.c_str());
  return 0;
}

}  // namespace lumo_host
