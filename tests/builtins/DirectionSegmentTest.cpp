// Direction segments (DHIGH, DLOW, DCLOSE, DOPEN, DVOL), TR and LFS: the kernels on
// hand-worked closes and the handlers over a data context filled by hand.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <vector>

#include "ParserBase.h"
#include "builtins/DirectionSegmentKernels.h"
#include "builtins/Handlers.h"
#include "tests/support/EngineBarFixtures.h"

namespace {

namespace k = lumo::kernels;
using Series = std::vector<double>;
using M = k::SegmentMember;
constexpr double N0 = DBL_MAX;

Series Segments(const Series& close, const Series& value, M member) {
  Series out(close.size(), N0);
  k::DirectionSegments(close.data(), value.empty() ? nullptr : value.data(), static_cast<int>(close.size()),
                       member, out.data());
  return out;
}

// Rising bars 0-2, falling bars 3-4, the last bar rising but joining the falling segment.
const Series kClose = {10, 11, 12, 11, 10, 12};
const Series kHigh = {10.5, 11.5, 12.5, 11.2, 10.4, 12.3};
const Series kLow = {9.5, 10.5, 11.5, 10.8, 9.9, 11.0};
const Series kOpen = {9.8, 10.9, 11.8, 11.9, 10.9, 10.2};
const Series kVol = {100, 200, 300, 400, 500, 600};

TEST(DirectionSegmentKernel, SegmentsOfHandWorkedCloses) {
  struct Case {
    const char* name;
    Series close, value;
    M member;
    Series want;
  };
  const Case cases[] = {
      {"DHIGH", kClose, kHigh, M::kHigh, {12.5, 12.5, 12.5, 12.3, 12.3, 12.3}},
      {"DLOW", kClose, kLow, M::kLow, {9.5, 9.5, 9.5, 9.9, 9.9, 9.9}},
      {"DOPEN", kClose, kOpen, M::kOpen, {9.8, 9.8, 9.8, 11.9, 11.9, 11.9}},
      {"DVOL", kClose, kVol, M::kVolume, {600, 600, 600, 1500, 1500, 1500}},
      // The reference close of the closed segment, then the last bar's close.
      {"DCLOSE", kClose, {}, M::kClose, {12, 12, 12, 12, 12, 12}},
      // Bar 2 is compared with bar 0's close, so it extends the rising segment.
      {"one segment", {10, 11, 10.5}, {1, 2, 3}, M::kVolume, {6, 6, 6}},
      {"one segment DCLOSE", {10, 11, 10.5}, {}, M::kClose, {10.5, 10.5, 10.5}},
      // A falling start: the closed segment's DCLOSE is its last extending close.
      {"falling first", {10, 9, 9, 10, 11}, {}, M::kClose, {9, 9, 9, 11, 11}},
      {"falling first DHIGH", {10, 9, 9, 10, 11}, {10.2, 9.5, 9.4, 10.1, 11.3}, M::kHigh,
       {10.2, 10.2, 10.2, 11.3, 11.3}},
      // A null close changes nothing and takes the value of its segment; its high is not read.
      {"null close", {10, N0, 11, 12, 11, 10}, {10.5, 99, 11.5, 12.5, 11.4, 10.3}, M::kHigh,
       {12.5, 12.5, 12.5, 12.5, 11.4, 11.4}},
      {"null close DCLOSE", {10, N0, 11, 12, 11, 10}, {}, M::kClose, {12, 12, 12, 12, 10, 10}},
      // A null first close: the first close that is there opens the segment at bar 0; the
      // last bar falls but joins the open segment.
      {"null first close", {N0, 10, 11, 12, 11}, {}, M::kClose, {11, 11, 11, 11, 11}},
      {"null first close falls", {N0, 10, 11, 12, 11, 10}, {}, M::kClose, {12, 12, 12, 12, 10, 10}},
      // The last close null: the open segment is never written.
      {"null last close", {10, 11, 12, 11, N0}, {}, M::kClose, {12, 12, 12, N0, N0}},
      {"two bars", {10, 11}, {1, 2}, M::kVolume, {N0, N0}},
      {"one bar", {10}, {1}, M::kHigh, {N0}},
      {"direction never known", {10, N0, 11, N0}, {1, 2, 3, 4}, M::kVolume, {N0, N0, N0, N0}},
      // An unchanged close extends either way.
      {"flat closes", {10, 10, 10, 9, 9, 9}, {1, 1, 1, 1, 1, 1}, M::kVolume, {3, 3, 3, 3, 3, 3}},
  };
  for (const Case& c : cases) EXPECT_EQ(Segments(c.close, c.value, c.member), c.want) << c.name;
}

TEST(DirectionSegmentKernel, NoBarsReadNothing) {
  double out = 42;
  k::DirectionSegments(nullptr, nullptr, 0, M::kHigh, &out);
  const double one = 1;
  k::DirectionSegments(&one, &one, 0, M::kVolume, &out);
  k::DirectionSegments(&one, &one, -5, M::kClose, &out);
  k::SmoothedTurnoverRatio(&one, 0, &out);
  EXPECT_EQ(out, 42);
}

TEST(DirectionSegmentKernel, SmoothedTurnoverRatio) {
  const auto run = [](const Series& t) {
    Series out(t.size(), N0);
    k::SmoothedTurnoverRatio(t.data(), static_cast<int>(t.size()), out.data());
    return out;
  };
  // A constant 0.1: A = 0.1, 0.172, 0.22384 ... -> 0.1 / 0.28, the ratio -> -257.142857.
  const Series steady = run(Series(300, 0.1));
  EXPECT_EQ(steady[0], 0.0);
  EXPECT_NEAR(steady[1], -72.0, 1e-9);
  EXPECT_NEAR(steady[2], -123.84, 1e-9);
  EXPECT_NEAR(steady[299], -257.142857142857, 1e-6);
  // A zero turnover leaves its bar null but goes on smoothing: A = 0.8 * 0.1 there.
  const Series zero = run({0.1, 0, 0.1});
  EXPECT_EQ(zero[1], N0);
  EXPECT_NEAR(zero[2], (1 - (0.1 + 0.72 * 0.08) / 0.1) * 100, 1e-9);
  EXPECT_NEAR(zero[2], -57.6, 1e-9);
  // After a null turnover A restarts from the next one: 0 there, then 0.2 + 0.128 = 0.328.
  const Series gap = run({0.1, 0.1, N0, 0.2, 0.2});
  EXPECT_EQ(gap[2], N0);
  EXPECT_EQ(gap[3], 0.0);
  EXPECT_NEAR(gap[4], -64.0, 1e-9);
  const Series late = run({N0, N0, 0.5});
  EXPECT_EQ(late, (Series{N0, N0, 0.0}));
}

KLINE_ITEM Bar(float open, float high, float low, float close, double volume) {
  return enginetest::PriceBar(enginetest::MakeTime(2016, 3, 1, 0), open, high, low, close, volume);
}

class DirectionSegmentHandler : public ::testing::Test {
 protected:
  void SetUp() override {
    // The closes and highs of the segment example; all in single precision exactly.
    const float closes[] = {10, 11, 12, 11, 10, 12};
    const float highs[] = {10.5f, 11.5f, 12.5f, 11.25f, 10.5f, 12.25f};
    const float lows[] = {9.5f, 10.5f, 11.5f, 10.75f, 9.75f, 11.0f};
    const float opens[] = {9.75f, 10.75f, 11.75f, 12.0f, 10.75f, 10.25f};
    for (int i = 0; i < 6; ++i) parser_.m_vecKLine.push_back(Bar(opens[i], highs[i], lows[i], closes[i], 1000.0 * (i + 1)));
    parser_.m_stockInfo.securityType = 2;  // an A share on market 1: VOL in hands of 100
    parser_.m_stockInfo.market = 1;
  }
  Series Call(BuiltinHandler h, int bars = 6) {
    Series out(static_cast<size_t>(bars), N0);
    EXPECT_EQ(h(&parser_, 0, bars, out.data(), nullptr, nullptr, 0), out.data());
    return out;
  }
  CMyParserBase parser_;
};

TEST_F(DirectionSegmentHandler, TheFamilyReadsTheQuoteSeries) {
  EXPECT_EQ(Call(Builtin_DHIGH), (Series{12.5, 12.5, 12.5, 12.25, 12.25, 12.25}));
  EXPECT_EQ(Call(Builtin_DLOW), (Series{9.5, 9.5, 9.5, 9.75, 9.75, 9.75}));
  EXPECT_EQ(Call(Builtin_DCLOSE), (Series{12, 12, 12, 12, 12, 12}));
  EXPECT_EQ(Call(Builtin_DOPEN), (Series{9.75, 9.75, 9.75, 12, 12, 12}));
  // The divided volume: (1000 + 2000 + 3000) / 100 and (4000 + 5000 + 6000) / 100.
  EXPECT_EQ(Call(Builtin_DVOL), (Series{60, 60, 60, 150, 150, 150}));
}

TEST_F(DirectionSegmentHandler, TheRawBarsGiveHighAndClose) {
  // HIGH and CLOSE read the engine's raw bar copy when it has one.
  std::vector<KLINE_ITEM> raw = parser_.m_vecKLine;
  raw[5].close = 13;
  raw[5].high = 14;
  parser_.m_pKLine = raw.data();
  EXPECT_EQ(Call(Builtin_DHIGH), (Series{12.5, 12.5, 12.5, 14, 14, 14}));
  EXPECT_EQ(Call(Builtin_DCLOSE), (Series{12, 12, 12, 13, 13, 13}));
  parser_.m_pKLine = nullptr;
}

TEST_F(DirectionSegmentHandler, AnEngineWithoutBarsReadsNoBar) {
  parser_.m_vecKLine.clear();
  for (BuiltinHandler h : {Builtin_DHIGH, Builtin_DLOW, Builtin_DCLOSE, Builtin_DOPEN, Builtin_DVOL, Builtin_TR,
                           Builtin_LFS}) {
    double sentinel = 42;
    EXPECT_EQ(h(&parser_, 0, 0, &sentinel, nullptr, nullptr, 0), &sentinel);
    EXPECT_EQ(sentinel, 42);
    EXPECT_EQ(h(nullptr, 0, 0, &sentinel, nullptr, nullptr, 0), &sentinel);
  }
  // Bars counted but no records: nothing to segment.
  EXPECT_EQ(Call(Builtin_DHIGH, 3), (Series{N0, N0, N0}));
}

TEST_F(DirectionSegmentHandler, TrIsTheRangeInDoubles) {
  parser_.m_vecKLine = {Bar(12, 12.5f, 11.75f, 12, 1), Bar(500, 1000.1f, 0.3f, 600, 1)};
  // The two single-precision prices widen first: 999.7999755740166, not the float difference.
  EXPECT_EQ(Call(Builtin_TR, 2), (Series{0.75, 999.7999755740166}));
  // Bars beyond the records stay null.
  EXPECT_EQ(Call(Builtin_TR, 3), (Series{0.75, 999.7999755740166, N0}));
}

TEST_F(DirectionSegmentHandler, LfsReadsTheTurnoverSeries) {
  EXPECT_EQ(Call(Builtin_LFS, 3), (Series{N0, N0, N0}));  // no turnover series
  double turnover[3] = {0.1, 0.1, 0.1};
  parser_.m_pTurnover = turnover;
  const Series out = Call(Builtin_LFS, 3);
  EXPECT_EQ(out[0], 0.0);
  EXPECT_NEAR(out[1], -72.0, 1e-9);
  parser_.m_pTurnover = nullptr;
}

}  // namespace
