// The chip and profit-share handlers on an engine's data context: what they need from it, that
// they leave it as it was, and that the windowed forms take nothing from the registry.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <vector>

#include "ParserBase.h"
#include "VQHelper.h"
#include "builtins/Handlers.h"
#include "tests/support/EngineBarFixtures.h"

namespace {

using Series = std::vector<double>;
// Null marker of a series. Outputs are filled with it before a call, so a bar that still equals it
// exactly has no result.
constexpr double N0 = DBL_MAX;

// GoogleTest builds a new object for each test, so a test may spoil the parser freely. The parser
// holds bare pointers into helper, raw and turnover: whoever resizes raw or turnover has to set
// m_pKLine or m_pTurnover again.
class ChipHandlers : public ::testing::Test {
 public:
  static constexpr int kBars = 6;

  ChipHandlers() {
    helper.SetBarCount(kBars);
    parser.m_pHelper = &helper;
    const float closes[kBars] = {10.0f, 10.2f, 10.1f, 10.4f, 10.3f, 10.5f};
    // Volumes run from 2000 to 2500 and are divided by 10000, the figure also given to
    // MakeCapital, so turnover goes from 0.2 to 0.25.
    for (int i = 0; i < kBars; ++i) {
      KLINE_ITEM bar = enginetest::MakeBar(enginetest::MakeTime(2015, 1, 5 + i), closes[i], 2000.0 + 100 * i);
      bar.high = closes[i] + 0.12f;
      bar.low = closes[i] - 0.09f;
      bar.open = closes[i] - 0.03f;
      parser.m_vecKLine.push_back(bar);
      parser.m_vecCapital.push_back(enginetest::MakeCapital(2015, 1, 5 + i, 10000.0));
      turnover.push_back((2000.0 + 100 * i) / 10000.0);
    }
    // Both pointers are taken after the loop because push_back may move a vector's storage. raw is
    // a separate copy, which lets a test change the records behind m_pKLine while m_vecKLine keeps
    // its own.
    raw = parser.m_vecKLine;
    parser.m_pKLine = raw.data();
    parser.m_pTurnover = turnover.data();
  }

  // The arguments come by value, so the handler gets writable pointers to copies and cannot change
  // the caller's series.
  Series Call(BuiltinHandler h, std::vector<Series> args) {
    Series out(kBars, N0);
    std::vector<void*> payloads;
    for (Series& s : args) payloads.push_back(s.data());
    payloads.push_back(nullptr);  // the end marker the dispatcher passes
    // The count includes the end marker: one argument series gives 2. EXPECT is used because a
    // fatal ASSERT cannot leave a function that returns a value.
    EXPECT_EQ(h(&parser, 0, kBars, out.data(), nullptr, payloads.data(), static_cast<int>(payloads.size())),
              out.data());
    return out;
  }

  static bool AllNull(const Series& s) {
    for (double v : s) {
      if (v != N0) return false;
    }
    return true;
  }

  // Declared before parser, which points to it, so it is destroyed after the parser.
  VQHELPER::CVQHelper helper;
  CMyParserBase parser;
  std::vector<KLINE_ITEM> raw;
  Series turnover;
};

TEST_F(ChipHandlers, EveryHandlerComputesOnCompleteData) {
  struct Case {
    const char* name;
    BuiltinHandler h;
    std::vector<Series> args;
  };
  // The windowed forms take the bar count first and the price second; the price 10.2 lies between
  // the lowest low, 9.91, and the highest high, 10.62.
  const Case cases[] = {
      {"COST", Builtin_COST, {Series(kBars, 50)}},
      {"COSTEX", Builtin_COSTEX, {Series(kBars, 10.6), Series(kBars, 10.0)}},
      {"WINNER", Builtin_WINNER, {Series(kBars, 10.2)}},
      {"WINNEREX", Builtin_WINNEREX, {Series(kBars, 10.2)}},
      {"LWINNER", Builtin_LWINNER, {Series(kBars, 3), Series(kBars, 10.2)}},
      {"PWINNER", Builtin_PWINNER, {Series(kBars, 2), Series(kBars, 10.2)}},
      {"PPART", Builtin_PPART, {Series(kBars, 2)}},
  };
  for (const Case& c : cases) {
    const Series out = Call(c.h, c.args);
    // The last bar has enough history for each window used here; early bars may rightly be null,
    // as bar 0 is for a window of 3.
    EXPECT_NE(out[kBars - 1], N0) << c.name;
  }
  // PPART(2) on the last bar by hand: amounts are volume x close.
  const double a4 = (2000.0 + 400) * static_cast<double>(10.3f), a5 = (2000.0 + 500) * static_cast<double>(10.5f);
  // 2400 x 10.3 + 2500 x 10.5 = 50970, and 1 - 50970 / 1000000 = 0.94903. The comparison is exact,
  // so the closes are widened from float and the terms are added in this order.
  EXPECT_EQ(Call(Builtin_PPART, {Series(kBars, 2)})[kBars - 1], 1 - (0.0 + a4 + a5) / (10000.0 * 100.0));
}

TEST_F(ChipHandlers, CostNeedsBarsTurnoverAndAFirstFloat) {
  struct Case {
    const char* what;
    void (*spoil)(ChipHandlers&);
  };
  // Each entry removes one input. The lambdas capture nothing, which is what lets them convert to
  // the plain function pointer.
  const Case cases[] = {
      {"no capital records", [](ChipHandlers& f) { f.parser.m_vecCapital.clear(); }},
      {"zero float shares in the first record", [](ChipHandlers& f) { f.parser.m_vecCapital[0].floatShares = 0.0; }},
      {"null float shares in the first record", [](ChipHandlers& f) { f.parser.m_vecCapital[0].floatShares = N0; }},
      {"no raw bar records", [](ChipHandlers& f) { f.parser.m_pKLine = nullptr; }},
      {"no turnover series", [](ChipHandlers& f) { f.parser.m_pTurnover = nullptr; }},
  };
  for (const Case& c : cases) {
    c.spoil(*this);
    EXPECT_TRUE(AllNull(Call(Builtin_COST, {Series(kBars, 50)}))) << c.what;
    // 11 and 9 enclose the whole price range, so a null here cannot come from an empty price
    // interval.
    EXPECT_TRUE(AllNull(Call(Builtin_COSTEX, {Series(kBars, 11), Series(kBars, 9)}))) << c.what;
    // All three inputs are restored whichever one was spoiled, so the next case starts complete.
    // The records are copies of the first day's, which is enough for handlers that read the first
    // one.
    parser.m_vecCapital.assign(kBars, enginetest::MakeCapital(2015, 1, 5, 10000.0));
    parser.m_pKLine = raw.data();
    parser.m_pTurnover = turnover.data();
  }
  // A later zero record does not matter to COST: only the first is read.
  parser.m_vecCapital[3].floatShares = 0.0;
  EXPECT_FALSE(AllNull(Call(Builtin_COST, {Series(kBars, 50)})));
}

TEST_F(ChipHandlers, ProfitShareReadsEachBarsRecord) {
  const Series full = Call(Builtin_WINNER, {Series(kBars, 10.2)});
  // Fewer records than bars: the bars without one stop the kernel.
  parser.m_vecCapital.resize(4);
  const Series cut = Call(Builtin_WINNER, {Series(kBars, 10.2)});
  // Exact equality: losing the records of bars 4 and 5 must not alter results already reached on
  // bars 0 to 3.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cut[i], full[i]) << "bar " << i;
  EXPECT_EQ(cut[4], N0);
  EXPECT_EQ(cut[5], N0);
  // With a window of 1, bar 3 still has its record and bar 4 is the first without one.
  const Series part = Call(Builtin_PPART, {Series(kBars, 1)});
  EXPECT_NE(part[3], N0);
  EXPECT_EQ(part[4], N0);
  // No bar records at all: nothing.
  parser.m_pKLine = nullptr;
  for (BuiltinHandler h : {Builtin_WINNER, Builtin_WINNEREX, Builtin_PPART}) {
    EXPECT_TRUE(AllNull(Call(h, {Series(kBars, 10.2)})));
  }
  EXPECT_TRUE(AllNull(Call(Builtin_LWINNER, {Series(kBars, 2), Series(kBars, 10.2)})));
  EXPECT_TRUE(AllNull(Call(Builtin_PWINNER, {Series(kBars, 2), Series(kBars, 10.2)})));
}

TEST_F(ChipHandlers, RecordsStayAsTheyWereAndRepeatedCallsAgree) {
  // A last close above 20 makes COST work on scaled copies.
  for (KLINE_ITEM& bar : raw) {
    // Only raw is shifted; m_vecKLine keeps the old prices. The last close becomes 30.5, and the
    // price 30.2 asked below is the earlier 10.2 plus the same 20.
    bar.close = bar.close + 20.0f, bar.high = bar.high + 20.0f, bar.low = bar.low + 20.0f;
    bar.open = bar.open + 20.0f;
  }
  const std::vector<KLINE_ITEM> before = raw;
  const std::vector<KLINE_ITEM> vecBefore = parser.m_vecKLine;
  const Series first = Call(Builtin_COST, {Series(kBars, 50)});
  const Series w1 = Call(Builtin_WINNER, {Series(kBars, 30.2)});
  // A scaling left behind in the records by the first call would show up as a different second
  // result.
  EXPECT_EQ(Call(Builtin_COST, {Series(kBars, 50)}), first);
  EXPECT_EQ(Call(Builtin_WINNER, {Series(kBars, 30.2)}), w1);
  EXPECT_EQ(std::memcmp(raw.data(), before.data(), raw.size() * sizeof(KLINE_ITEM)), 0);
  EXPECT_EQ(std::memcmp(parser.m_vecKLine.data(), vecBefore.data(), raw.size() * sizeof(KLINE_ITEM)), 0);
  Series close(kBars, N0);
  Builtin_CLOSE(&parser, 0, kBars, close.data(), nullptr, nullptr, 0);
  // The expected closes are the shifted ones, so CLOSE has to read the records behind m_pKLine and
  // not those in m_vecKLine.
  for (int i = 0; i < kBars; ++i) EXPECT_EQ(close[i], static_cast<double>(before[i].close));
}

TEST_F(ChipHandlers, WindowedWinnersTakeNoBlocksFromTheRegistry) {
  // Taken after the fixture is set up, so whatever the registry holds by then is not counted
  // against the handlers.
  const size_t blocks = helper.Registry().Size();
  Call(Builtin_LWINNER, {Series(kBars, 2), Series(kBars, 10.2)});
  Call(Builtin_PWINNER, {Series(kBars, 1), Series(kBars, 10.2)});
  Call(Builtin_PWINNER, {Series(kBars, 3), Series(kBars, 10.2)});
  EXPECT_EQ(helper.Registry().Size(), blocks);
}

TEST_F(ChipHandlers, MissingPayloadsLeaveTheOutputNull) {
  Series out(kBars, N0);
  for (BuiltinHandler h : {Builtin_COST, Builtin_COSTEX, Builtin_WINNER, Builtin_WINNEREX, Builtin_LWINNER,
                           Builtin_PWINNER, Builtin_PPART}) {
    EXPECT_EQ(h(&parser, 0, kBars, out.data(), nullptr, nullptr, 0), out.data());
    EXPECT_TRUE(AllNull(out));
    // Even without a parser the handler has to return the output pointer, so the null check must
    // come before any use of the context.
    EXPECT_EQ(h(nullptr, 0, kBars, out.data(), nullptr, nullptr, 0), out.data());
  }
}

TEST_F(ChipHandlers, PriceRangeOfTheRecords) {
  double hi = 0, lo = 0;
  ASSERT_TRUE(GetPriceRange(&parser, kBars, &hi, &lo));
  // The sum is made in float and then widened, as the fixture made the bar's high; a sum in double
  // would differ in the last digits.
  EXPECT_EQ(hi, static_cast<double>(10.5f + 0.12f));
  EXPECT_EQ(lo, static_cast<double>(10.0f - 0.09f));
  // With no bars the call fails but still overwrites both results with the starting values of the
  // search: the smallest normal positive double for the high and DBL_MAX for the low.
  EXPECT_FALSE(GetPriceRange(&parser, 0, &hi, &lo));
  EXPECT_EQ(hi, 2.2250738585072014e-308);
  EXPECT_EQ(lo, DBL_MAX);
}

}  // namespace
