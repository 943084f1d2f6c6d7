// Command-line options of lumo store.
#pragma once

#include <string>
#include <vector>

namespace lumo_host {

struct StoreParam {
  std::string name;  // UTF-8
  double min = 0, max = 0, def = 0;
};

struct StoreOptions {
  std::string verb;                     // init, list, show, save, delete, import, export
  std::vector<std::string> positional;  // after the verb (FILE, NAME, ...)
  std::string dbPath;                   // --db; empty: the library's default path
  std::string name;                     // UTF-8
  int type = 0;
  bool typeGiven = false;
  std::string formulaText, formulaFile;
  std::vector<StoreParam> params;
  bool hasPassword = false;
  std::string password;     // UTF-8
  std::string description;  // UTF-8
  bool replace = false;
};

// False with a message for a bad command line; argv starts after "store".
bool ParseStoreOptions(int argc, char** argv, StoreOptions& out, std::string& error);

int StoreCommand(const StoreOptions& options);

extern const char kStoreUsage[];

}  // namespace lumo_host
