// The handlers that read nothing of the engine but its bars and their argument series.
#pragma once

#include "FunctionInfo.h"

// True for a handler that reads only the engine's bars (m_vecKLine, m_pKLine, the security's
// identity) and its payloads, keeps no pointer to a payload and writes only its output: the
// bar fields, the moving averages, the offsets and window extremes (REF, HHV, LLV and their
// forms), the operators, the bar counts and condition searches (COUNT, BARSLAST ...), and the
// logic and per-bar maths (IF, CROSS, MAX, ABS ...), and the statistics over argument series
// (STD, SLOPE, RELATE ...). Before any other handler runs, the engine completes the market
// data it builds only when first needed (CMyParserBase::CompleteMarketData), and a statement
// with any other handler keeps its temporaries until the engine is destroyed. A handler
// missing from the list only costs that, so it names only handlers whose code was checked.
bool ReadsOnlyBarsAndArguments(BuiltinHandler handler);

// True for a handler that writes every one of the parser's bars into its output, so that the
// output need not be filled with the null value first: an operator, a recursive average (EMA,
// SMA, MEMA, DMA, TMA and EMA's other names), or a bar field (OPEN ... DECLINE) while the
// parser holds a bar for every bar of its helper.
bool WritesEveryBar(const CMyParserBase& parser, BuiltinHandler handler);

// True for the handlers of the security's own bar fields (OPEN ... DECLINE and their short
// names): each copies one field of the bars, reads nothing else and takes no argument.
bool IsBarField(BuiltinHandler handler);
