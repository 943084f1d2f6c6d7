// The zig-zag handlers on an engine's bars: K choosing a quote series or standing for itself, and
// the PEAK family reading ZIG of its own K and N.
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

class ZigZagHandlers : public ::testing::Test {
 public:
  void Load(const std::vector<float>& closes) {
    bars = static_cast<int>(closes.size());
    helper.SetBarCount(bars);
    parser.m_pHelper = &helper;
    parser.m_vecKLine.clear();
    for (int i = 0; i < bars; ++i) {
      KLINE_ITEM bar = enginetest::MakeBar(enginetest::MakeTime(2015, 2, 1 + i), closes[i]);
      bar.open = closes[i] - 0.5f;  // O, H, L and C differ on every bar
      parser.m_vecKLine.push_back(bar);
    }
    raw = parser.m_vecKLine;
    parser.m_pKLine = raw.data();
  }

  Series Call(BuiltinHandler h, std::vector<Series> args) {
    Series out(bars, N0);
    std::vector<void*> payloads;
    for (Series& s : args) payloads.push_back(s.data());
    payloads.push_back(nullptr);
    EXPECT_EQ(h(&parser, 0, bars, out.data(), nullptr, payloads.data(), static_cast<int>(payloads.size())),
              out.data());
    return out;
  }

  Series Quote(BuiltinHandler h) {
    Series out(bars, N0);
    h(&parser, 0, bars, out.data(), nullptr, nullptr, 0);
    return out;
  }

  int bars = 0;
  VQHELPER::CVQHelper helper;
  CMyParserBase parser;
  std::vector<KLINE_ITEM> raw;
};

const std::vector<float> kCloses = {10, 11, 12, 11.3f, 11.5f, 10.9f, 12, 13};

TEST_F(ZigZagHandlers, KPicksTheQuoteSeries) {
  Load(kCloses);
  struct Case {
    double k;
    BuiltinHandler quote;
  };
  for (const Case c : {Case{0, Builtin_OPEN}, Case{1, HighSeries}, Case{2, Builtin_LOW}, Case{3, Builtin_CLOSE}}) {
    SCOPED_TRACE(c.k);
    const Series s = Quote(c.quote);
    EXPECT_EQ(Call(Builtin_ZIG, {Series(bars, c.k), Series(bars, 5)}), Call(Builtin_ZIG, {s, Series(bars, 5)}));
    EXPECT_EQ(Call(Builtin_FLATZIG, {Series(bars, c.k), Series(bars, 5)}),
              Call(Builtin_FLATZIG, {s, Series(bars, 5)}));
  }
}

TEST_F(ZigZagHandlers, KWithFewerThanFiveBarsIsItsOwnSeries) {
  Load({10, 11, 12, 13});
  EXPECT_EQ(Call(Builtin_ZIG, {Series(bars, 3), Series(bars, 5)}), Series(bars, 3.0));
  EXPECT_EQ(Call(Builtin_ZIG, {Series(bars, 3), Series(bars, N0)}), Series(bars, N0));
}

TEST_F(ZigZagHandlers, PeakFamilyReadsTheZigOfItsKAndN) {
  // ZIG(C, 5) of the worked example: vertices 0 (10), 2 (12, a peak), 5 (10.9, a trough), 7.
  Load(kCloses);
  const Series k(bars, 3), n(bars, 5), one(bars, 1), two(bars, 2);
  const double peak = 12.0, trough = static_cast<float>(10.9);
  EXPECT_EQ(Call(Builtin_PEAK, {k, n, one}), (Series{0, 0, peak, peak, peak, peak, peak, peak}));
  EXPECT_EQ(Call(Builtin_PEAK, {k, n, two}), (Series{0, 0, peak, peak, peak, peak, peak, peak}));
  EXPECT_EQ(Call(Builtin_PEAK, {k, n, Series(bars, 0)}), Series(bars, N0));
  EXPECT_EQ(Call(Builtin_PEAKBARS, {k, n, one}), (Series{N0, N0, 0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(Call(Builtin_PEAKBARS, {k, n, two}), Series(bars, N0));
  EXPECT_EQ(Call(Builtin_TROUGH, {k, n, one}), (Series{0, 0, 0, 0, 0, trough, trough, trough}));
  EXPECT_EQ(Call(Builtin_TROUGHBARS, {k, n, one}), (Series{N0, N0, N0, N0, N0, 0, 1, 2}));
  // The same with the closes passed as the price series itself.
  const Series c = Quote(Builtin_CLOSE);
  EXPECT_EQ(Call(Builtin_PEAKBARS, {c, n, one}), (Series{N0, N0, 0, 1, 2, 3, 4, 5}));
}

TEST_F(ZigZagHandlers, OneBarAndNoBars) {
  Load({7.5f});
  const Series k(1, 7.5), n(1, 5), one(1, 1);
  EXPECT_EQ(Call(Builtin_ZIG, {k, n}), Series(1, 7.5));
  EXPECT_EQ(Call(Builtin_FLATZIG, {k, n}), Series(1, N0));
  EXPECT_EQ(Call(Builtin_PEAK, {k, n, one}), Series(1, 0.0));
  EXPECT_EQ(Call(Builtin_PEAKBARS, {k, n, one}), Series(1, N0));
  EXPECT_EQ(Call(Builtin_TROUGH, {k, n, one}), Series(1, 0.0));
  Series out(1, N0);
  void* payloads[3] = {out.data(), out.data(), out.data()};
  for (BuiltinHandler h : {Builtin_ZIG, Builtin_FLATZIG, Builtin_PEAK, Builtin_PEAKBARS, Builtin_TROUGH,
                           Builtin_TROUGHBARS}) {
    EXPECT_EQ(h(&parser, 0, 0, out.data(), nullptr, payloads, 3), out.data());
    EXPECT_EQ(out[0], N0);
    EXPECT_EQ(h(&parser, 0, 1, out.data(), nullptr, payloads, 1), out.data());  // too few payloads
    EXPECT_EQ(out[0], N0);
  }
}

}  // namespace
