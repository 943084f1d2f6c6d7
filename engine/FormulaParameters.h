// Entering a stored formula's parameters as constants of a data context.
#pragma once

#include "Formula.h"
#include "ParserBase.h"

// The value of a parameter for a period: value[period] for periods 0 to 19, the default value
// for any other period.
double ParameterValueForPeriod(const FORMULA_PARA& para, int period);

// AddConst(name, value for period) for every parameter in order. A null formula, a null
// parameter array or a negative count enters nothing.
void EnterFormulaParameters(CMyParserBase& ctx, const FORMULA* formula, int period);
