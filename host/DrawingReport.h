// The readable listing of a run's drawing outputs: for each drawing call its draw type, its
// fixed values and texts, and one CSV row per bar that carries a value. Texts in UTF-8.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "LumoCore.h"

namespace lumo_host {

// Writes the section "# drawing outputs" (nothing when there are no blocks), listing the bars
// from firstBar on. Values are printed with `decimals` decimals; the null value is an empty cell.
void WriteDrawingReport(std::FILE* out, const std::vector<const FORMULA_FUNCTION_OUTPUT*>& blocks,
                        const KLINE_TIME* times, int barCount, long firstBar, int decimals);

// One drawing output as the members of a JSON object (without braces): "drawType",
// "drawTypeName", "fixed" (its fixed values and texts as "name: value" texts) and "bars" (one
// object per bar from firstBar on that carries a value: "time", the block's series by name,
// null for a bar without a value, and "text" where the block has a text per bar).
std::string DrawingJsonMembers(const FORMULA_FUNCTION_OUTPUT* block, const KLINE_TIME* times,
                               int barCount, long firstBar, int decimals);

// The built-in name of a draw type ("POLYLINE" ...), "?" outside 0-28.
const char* DrawTypeName(uint32_t drawType);

}  // namespace lumo_host
