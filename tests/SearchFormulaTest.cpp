// The window search, signal filter, direction segment and security built-ins reached from
// formula text: each name binds to its handler with its arguments in order.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "EngineLineRunner.h"
#include "FormulaCore.h"
#include "WindowSearchOracle.h"
#include "builtins/DirectionSegmentKernels.h"

namespace {

using Series = std::vector<double>;
// Evaluates formula text in an engine built over 250 generated bars and compares the resulting
// line with an oracle, a loop in the test or the kernel itself. The fixture keeps close, open and
// high as double series next to the bars, so expected values start from the same numbers the
// engine receives.
constexpr double N0 = DBL_MAX;

using enginetest::NoData;
using enginetest::NoFree;

class SearchFormula : public ::testing::Test {
 protected:
  // The fixed seed repeats the same price walk for each test, so a failing bar can be found again.
  void SetUp() override {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> step(-3, 3);  // whole ticks: many ties
    int ticks = 1000;
    for (int i = 0; i < 250; ++i) {
      KLINE_ITEM b;
      std::memset(&b, 0, sizeof b);
      b.time.year = 2001;
      // Months of 28 days keep the dates valid and rising: bar 27 is day 28 of month 1, bar 28 is
      // day 1 of month 2. Bar 249 falls in month 9, so the month does not wrap within the single
      // year.
      b.time.month = static_cast<uint8_t>(1 + i / 28 % 12);
      b.time.day = static_cast<uint8_t>(1 + i % 28);
      b.time.hour = 15;
      ticks = std::max(100, ticks + step(rng));
      b.close = static_cast<float>(ticks / 100.0);
      b.open = static_cast<float>((ticks + step(rng)) / 100.0);
      const float c = b.close, o = b.open;  // packed fields: by value
      b.high = std::max(c, o) + 0.05f;
      b.low = std::min(c, o) - 0.05f;
      b.volume = 1000 + i;
      bars_.push_back(b);
      // The stored float is widened here instead of using ticks / 100.0, so the expected series
      // carries the same float rounding as the bar.
      close_.push_back(b.close);
      open_.push_back(b.open);
      high_.push_back(b.high);
    }
    // The bars must be complete by now: the call takes a raw pointer into the vector, and a later
    // push_back could move the storage.
    core_ = FORMULA_CORE_Create_Use_KLine_Data(NoData, NoFree, "", 0, 9, 5, "000002", bars_.front().time,
                                               bars_.back().time, bars_.data(), static_cast<int>(bars_.size()));
    ASSERT_NE(core_, nullptr);
  }
  void TearDown() override { FORMULA_CORE_Destroy(core_); }

  // The counter gives each expression its own line name, L1, L2 and so on, within the one engine
  // of a test.
  Series Line(const std::string& expr) {
    return enginetest::RunLine(core_, "L" + std::to_string(++lines_), expr);
  }
  Series Fill(double v) const { return Series(close_.size(), v); }

  std::vector<KLINE_ITEM> bars_;
  Series close_, open_, high_;
  CFormulaCore* core_ = nullptr;
  int lines_ = 0;
};

// Constant arguments become constant series for the oracle. The two closing flags of Find choose
// high over low and bar distance over value.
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
    // The start is clamped because i - 4 would wrap around in size_t for the first bars. With
    // signals on bars 0 to 5, bar 0 is kept, bars 1 to 4 are dropped, and bar 5 is kept again.
    for (size_t j = i >= 4 ? i - 4 : 0; j < i; ++j) kept = kept && filtered[j] != 1;
    if (kept) filtered[i] = 1;
    if (up[i] == 1) {
      // A count of 3 covers the signal bar and the two before it: a signal on bar 5 sets bars 3, 4
      // and 5.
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
  // The expected line comes from the kernel, so this checks which series and which member the name
  // is bound to, not the segment rule.
  lumo::kernels::DirectionSegments(close_.data(), high_.data(), static_cast<int>(close_.size()),
                                   lumo::kernels::SegmentMember::kHigh, dhigh.data());
  EXPECT_EQ(Line("DHIGH"), dhigh);
  const Series tr = Line("TR");
  for (size_t i = 0; i < bars_.size(); ++i) {
    // Both floats are widened before the subtraction, since a difference taken in float could be
    // rounded and miss the exact comparison.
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
