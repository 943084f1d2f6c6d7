#include "Options.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace lumo_host {
namespace {

bool ParseInt(const std::string& s, long lo, long hi, long& v) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  v = std::strtol(s.c_str(), &end, 10);
  return *end == '\0' && errno == 0 && v >= lo && v <= hi;
}

// Walks "--key value" pairs; positional arguments go to `positional`.
class ArgWalker {
 public:
  ArgWalker(int argc, char** argv) : argc_(argc), argv_(argv) {}
  bool Next(std::string& arg) {
    if (i_ >= argc_) return false;
    arg = argv_[i_++];
    return true;
  }
  bool Value(const std::string& key, std::string& value, std::string& error) {
    if (i_ >= argc_) {
      error = key + " needs a value";
      return false;
    }
    value = argv_[i_++];
    return true;
  }

 private:
  int argc_;
  char** argv_;
  int i_ = 0;
};

}  // namespace

int ParsePeriod(const std::string& word) {
  static const char* kWords[] = {"tick",  "min1", "min3",  "min5",   "min15",    "min30",
                                 "min60", "min120", nullptr, "day",  "week",     "month",
                                 "season", "halfyear", "year"};
  for (int i = 0; i < static_cast<int>(sizeof kWords / sizeof kWords[0]); ++i) {
    if (kWords[i] != nullptr && word == kWords[i]) return i;
  }
  long v;
  if (ParseInt(word, 0, 16, v)) return static_cast<int>(v);
  return -1;
}

bool ParseRunOptions(int argc, char** argv, RunOptions& o, std::string& error) {
  ArgWalker w(argc, argv);
  std::string a, v;
  int sources = 0;
  while (w.Next(a)) {
    long n;
    if (a == "--trace") {
      o.trace = true;
      continue;
    }
    if (a.rfind("--", 0) != 0) {
      error = "unexpected argument '" + a + "'";
      return false;
    }
    if (!w.Value(a, v, error)) return false;
    if (a == "--bars") o.barsFile = v;
    else if (a == "--data-dir") o.dataDir = v;
    else if (a == "--index") o.indexFile = v;
    else if (a == "--capital") o.capitalFile = v;
    else if (a == "--finance") o.financeFile = v;
    else if (a == "--blocks") o.blocksFile = v;
    else if (a == "--underlying") o.underlyingFile = v;
    else if (a == "--snapshot") o.snapshotFile = v;
    else if (a == "--code") o.code = v;
    else if (a == "--stock-name") o.stockName = v;
    else if (a == "--db") o.dbPath = v;
    else if (a == "--drawings") o.drawingsFile = v;
    else if (a == "--formula") { o.formulaText = v; ++sources; }
    else if (a == "--formula-file") { o.formulaFile = v; ++sources; }
    else if (a == "--name") { o.formulaName = v; ++sources; }
    else if (a == "--period") {
      o.periodGiven = true;
      o.period = ParsePeriod(v);
      if (o.period < 0) {
        error = "unknown period '" + v + "' (tick, min1 ... min120, day, week, month, season, "
                "halfyear, year or a code 0-16)";
        return false;
      }
    } else if (a == "--bars-period") {
      o.barsPeriod = ParsePeriod(v);
      if (o.barsPeriod < 0) {
        error = "unknown period '" + v + "' for --bars-period";
        return false;
      }
    } else if (a == "--market") {
      if (!ParseInt(v, 0, INT_MAX, n)) { error = "--market needs a number"; return false; }
      o.market = static_cast<int>(n);
    } else if (a == "--security-type") {
      if (!ParseInt(v, 0, 255, n)) { error = "--security-type needs a number 0-255"; return false; }
      o.securityType = static_cast<int>(n);
    } else if (a == "--type") {
      if (!ParseInt(v, 0, 3, n)) { error = "--type needs a formula type 0-3"; return false; }
      o.type = static_cast<int>(n);
    } else if (a == "--decimals") {
      if (!ParseInt(v, 0, 17, n)) { error = "--decimals needs a number 0-17"; return false; }
      o.decimals = static_cast<int>(n);
    } else if (a == "--last") {
      if (!ParseInt(v, 0, LONG_MAX, n)) { error = "--last needs a number"; return false; }
      o.last = n;
    } else if (a == "--format") {
      if (v != "csv" && v != "json") {
        error = "--format is csv or json";
        return false;
      }
      o.format = v;
    } else if (a == "--creator") {
      if (v != "formula" && v != "kline" && v != "callback") {
        error = "--creator is formula, kline or callback";
        return false;
      }
      o.creator = v;
    } else if (a == "--param") {
      const size_t eq = v.find('=');
      char* end = nullptr;
      const double value = eq == std::string::npos ? 0 : std::strtod(v.c_str() + eq + 1, &end);
      if (eq == std::string::npos || eq == 0 || end == nullptr || *end != '\0' || eq + 1 == v.size() ||
          !std::isfinite(value)) {
        error = "--param needs NAME=VALUE";
        return false;
      }
      o.params.emplace_back(v.substr(0, eq), value);
    } else {
      error = "unknown option '" + a + "'";
      return false;
    }
  }
  if (o.barsFile.empty() && o.dataDir.empty()) {
    error = "--bars FILE.csv (or --data-dir DIR) is required";
    return false;
  }
  if (sources != 1) {
    error = "give exactly one of --formula TEXT, --formula-file FILE, --name NAME";
    return false;
  }
  return true;
}

bool ParseCheckOptions(int argc, char** argv, CheckOptions& o, std::string& error) {
  ArgWalker w(argc, argv);
  std::string a, v;
  bool haveText = false;
  while (w.Next(a)) {
    if (a == "--type") {
      long n;
      if (!w.Value(a, v, error)) return false;
      if (!ParseInt(v, INT_MIN, INT_MAX, n)) { error = "--type needs a number"; return false; }
      o.type = static_cast<int>(n);
    } else if (a == "--name") {
      if (!w.Value(a, o.name, error)) return false;
    } else if (a == "--param") {
      if (!w.Value(a, v, error)) return false;
      o.params.push_back(v);
    } else if (!haveText && a.rfind("--", 0) != 0) {
      o.text = a;
      haveText = true;
    } else {
      error = "unexpected argument '" + a + "'";
      return false;
    }
  }
  if (!haveText) {
    error = "check needs the formula TEXT";
    return false;
  }
  return true;
}

}  // namespace lumo_host
