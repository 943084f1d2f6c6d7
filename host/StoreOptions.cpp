/*
 * Turns the command line of the store commands into one checked StoreOptions. A single table
 * supplies the subcommand names, the usage texts and the argument counts. DeclareStoreOptions runs
 * before the parse and binds the fields of the options and words objects, so both must outlive the
 * parse and then go to FinishStoreOptions. That second step finds the chosen command, converts the
 * --param words and makes the checks that span several options.
 */
#include "StoreOptions.h"

#include <CLI/CLI.hpp>

#include "OptionValues.h"

namespace lumo_host {

namespace {

struct Verb {
  const char* word;
  const char* usage;
  unsigned positional;  // how many arguments it takes besides its options
  bool named;           // the first argument is the formula's name
};

// A word here becomes a subcommand and is looked up again after the parse. A new row also needs a
// branch in StoreCommand, and its own options in DeclareStoreOptions where the conditions there do
// not fit it.
const Verb kVerbs[] = {
    {"init", "  lumo store init FILE\n", 1, false},
    {"list", "  lumo store list [--type N]\n", 0, false},
    {"show", "  lumo store show NAME [--type N] [--password PW]\n", 1, true},
    {"save",
     "  lumo store save --name NAME --type N (--formula TEXT | --formula-file F)\n"
     "                  [--param NAME=MIN,MAX,DEFAULT]... [--password PW] [--description TEXT] [--replace]\n",
     0, false},
    {"delete", "  lumo store delete NAME [--type N] [--password PW]\n", 1, true},
    {"import", "  lumo store import FILE.fml [--replace] [--password PW]\n", 1, false},
    {"export", "  lumo store export NAME FILE.fml [--type N] [--password PW] [--replace]\n", 2, true},
};

const char kStoreNote[] =
    "    every store command takes --db FILE; without it the library's default store is used:\n"
    "    config/KivPrm.dat in the folder of the lumo program. Types: 0 indicator, 1 screening\n"
    "    condition, 2 trading system, 3 coloured K-line. A protected formula is shown, exported,\n"
    "    replaced or deleted only with its --password.\n";

std::string AllUsage() {
  std::string text;
  for (const Verb& v : kVerbs) text += v.usage;
  return text + kStoreNote;
}

// NAME=MIN,MAX,DEFAULT
bool ParseParam(const std::string& text, StoreParam& p) {
  // The first '=' ends the name, so a name can't contain one, and text starting with '=' is
  // refused. p may be partly filled when the result is false.
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  p.name = text.substr(0, eq);
  if (p.name.find_first_of(",;") != std::string::npos) return false;
  const std::string rest = text.substr(eq + 1);
  // A missing first comma carries npos into c2, so one test catches zero or one comma; the search
  // after c2 refuses a third.
  const size_t c1 = rest.find(','), c2 = c1 == std::string::npos ? c1 : rest.find(',', c1 + 1);
  if (c2 == std::string::npos || rest.find(',', c2 + 1) != std::string::npos) return false;
  // For "N=5,60,20" rest is "5,60,20" with c1 = 1 and c2 = 4: min 5, max 60 (two characters from
  // index 2), default 20, which lies within them.
  return ParseFiniteNumber(rest.substr(0, c1), p.min) &&
         ParseFiniteNumber(rest.substr(c1 + 1, c2 - c1 - 1), p.max) &&
         ParseFiniteNumber(rest.substr(c2 + 1), p.def) && p.min <= p.def && p.def <= p.max;
}

}  // namespace

std::string StoreVerbUsage(const std::string& verb) {
  for (const Verb& v : kVerbs) {
    if (verb == v.word) return std::string(v.usage) + kStoreNote;
  }
  return AllUsage();
}

void DeclareStoreOptions(CLI::App& store, StoreOptions& o, StoreWords& w) {
  for (const Verb& v : kVerbs) {
    CLI::App* sub = store.add_subcommand(v.word);
    const std::string verb = v.word;
    sub->add_option("--db", o.dbPath);
    // The vector accepts any number of words, which leaves a wrong count to be reported with the
    // message of FinishStoreOptions.
    sub->add_option("ARGS", o.positional);  // counted in FinishStoreOptions
    // An imported formula brings its own type, and init writes no formula, so neither takes
    // --type.
    if (verb != "init" && verb != "import") {
      sub->add_option("--type", o.type)->check(WholeNumber(0, 3, "a formula type 0-3"));
    }
    if (verb != "init" && verb != "list") {
      sub->add_option("--password", o.password);
    }
    if (verb == "save" || verb == "import" || verb == "export") sub->add_flag("--replace", o.replace);
    if (verb == "save") {
      sub->add_option("--name", o.name);
      sub->add_option("--formula", o.formulaText);
      sub->add_option("--formula-file", o.formulaFile);
      sub->add_option("--description", o.description);
      // One word per --param: without this the vector option would also swallow the words after
      // it. Repeating the option appends.
      sub->add_option("--param", w.params)->allow_extra_args(false);
    }
  }
}

bool FinishStoreOptions(const CLI::App& store, const StoreWords& w, StoreOptions& o, std::string& error) {
  const std::vector<CLI::App*> chosen = store.get_subcommands();
  if (chosen.empty()) {
    error = "store needs a command: init, list, show, save, delete, import or export";
    return false;
  }
  const CLI::App& sub = *chosen.front();
  o.verb = sub.get_name();
  const Verb* verb = nullptr;
  // The subcommands were declared from this same table, so the name is found and the pointer can
  // be used below.
  for (const Verb& v : kVerbs) {
    if (o.verb == v.word) verb = &v;
  }
  // CLI11's count() throws for an option the subcommand never declared, so the lookup must come
  // first. The flag tells "--type 0" from no --type, as o.type is 0 in both cases.
  o.typeGiven = sub.get_option_no_throw("--type") != nullptr && sub.count("--type") > 0;
  o.hasPassword = sub.get_option_no_throw("--password") != nullptr && sub.count("--password") > 0;
  for (const std::string& text : w.params) {
    StoreParam p;
    if (!ParseParam(text, p)) {
      error = "--param needs NAME=MIN,MAX,DEFAULT with MIN <= DEFAULT <= MAX, not '" + text + "'";
      return false;
    }
    o.params.push_back(p);
  }
  // StoreCommand's functions index positional without checking its size, so this count must hold
  // before they run.
  if (o.positional.size() != verb->positional) {
    error = "store " + o.verb + " takes " + std::to_string(verb->positional) + " argument" +
            (verb->positional == 1 ? "" : "s") + " besides its options";
    return false;
  }
  // For export the name is copied from the first argument, and the file stays at positional[1].
  if (verb->named) o.name = o.positional[0];
  if (o.verb == "save") {
    if (o.name.empty()) {
      error = "store save needs --name NAME";
      return false;
    }
    if (!o.typeGiven) {
      error = "store save needs --type N";
      return false;
    }
    // Counting the options rather than testing their text refuses both "neither" and "both".
    if (sub.count("--formula") + sub.count("--formula-file") != 1) {
      error = "store save needs exactly one of --formula TEXT, --formula-file F";
      return false;
    }
  }
  return true;
}

}  // namespace lumo_host
