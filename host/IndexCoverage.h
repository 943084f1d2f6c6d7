// How many of the security's bars find an index bar of the same time when an engine aligns the
// main index to them, by the rule of the creator that aligns: the bisection with carry-forward
// of the kline and formula creators, or the forward scan of the callback creator (which stops
// at the first bar without one). A bar without its own index bar reads the last index bar
// matched, or the security's own bar, in the index words (INDEXC ...): lumo warns when that is
// the case for more than half of the bars.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "LumoCore.h"

namespace lumo_host {

enum class IndexAlignment { kBisection, kForwardScan };

// The bars (ascending) that no index bar (ascending) matches, time for time, by the rule.
size_t BarsWithoutIndexBar(const KLINE_ITEM* bars, size_t count, const KLINE_ITEM* index, size_t indexCount,
                           IndexAlignment rule);

// Called by the data callback when it answers the request for the main index: the security's
// bars and the index bars handed out.
void NoteIndexAnswer(const std::vector<KLINE_ITEM>& bars, const std::string& securityCode, const std::string& indexCode,
                     const KLINE_ITEM* index, size_t indexCount);

// After the engine is made by creator ("formula", "kline" or "callback"): the warning on
// standard error when more than half of the security's bars found no index bar in the answer
// noted last (nothing when no index bars were handed out). The note is then cleared.
void WarnAboutIndexCoverage(const std::string& creator);

}  // namespace lumo_host
