#include "StoreOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace lumo_host {

const char kStoreUsage[] =
    "  lumo store init FILE\n"
    "  lumo store list [--type N]\n"
    "  lumo store show NAME [--type N] [--password PW]\n"
    "  lumo store save --name NAME --type N (--formula TEXT | --formula-file F)\n"
    "                  [--param NAME=MIN,MAX,DEFAULT]... [--password PW] [--description TEXT] [--replace]\n"
    "  lumo store delete NAME [--type N] [--password PW]\n"
    "  lumo store import FILE.fml [--replace] [--password PW]\n"
    "  lumo store export NAME FILE.fml [--type N] [--password PW]\n"
    "    every store command takes --db FILE; without it the library's default store is used:\n"
    "    config/KivPrm.dat in the folder of the lumo program. Types: 0 indicator, 1 screening\n"
    "    condition, 2 trading system, 3 coloured K-line. A protected formula is shown, exported,\n"
    "    replaced or deleted only with its --password.\n";

namespace {

bool ParseNumber(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  v = std::strtod(s.c_str(), &end);
  return *end == '\0' && errno == 0 && std::isfinite(v);
}

// NAME=MIN,MAX,DEFAULT
bool ParseParam(const std::string& text, StoreParam& p) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  p.name = text.substr(0, eq);
  if (p.name.find_first_of(",;") != std::string::npos) return false;
  const std::string rest = text.substr(eq + 1);
  const size_t c1 = rest.find(','), c2 = c1 == std::string::npos ? c1 : rest.find(',', c1 + 1);
  if (c2 == std::string::npos || rest.find(',', c2 + 1) != std::string::npos) return false;
  return ParseNumber(rest.substr(0, c1), p.min) && ParseNumber(rest.substr(c1 + 1, c2 - c1 - 1), p.max) &&
         ParseNumber(rest.substr(c2 + 1), p.def) && p.min <= p.def && p.def <= p.max;
}

struct Verb {
  const char* word;
  size_t positional;  // how many positional arguments it takes
  bool named;         // the first positional argument is the formula's name
};

const Verb kVerbs[] = {{"init", 1, false},   {"list", 0, false},   {"show", 1, true},
                       {"save", 0, false},   {"delete", 1, true},  {"import", 1, false},
                       {"export", 2, true}};

}  // namespace

bool ParseStoreOptions(int argc, char** argv, StoreOptions& o, std::string& error) {
  if (argc < 1) {
    error = "store needs a command: init, list, show, save, delete, import or export";
    return false;
  }
  o.verb = argv[0];
  const Verb* verb = nullptr;
  for (const Verb& v : kVerbs) {
    if (o.verb == v.word) verb = &v;
  }
  if (verb == nullptr) {
    error = "unknown store command '" + o.verb + "'";
    return false;
  }
  int sources = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--replace") {
      o.replace = true;
      continue;
    }
    if (a.rfind("--", 0) != 0) {
      o.positional.push_back(a);
      continue;
    }
    if (i + 1 >= argc) {
      error = a + " needs a value";
      return false;
    }
    const std::string v = argv[++i];
    if (a == "--db") o.dbPath = v;
    else if (a == "--name") o.name = v;
    else if (a == "--formula") { o.formulaText = v; ++sources; }
    else if (a == "--formula-file") { o.formulaFile = v; ++sources; }
    else if (a == "--password") { o.password = v; o.hasPassword = true; }
    else if (a == "--description") o.description = v;
    else if (a == "--type") {
      char* end = nullptr;
      errno = 0;
      const long n = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0' || errno != 0 || n < 0 || n > 3) {
        error = "--type needs a formula type 0-3";
        return false;
      }
      o.type = static_cast<int>(n);
      o.typeGiven = true;
    } else if (a == "--param") {
      StoreParam p;
      if (!ParseParam(v, p)) {
        error = "--param needs NAME=MIN,MAX,DEFAULT with MIN <= DEFAULT <= MAX";
        return false;
      }
      o.params.push_back(p);
    } else {
      error = "unknown option '" + a + "'";
      return false;
    }
  }
  if (o.positional.size() != verb->positional) {
    error = "store " + o.verb + " takes " + std::to_string(verb->positional) + " argument" +
            (verb->positional == 1 ? "" : "s") + " besides its options";
    return false;
  }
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
    if (sources != 1) {
      error = "store save needs exactly one of --formula TEXT, --formula-file F";
      return false;
    }
  } else if (sources != 0) {
    error = "--formula and --formula-file belong to store save";
    return false;
  }
  return true;
}

}  // namespace lumo_host
