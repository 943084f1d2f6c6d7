// SAR and SARTURN through their handlers: highs, lows and their window extremes from the quote
// and reference handlers, the closes of the engine's bars, STEP and MAX from their first bar.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "ParserBase.h"
#include "VQHelper.h"
#include "builtins/Handlers.h"
#include "tests/support/EngineBarFixtures.h"

namespace {

using Series = std::vector<double>;
constexpr double N0 = DBL_MAX;

class ParabolicSarHandlers : public ::testing::Test {
 public:
  ParabolicSarHandlers() {
    // Rising, a turn down on bar 3, a turn up on bar 5 (with windows of 2).
    const float rows[7][3] = {{10.0f, 11.0f, 10.5f}, {10.2f, 11.2f, 10.8f}, {10.5f, 11.5f, 11.4f},
                              {9.9f, 10.6f, 10.0f},  {9.5f, 10.4f, 9.6f},   {9.6f, 11.6f, 11.5f},
                              {9.8f, 11.9f, 11.8f}};
    helper.SetBarCount(kBars);
    parser.m_pHelper = &helper;
    for (int i = 0; i < kBars; ++i) {
      KLINE_ITEM bar = enginetest::MakeBar(enginetest::MakeTime(2015, 3, 2 + i), rows[i][2]);
      bar.low = rows[i][0];
      bar.high = rows[i][1];
      parser.m_vecKLine.push_back(bar);
    }
    raw = parser.m_vecKLine;
    parser.m_pKLine = raw.data();
  }

  Series Call(BuiltinHandler h, double n, double step, double max) {
    Series out(kBars, N0), ns(kBars, n), ss(kBars, step), ms(kBars, max);
    ss[1] = 50, ms[1] = 90;  // only the first values count
    void* payloads[4] = {ns.data(), ss.data(), ms.data(), nullptr};
    EXPECT_EQ(h(&parser, 0, kBars, out.data(), nullptr, payloads, 4), out.data());
    return out;
  }

  static constexpr int kBars = 7;
  VQHELPER::CVQHelper helper;
  CMyParserBase parser;
  std::vector<KLINE_ITEM> raw;
};

double Min3(double a, double b, double c) { return (b < a ? (c < b ? c : b) : (c < a ? c : a)); }
double Max3(double a, double b, double c) { return (b > a ? (c > b ? c : b) : (c > a ? c : a)); }

TEST_F(ParabolicSarHandlers, StopLineAndTurnsOverTheEnginesBars) {
  Series H, L;
  for (const KLINE_ITEM& b : raw) H.push_back(b.high), L.push_back(b.low);
  for (double step : {2.0, N0}) {  // a null STEP falls back to 2 percent
    SCOPED_TRACE(step);
    const double st = 0.02;
    const double s1 = Min3(L[0] + (st + st) * (H[0] - L[0]), L[0], L[1]);
    const double s2 = Min3(s1 + ((st + st) + st) * (H[1] - s1), L[1], L[2]);
    const double s3 = H[2] > H[3] ? H[2] : H[3];
    const double s4 = Max3(s3 + (st + st) * (L[3] - s3), H[3], H[4]);
    const double s5 = L[4] < L[5] ? L[4] : L[5];
    const double s6 = Min3(s5 + (st + st) * (H[5] - s5), L[5], L[6]);
    EXPECT_EQ(Call(Builtin_SAR, 2, step, 20), (Series{N0, s1, s2, s3, s4, s5, s6}));
    EXPECT_EQ(Call(Builtin_SARTURN, 2, step, N0), (Series{N0, 1, 0, -1, 0, 1, 0}));
  }
}

TEST_F(ParabolicSarHandlers, NullMaxFallsBackToTwentyPercent) {
  EXPECT_EQ(Call(Builtin_SAR, 2, 2, N0), Call(Builtin_SAR, 2, 2, 20));
  EXPECT_NE(Call(Builtin_SAR, 2, 2, 3), Call(Builtin_SAR, 2, 2, 20));  // a limit of 3 percent bites
}

TEST_F(ParabolicSarHandlers, TooFewPayloadsOrBarsWriteNothing) {
  Series out(kBars, N0), n(kBars, 2);
  void* payloads[3] = {n.data(), n.data(), n.data()};
  for (BuiltinHandler h : {Builtin_SAR, Builtin_SARTURN}) {
    EXPECT_EQ(h(&parser, 0, kBars, out.data(), nullptr, payloads, 2), out.data());
    EXPECT_EQ(h(&parser, 0, 0, out.data(), nullptr, payloads, 3), out.data());
    EXPECT_EQ(out, Series(kBars, N0));
  }
  // One bar with a window of 1: no bar before it is read.
  helper.SetBarCount(1);
  Series one(1, N0), w(1, 1);
  void* single[3] = {w.data(), w.data(), w.data()};
  Builtin_SAR(&parser, 0, 1, one.data(), nullptr, single, 3);
  EXPECT_EQ(one[0], static_cast<double>(raw[0].high));
}

}  // namespace
