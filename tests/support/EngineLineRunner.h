// What the engine tests that run formulas over their own bars share: an engine that destroys
// itself, a host with no data to give, an engine over given bars, and a run of one line or of
// several.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "FormulaCore.h"

namespace enginetest {

// A host that has nothing more than the bars it passed in: every request is answered empty.
inline void* NoData(int, int, int, const char*, KLINE_TIME, KLINE_TIME, int* count, void*, void*) {
  if (count != nullptr) *count = 0;
  return nullptr;
}
inline void NoFree(void*, int) {}

struct EngineDeleter {
  void operator()(CFormulaCore* core) const { FORMULA_CORE_Destroy(core); }
};
using EnginePtr = std::unique_ptr<CFormulaCore, EngineDeleter>;

// A daily engine over bars (market 2, "600000") whose host has nothing else to give; the caller
// destroys it.
inline CFormulaCore* NoDataEngine(const std::vector<KLINE_ITEM>& bars) {
  return FORMULA_CORE_Create_Use_KLine_Data(NoData, NoFree, "t", 0, PERIOD_DAY, 2, "600000", bars.front().time,
                                            bars.back().time, bars.data(), static_cast<int>(bars.size()));
}

// Runs "name:expr;" on core and returns the line over the run's bars; empty (with a test
// failure) when the formula does not compile or has no such line.
inline std::vector<double> RunLine(CFormulaCore* core, const std::string& name, const std::string& expr) {
  const std::string source = name + ":" + expr + ";";
  char err[1024] = "";
  int barCount = 0;
  OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core, source.c_str(), &barCount, err);
  EXPECT_NE(cursor, nullptr) << source << ": " << err;
  if (cursor == nullptr) return {};
  const double* values = FORMULA_CORE_GetResult(core, cursor, name.c_str());
  EXPECT_NE(values, nullptr) << source;
  if (values == nullptr) return {};
  return std::vector<double>(values, values + barCount);
}

// Runs source on core and returns the named lines, each over the run's bars; a line that is
// missing (or a source that does not compile) comes back empty, with a test failure.
inline std::vector<std::vector<double>> RunLines(CFormulaCore* core, const std::string& source,
                                                 std::initializer_list<const char*> names) {
  char err[1024] = "";
  int barCount = 0;
  OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core, source.c_str(), &barCount, err);
  EXPECT_NE(cursor, nullptr) << source << ": " << err;
  std::vector<std::vector<double>> lines;
  for (const char* name : names) {
    const double* values = cursor != nullptr ? FORMULA_CORE_GetResult(core, cursor, name) : nullptr;
    EXPECT_NE(values, nullptr) << source << " " << name;
    lines.push_back(values != nullptr ? std::vector<double>(values, values + barCount) : std::vector<double>());
  }
  return lines;
}

}  // namespace enginetest
