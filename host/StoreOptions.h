// Command-line options of lumo store.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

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
  std::vector<StoreParam> params;       // every --param in the order given, duplicates included
  bool hasPassword = false;
  std::string password;     // UTF-8
  std::string description;  // UTF-8
  bool replace = false;
};

// The words of the store options before they are checked and converted.
struct StoreWords {
  std::vector<std::string> params;
};

// Declares "store" and its seven commands with their options on `store`.
void DeclareStoreOptions(CLI::App& store, StoreOptions& out, StoreWords& words);
// After the parse: the chosen command, its arguments and the checks across options.
// False with a message for a bad command line.
bool FinishStoreOptions(const CLI::App& store, const StoreWords& words, StoreOptions& out, std::string& error);

int StoreCommand(const StoreOptions& options);

// The usage of one store command ("list", ...), or of every one for another word.
std::string StoreVerbUsage(const std::string& verb);

}  // namespace lumo_host
