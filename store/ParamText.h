// Internal helpers of the parameter codecs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Formula.h"

// Parses a parameter text into the records of its well-formed items (25 fields each);
// returns the number of items the text has (0 for an empty text).
size_t ParseParaItems(const char* text, std::vector<FORMULA_PARA>* kept);

// The text of a fixed-width field of a host record, which need not be terminated.
inline std::string_view FixedFieldText(const char* field, size_t width) {
  size_t n = 0;
  while (n < width && field[n] != '\0') ++n;
  return std::string_view(field, n);
}

// True when a parameter name can be stored in the parameter text (no "," or ";").
inline bool IsStorableParaName(std::string_view name) {
  return name.find(',') == std::string_view::npos && name.find(';') == std::string_view::npos;
}
