// The outputs of a run as one JSON document (UTF-8).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "LumoCore.h"

namespace lumo_host {

// One output of a run as lumo prints it.
struct OutputColumn {
  std::string name;  // UTF-8; "(unnamed N)" for an unnamed line
  const double* values = nullptr;
  int32_t lineStyle = 0, color = -1, thickness = 1;
  const FORMULA_FUNCTION_OUTPUT* drawing = nullptr;  // a drawing output instead of a line
};

// Words of the line styles (COLORSTICK, ...); "line" for 0, the number for an unknown code.
std::string LineStyleWord(int32_t style);
// "#RRGGBB" of a 0x00BBGGRR colour; "" for none (-1).
std::string ColourText(int32_t color);

// {"bars": n, "times": [...], "outputs": [{"name", "style", "color", "thickness", "drawType",
//  "values": [... null ...]}, ...]} for bars [first, barCount); a drawing output is
// {"name", "drawType", "drawTypeName", "fixed", "bars"} (DrawingJsonMembers). Values use
// `decimals` decimals; the null value and non-finite values are null.
void PrintJson(FILE* out, const std::vector<OutputColumn>& columns, const KLINE_TIME* times,
               long first, int barCount, int decimals);

// Escapes a UTF-8 text as a JSON string (with its quotes).
std::string JsonString(const std::string& utf8);

}  // namespace lumo_host
