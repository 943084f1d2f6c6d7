// The window search, signal filter, direction segment and security built-ins reached from
// formula text: each name binds to its handler with its arguments in order.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/FormulaBars.h"
#include "FormulaCore.h"
#include "tests/builtins/WindowSearchOracle.h"
#include "builtins/DirectionSegmentKernels.h"

namespace {

using namespace lumo::testsupport;

class SearchFormula : public FormulaBarsTest {
 protected:
  SearchFormula() : FormulaBarsTest({11, 250, 2001, 0.01, 3, 0, 0.05f, 0}) {}
};

TEST_F(SearchFormula, WindowSearchArgumentsArriveInOrder) {
  EXPECT_EQ(Line("HOD(C,0)"), oracle::Hod(close_, Fill(0)));
  EXPECT_EQ(Line("HOD(C,20)"), oracle::Hod(close_, Fill(20)));
  EXPECT_EQ(Line("LOD(O,7)"), oracle::Lod(open_, Fill(7)));
  EXPECT_EQ(Line("FINDHIGH(C,2,10,3)"), oracle::Find(close_, Fill(2), Fill(10), Fill(3), true, false));
  EXPECT_EQ(Line("FINDLOW(C,0,10,2)"), oracle::Find(close_, Fill(0), Fill(10), Fill(2), false, false));
  EXPECT_EQ(Line("FINDHIGHBARS(C,1,8,1)"), oracle::Find(close_, Fill(1), Fill(8), Fill(1), true, true));
  EXPECT_EQ(Line("FINDLOWBARS(C,0,30,2)"), oracle::Find(close_, Fill(0), Fill(30), Fill(2), false, true));
}

TEST_F(SearchFormula, SignalFiltersOverAComparison) {
  const size_t n = close_.size();
  Series up(n), filtered(n, 0.0), back(n, 0.0);
  for (size_t i = 0; i < n; ++i) up[i] = close_[i] > open_[i] ? 1 : 0;
  for (size_t i = 0; i < n; ++i) {
    bool kept = up[i] == 1;  // kept when no signal was kept in the four bars before
    for (size_t j = i >= 4 ? i - 4 : 0; j < i; ++j) kept = kept && filtered[j] != 1;
    if (kept) filtered[i] = 1;
    if (up[i] == 1) {
      for (size_t j = i >= 2 ? i - 2 : 0; j <= i; ++j) back[j] = 1;
    }
  }
  EXPECT_EQ(Line("FILTER(C>O,4)"), filtered);
  EXPECT_EQ(Line("BACKSET(C>O,3)"), back);
  const Series t = Line("TFILTER(C>O,C<O,0)");
  ASSERT_EQ(t.size(), n);
  for (double v : t) EXPECT_TRUE(v == 0 || v == 1 || v == 2);
}

TEST_F(SearchFormula, DerivedBarSeries) {
  Series dhigh(close_.size(), N0);
  lumo::kernels::DirectionSegments(close_.data(), high_.data(), static_cast<int>(close_.size()),
                                   lumo::kernels::SegmentMember::kHigh, dhigh.data());
  EXPECT_EQ(Line("DHIGH"), dhigh);
  const Series tr = Line("TR");
  for (size_t i = 0; i < bars_.size(); ++i) {
    EXPECT_EQ(tr[i], static_cast<double>(bars_[i].high) - static_cast<double>(bars_[i].low)) << i;
  }
  EXPECT_EQ(Line("LFS"), Fill(N0));  // this engine has no turnover series
}

TEST_F(SearchFormula, SecurityTextArguments) {
  // The host gave no identity (request 64): the code is empty, so only the empty text starts it.
  EXPECT_EQ(Line("CODELIKE('')"), Fill(1));
  EXPECT_EQ(Line("CODELIKE('0')"), Fill(0));
  EXPECT_EQ(Line("NAMELIKE('')"), Fill(1));
  EXPECT_EQ(Line("INBLOCK('A')"), Fill(0));  // no block table for this engine
  EXPECT_EQ(Line("GNBLOCKNUM"), Fill(0));
}

}  // namespace
