// Reference and bar-counting built-ins reached from formula text: each name binds to its
// handler with its arguments in order, and the lines carry the values the rules give on the
// engine's own bars (worked out here from the bars, not by the engine).
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/FormulaBars.h"
#include "FormulaCore.h"

namespace {

using namespace lumo::testsupport;

class ReferenceFormula : public FormulaBarsTest {
 protected:
  ReferenceFormula() : FormulaBarsTest({911, 200, 2021, 0, 3, 0.3, 0.1f, 2.5e9}) {}
};

TEST_F(ReferenceFormula, ReferencesByOffsetAndDate) {
  Series ref(Bars(), N0), refx(Bars(), N0);
  for (int i = 1; i < Bars(); ++i) ref[i] = close_[i - 1];
  for (int i = 0; i + 2 < Bars(); ++i) refx[i] = close_[i + 2];
  EXPECT_EQ(Line("REF(C,1)"), ref);
  EXPECT_EQ(Line("REF(CLOSE,-1)"), Series(Bars(), N0));
  EXPECT_EQ(Line("REFX(C,2)"), refx);
  // Bar 40 is dated 2021-02-13 (month 1 + 40 / 28, day 1 + 40 % 28).
  EXPECT_EQ(Line("REFDATE(C,20210213)"), Series(Bars(), close_[40]));
  EXPECT_EQ(Line("REFDATE(C,20210229)"), Series(Bars(), 0.0));
  EXPECT_EQ(Line("CONST(C)"), Series(Bars(), close_.back()));
}

TEST_F(ReferenceFormula, ExtremesOfTurnoverAboveABillion) {
  const Series llv = Line("LLV(AMOUNT,20)");
  const Series hhv = Line("HHV(H,5)");
  const Series bars = Line("HHVBARS(H,0)");
  ASSERT_EQ(llv.size(), amount_.size());
  double runningHigh = high_[0];
  int runningAt = 0;
  for (int i = 0; i < Bars(); ++i) {
    double lo = amount_[i], hi = high_[i];
    for (int j = std::max(0, i - 19); j <= i; ++j) lo = std::min(lo, amount_[j]);
    for (int j = std::max(0, i - 4); j <= i; ++j) hi = std::max(hi, high_[j]);
    if (high_[i] > runningHigh) runningHigh = high_[i], runningAt = i;
    EXPECT_EQ(llv[i], lo) << "bar " << i;
    EXPECT_EQ(hhv[i], hi) << "bar " << i;
    EXPECT_EQ(bars[i], i - runningAt) << "bar " << i;
  }
}

TEST_F(ReferenceFormula, CountersOfConditions) {
  const Series count = Line("COUNT(C>O,0)");
  const Series last = Line("BARSLAST(C>REF(C,1))");
  const Series when = Line("VALUEWHEN(C>O,C)");
  const Series pos = Line("BARPOS");
  const Series total = Line("TOTALBARSCOUNT");
  int ups = 0, lastRise = -1;
  double held = close_[0];
  for (int i = 0; i < Bars(); ++i) {
    if (close_[i] > open_[i]) ++ups, held = close_[i];
    if (i > 0 && close_[i] > close_[i - 1]) lastRise = i;
    EXPECT_EQ(count[i], ups) << "bar " << i;
    EXPECT_EQ(last[i], lastRise < 0 ? N0 : i - lastRise) << "bar " << i;
    EXPECT_EQ(when[i], held) << "bar " << i;
    EXPECT_EQ(pos[i], i + 1);
    EXPECT_EQ(total[i], Bars());
  }
  EXPECT_GT(ups, 20);  // the fixture has rising and falling bars
  EXPECT_LT(ups, Bars() - 20);
}

}  // namespace
