// The handlers that read nothing of the engine but its bars and their argument series.
#pragma once

#include "FunctionInfo.h"

// True for a handler that reads only the engine's bars (m_vecKLine, m_pKLine, the security's
// identity) and its payloads: the bar fields, the moving averages and the operators. Before
// any other handler runs, the engine completes the market data it builds only when first
// needed (CMyParserBase::CompleteMarketData). A handler missing from this list only costs
// that completion, so the list names only handlers whose code was checked.
bool ReadsOnlyBarsAndArguments(BuiltinHandler handler);

// True for a handler that writes every one of the parser's bars into its output, so that the
// output need not be filled with the null value first: a bar field (OPEN ... DECLINE) while
// the parser holds a bar for every bar of its helper.
bool WritesEveryBar(const CMyParserBase& parser, BuiltinHandler handler);
