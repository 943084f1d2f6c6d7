// lumo check: compiles a formula with TestFormula, as the terminal's formula editor does.
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "CompileErrorReport.h"
#include "LumoCore.h"
#include "StorePath.h"
#include "TextEdge.h"

namespace lumo_host {

int CheckCommand(const CheckOptions& o) {
  std::string source, error;
  if (!ReadFormulaSource(o.formulaFile, o.text, source, error)) {
    std::fprintf(stderr, "lumo check: %s\n", error.c_str());
    return 2;
  }
  // The store that formulas referenced by this one (MACD.DIF, ...) are looked up in.
  if (!o.dbPath.empty() && !UseStorePath(o.dbPath)) {
    std::fprintf(stderr, "lumo check: the store path '%s' is not usable\n", o.dbPath.c_str());
    return 2;
  }
  FORMULA_Init();
  const std::string name = Utf8ToGbk(o.name);
  std::vector<std::string> params;
  for (const std::string& p : o.params) params.push_back(Utf8ToGbk(p));
  std::vector<const char*> paramNames;
  for (const std::string& p : params) paramNames.push_back(p.c_str());
  char err[1024] = "";
  const bool ok = TestFormula(o.type, o.name.empty() ? nullptr : name.c_str(), source.c_str(), 0,
                              paramNames.empty() ? nullptr : paramNames.data(),
                              static_cast<int>(paramNames.size()), err, sizeof err);
  FORMULA_Uninit();
  if (!ok) {
    err[sizeof err - 1] = '\0';
    std::fprintf(stderr, "%s\n", CompileErrorReport(err, source).c_str());
    return 1;
  }
  std::puts("OK");
  return 0;
}

}  // namespace lumo_host
