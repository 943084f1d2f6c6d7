// Every window condition's kernel against the rescanning oracle on one set of series, as the
// randomized logic tests check them round after round.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "builtins/LogicMathKernels.h"
#include "tests/builtins/LogicMathOracle.h"
#include "tests/support/SeriesCheck.h"

namespace lumo::testsupport {

// x the conditions, a and b the prices, n the windows, m LAST's second window and ln
// LONGCROSS's window; `at` names the round. Stops at the first kernel that differs.
inline void ExpectWindowConditionsMatchTheRescan(const Series& x, const Series& a, const Series& b, const Series& n,
                                                 const Series& m, const Series& ln, const std::string& at) {
  namespace k = lumo::kernels;
  ASSERT_TRUE(SameBits(Apply(k::Exist, x, n), logicoracle::Exist(x, n, false))) << at;
  ASSERT_TRUE(SameBits(Apply(k::Every, x, n), logicoracle::Exist(x, n, true))) << at;
  ASSERT_TRUE(SameBits(Apply(k::Any, x, n), logicoracle::Any(x, n))) << at;
  ASSERT_TRUE(SameBits(Apply(k::All, x, n), logicoracle::All(x, n))) << at;
  ASSERT_TRUE(SameBits(Apply(k::Last, x, n, m), logicoracle::Last(x, n, m))) << at;
  ASSERT_TRUE(SameBits(Apply(k::AboveRun, a, b, n), logicoracle::NDay(a, b, n))) << at;
  ASSERT_TRUE(SameBits(Apply(k::RisingRun, a, n), logicoracle::StepDays(a, n, true))) << at;
  ASSERT_TRUE(SameBits(Apply(k::FallingRun, a, n), logicoracle::StepDays(a, n, false))) << at;
  ASSERT_TRUE(SameBits(Apply(k::LongCross, a, b, ln), logicoracle::LongCross(a, b, ln))) << at;
}

}  // namespace lumo::testsupport
