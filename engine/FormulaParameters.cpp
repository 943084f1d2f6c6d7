/*
 * Turns a stored formula's parameter records into named constants of a data context, choosing each
 * value by the engine's period.
 */
#include "engine/FormulaParameters.h"

#include <cstring>
#include <string>

double ParameterValueForPeriod(const FORMULA_PARA& para, int period) {
  if (period >= 0 && period < 20) return para.value[period];
  return para.def;
}

void EnterFormulaParameters(CMyParserBase& ctx, const FORMULA* formula, int period) {
  if (formula == nullptr) return;
  const FORMULA_PARA* params = formula->para;
  const int count = formula->paracount;
  if (params == nullptr || count <= 0) return;
  for (int i = 0; i < count; ++i) {
    const FORMULA_PARA& p = params[i];
    // The name array may be filled to its last byte without a terminator, so strnlen bounds the
    // read.
    const std::string name(p.name, strnlen(p.name, sizeof(p.name)));
    ctx.AddConst(name.c_str(), ParameterValueForPeriod(p, period));
  }
}
