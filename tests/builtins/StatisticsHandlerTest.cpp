// The statistics handlers as the dispatcher calls them, and BETA, BETAUP, BETADOWN over the
// closes and index closes of a data context filled by hand.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "ParserBase.h"
#include "builtins/Handlers.h"

namespace {

constexpr double N0 = DBL_MAX;
using Series = std::vector<double>;

Series Call(BuiltinHandler h, const std::vector<Series>& args, CMyParserBase* parser = nullptr,
            int bars = -1) {
  if (bars < 0) bars = static_cast<int>(args[0].size());
  Series out(static_cast<size_t>(bars), N0);
  std::vector<void*> payloads;
  for (const Series& s : args) payloads.push_back(const_cast<double*>(s.data()));
  void* r = h(parser, 0, bars, out.data(), nullptr, payloads.data(),
              static_cast<int>(payloads.size()));
  EXPECT_EQ(r, static_cast<void*>(out.data()));
  return out;
}

TEST(StatisticsHandler, EachHandlerComputesItsRule) {
  const Series x = {1, 2, 3, 7, 5, 3}, n3(6, 3.0);
  const Series y = {2, 4, 6, 14, 10, 6};  // 2x: covariance twice the variance of x
  struct Case {
    const char* name;
    BuiltinHandler handler;
    std::vector<Series> args;
    Series want;
  };
  const Case cases[] = {
      {"AVEDEV", Builtin_AVEDEV, {x, n3}, {N0, N0, 2.0 / 3, 2, 4.0 / 3, 4.0 / 3}},
      {"DEVSQ", Builtin_DEVSQ, {x, n3}, {N0, N0, 2, 14, 8, 8}},
      {"VAR", Builtin_VAR, {x, n3}, {N0, N0, 1, 7, 4, 4}},
      {"VARP", Builtin_VARP, {x, n3}, {N0, N0, 2.0 / 3, 14.0 / 3, 8.0 / 3, 8.0 / 3}},
      {"STD", Builtin_STD, {x, n3}, {N0, N0, 1, std::sqrt(7.0), 2, 2}},
      {"STDDEV", Builtin_STDDEV, {x, n3},
       {N0, N0, std::sqrt(2.0 / 3), std::sqrt(14.0 / 3), std::sqrt(8.0 / 3), std::sqrt(8.0 / 3)}},
      {"FORCAST", Builtin_FORCAST, {{6, 12, 18, 24, 30, 36}, n3}, {N0, N0, 18, 24, 30, 36}},
      {"SLOPE", Builtin_SLOPE, {{1, 3, 5, 7, 9, 11}, n3}, {N0, N0, 2, 2, 2, 2}},
      {"COVAR", Builtin_COVAR, {x, y, n3}, {N0, N0, 4.0 / 3, 28.0 / 3, 16.0 / 3, 16.0 / 3}},
      {"RELATE", Builtin_RELATE, {x, y, n3}, {N0, N0, 1, 1, 1, 1}},
      {"BETA2", Builtin_BETA2, {y, x, n3}, {0, 0, 2, 2, 2, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(Call(c.handler, c.args), c.want) << c.name;
}

TEST(StatisticsHandler, MissingPayloadsLeaveTheOutputNull) {
  const Series x = {1, 2, 3};
  EXPECT_EQ(Call(Builtin_STD, {x}), Series(3, N0));
  EXPECT_EQ(Call(Builtin_COVAR, {x, x}), Series(3, N0));
  EXPECT_EQ(Call(Builtin_BETA, {x}), Series(3, N0));  // no parser: no closes
}

KLINE_ITEM Bar(int day, float close) {
  KLINE_ITEM b;
  std::memset(&b, 0, sizeof b);
  b.time.year = 2016;
  b.time.month = 3;
  b.time.day = static_cast<uint8_t>(day);
  b.time.hour = 15;
  b.open = b.high = b.low = b.close = close;
  return b;
}

std::vector<KLINE_ITEM> Bars(std::initializer_list<float> closes) {
  std::vector<KLINE_ITEM> v;
  int day = 1;
  for (float c : closes) v.push_back(Bar(day++, c));
  return v;
}

TEST(StatisticsHandler, BetaReadsTheClosesAndTheIndex) {
  CMyParserBase parser;
  // Returns 1, 3, 5, 7 against index returns 1, 2, 3, 4.
  parser.m_vecKLine = Bars({1, 1, 3, 15, 105});
  parser.m_vecIndexKLine = Bars({1, 1, 2, 6, 24});
  const Series n3(5, 3.0);
  EXPECT_EQ(Call(Builtin_BETA, {n3}, &parser), (Series{N0, N0, N0, 2, 2}));

  // The index holds fewer bars than the security: its missing closes are null, and so is the
  // variance of every window reaching them.
  parser.m_vecIndexKLine = Bars({1, 1, 2, 6});
  EXPECT_EQ(Call(Builtin_BETA, {n3}, &parser), (Series{N0, N0, N0, 2, N0}));

  // An index that never rises gives BETAUP 0 and BETADOWN the beta of every bar.
  parser.m_vecIndexKLine = Bars({64, 32, 16, 4, 1});
  const Series up = Call(Builtin_BETAUP, {n3}, &parser);
  EXPECT_EQ(up, (Series{N0, N0, 0, 0, 0}));
  const Series down = Call(Builtin_BETADOWN, {n3}, &parser);
  // Bar 3 takes bars 1..3: returns 1, 3, 5 against 0.5, 0.5, 0.25 (rounded prices are exact
  // here); bar 2 takes bars 1..2: 1, 3 against 0.5, 0.5, no variance.
  EXPECT_EQ(down[0], N0);
  EXPECT_EQ(down[1], N0);
  EXPECT_EQ(down[2], 0);
  // Slope of (0.5,1) (0.5,3) (0.25,5): mean q 5/12, mean r 3; cov (1/12*-2 + 1/12*0 +
  // -1/6*2) = -1/2, var 1/144 + 1/144 + 4/144 = 1/24: -12.
  EXPECT_NEAR(down[3], -12, 1e-9);
  // Bar 4: returns 3, 5, 7 against 0.5, 0.25, 0.25: cov (1/6*-2 + 0 - 1/12*2) = -1/2, var 1/24.
  EXPECT_NEAR(down[4], -12, 1e-9);
}

// An index with fewer bars than the security: its missing close is null and gives no return,
// rather than a rise to DBL_MAX. BETAUP on bar 4 (bars 2..4) keeps bars 2 and 3: returns 3, 5
// against 2, 3, a beta of 2.
TEST(StatisticsHandler, BetaUpSkipsAMissingIndexBar) {
  CMyParserBase parser;
  parser.m_vecKLine = Bars({1, 1, 3, 15, 105});
  parser.m_vecIndexKLine = Bars({1, 1, 2, 6});
  const Series up = Call(Builtin_BETAUP, {Series(5, 3.0)}, &parser);
  ASSERT_EQ(up.size(), 5u);
  EXPECT_EQ(up[0], N0);
  EXPECT_EQ(up[1], N0);
  EXPECT_EQ(up[2], 0);  // one return only
  EXPECT_NEAR(up[3], 2, 1e-9);
  EXPECT_NEAR(up[4], 2, 1e-9);
}

TEST(StatisticsHandler, BetaOnAnEngineWithoutBars) {
  CMyParserBase parser;
  EXPECT_EQ(Call(Builtin_BETA, {Series{3}}, &parser, 0), Series{});
  EXPECT_EQ(Call(Builtin_BETAUP, {Series{3}}, &parser, 0), Series{});
  // A bar count the context holds no records for: the closes are null and so is the result.
  EXPECT_EQ(Call(Builtin_BETA, {Series(4, 2.0)}, &parser), Series(4, N0));
}

}  // namespace
