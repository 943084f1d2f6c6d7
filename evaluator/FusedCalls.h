// Calls that the evaluator runs together in one pass instead of one after the other.
//
// DIF:EMA(CLOSE,12)-EMA(CLOSE,26) evaluates two exponential averages side by side. Each is a
// recursion bound by the latency of its division; run in one loop, the two divisions of a bar
// overlap. The pair is fused only where nothing can tell: both calls take a bar field, a
// literal, a constant or a variable as each argument, so evaluating the second call's
// arguments before the first call has run reads and changes nothing the first call touches,
// and each chain does exactly its own operations in its own order.
#pragma once

#include <cstddef>
#include <vector>

class CExpress;
class CFunction;
class CMyParserBase;

// True when args[at] and args[at + 1] are two such calls of EMA (or EXPMA, EXPMEMA).
bool IsFusableEmaPair(const std::vector<CExpress*>& args, size_t at);

// One call of a fused pair, its arguments evaluated into payloads and its result made.
struct FusedEma {
  CFunction* call = nullptr;
  std::vector<void*>* payloads = nullptr;
  bool literalN = false;  // N is a number literal, read as n on every bar
  double n = 0.0;
};

// Once the call's arguments are evaluated: a literal N is read as its one value, and the
// literal's series goes back to the engine at once (the second call's literal can take its
// memory), so the pair holds no more series at a time than the two calls one by one do.
void SettleLiteralCount(CMyParserBase& parser, FusedEma& ema);

// Runs both calls, as their handlers would, in one pass over the bars.
void RunFusedEmaPair(CMyParserBase& parser, const FusedEma& first, const FusedEma& second);
