// The bar fields of an engine (OPEN, HIGH, LOW, CLOSE, VOL, VOL2, AMOUNT, ADVANCE, DECLINE) as
// read-only double series, each built on its first read and then shared by every read: a
// re-run takes the closes from here instead of copying them out of the 43-byte bar records.
//
// A series is handed to every handler that takes the field as an argument; no handler writes
// into its argument series, so a series never changes once built. It lives as long as the
// object (the engine), and it is never rebuilt in place: a pointer handed out stays valid and
// keeps its values. Should the bars, the bar count or the security's identity ever differ from
// those it was built from, the field is no longer shared and its handler runs as usual.
#pragma once

#include <cstddef>
#include <vector>

#include "FunctionInfo.h"

class CMyParserBase;

class CBarFieldSeries {
 public:
  // The series of the field that handler copies, built from the parser's bars when first
  // asked for; null for a handler that is not a bar field, without bars, or when the series
  // was built from other bars.
  const double* Get(CMyParserBase& parser, BuiltinHandler handler);

 private:
  // What a field's values depend on.
  struct Source {
    const void* raw = nullptr;   // m_pKLine
    const void* bars = nullptr;  // m_vecKLine's records
    size_t records = 0;
    int barCount = 0;
    unsigned market = 0;
    unsigned securityType = 0;
    bool operator==(const Source&) const = default;
  };
  struct Field {
    bool built = false;
    Source source;
    std::vector<double> values;
  };
  static constexpr int kFields = 9;
  Field m_fields[kFields];
};
