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

// Runs both calls, whose arguments and results the evaluator has prepared: each call's kernel
// over its payloads (series X, series N) into its out series, in one pass. A call whose
// payloads are not two series runs its own handler instead, the first before the second.
void RunFusedEmaPair(CMyParserBase& parser, int bar, CFunction* first, std::vector<void*>& firstPayloads,
                     void* firstOut, CFunction* second, std::vector<void*>& secondPayloads, void* secondOut);
