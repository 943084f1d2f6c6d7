// K-line and index quote built-ins over a data context filled by hand.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <vector>

#include "ParserBase.h"
#include "builtins/Handlers.h"
#include "tests/support/EngineBarFixtures.h"

namespace {

// The null value. Call fills its output with it first, so a bar that a handler leaves alone reads
// back as DBL_MAX.
constexpr double N0 = DBL_MAX;
using Series = std::vector<double>;

// Prices come in as float while volume and amount are double. A literal such as 10.1 therefore
// loses precision here, and an expected price has to be written as double{10.1f}.
KLINE_ITEM Bar(int day, float open, float high, float low, float close, double volume,
               double amount, uint16_t adv = 0, uint16_t dec = 0) {
  KLINE_ITEM b = enginetest::PriceBar(enginetest::MakeTime(2015, 9, day), open, high, low, close, volume, amount);
  b.advance = adv;
  b.decline = dec;
  return b;
}

class QuoteBuiltins : public ::testing::Test {
 protected:
  void SetUp() override {
    // The volumes 123456 and 98765 are no multiples of 100, so a division that dropped the
    // fraction would show up in the VOL tests.
    parser_.m_vecKLine = {Bar(1, 10.0f, 10.5f, 9.8f, 10.1f, 123456, 1.5e6, 7, 3),
                          Bar(2, 10.1f, 11.0f, 10.0f, 10.9f, 200000, 2.0e6, 8, 2),
                          Bar(3, 10.9f, 11.2f, 10.7f, 11.0f, 98765, 1.1e6, 1, 9)};
    // The index bars share the days of the own bars but none of their values, so a handler that
    // reads the wrong vector cannot pass.
    parser_.m_vecIndexKLine = {Bar(1, 3000, 3010, 2990, 3005, 2.5e10, 3e11, 700, 300),
                               Bar(2, 3005, 3050, 3001, 3040, 2.6e10, 3.1e11, 800, 200),
                               Bar(3, 3040, 3041, 3000, 3010, 2.4e10, 2.9e11, 100, 900)};
  }

  // Runs a handler without payloads: whatever it returns can come only from the parser. Each call
  // also checks that the handler hands back the output pointer. A bar count above the vector sizes
  // is allowed and tests the bounds.
  Series Call(BuiltinHandler h, int bars = 3) {
    Series out(bars, N0);
    void* r = h(&parser_, 0, bars, out.data(), nullptr, nullptr, 0);
    EXPECT_EQ(r, out.data());
    return out;
  }

  void SetSecurity(uint8_t type, uint32_t market) {
    parser_.m_stockInfo.securityType = type;
    parser_.m_stockInfo.market = market;
  }

  CMyParserBase parser_;
};

TEST_F(QuoteBuiltins, PricesWidenTheSinglePrecisionFieldsExactly) {
  // The float nearest to 10.1 widens to this double. A handler that rounded back to the decimal
  // 10.1 would fail here.
  EXPECT_EQ(Call(Builtin_CLOSE)[0], 10.100000381469727);
  EXPECT_EQ(Call(Builtin_CLOSE), (Series{double{10.1f}, double{10.9f}, double{11.0f}}));
  EXPECT_EQ(Call(Builtin_C), Call(Builtin_CLOSE));
  EXPECT_EQ(Call(HighSeries), (Series{double{10.5f}, 11.0, double{11.2f}}));
  EXPECT_EQ(Call(Builtin_H), Call(HighSeries));
  EXPECT_EQ(Call(Builtin_LOW), (Series{double{9.8f}, 10.0, double{10.7f}}));
  EXPECT_EQ(Call(Builtin_L), Call(Builtin_LOW));
  EXPECT_EQ(Call(Builtin_OPEN), (Series{10.0, double{10.1f}, double{10.9f}}));
  EXPECT_EQ(Call(Builtin_O), Call(Builtin_OPEN));
  EXPECT_EQ(Call(Builtin_AMOUNT), (Series{1.5e6, 2.0e6, 1.1e6}));
  EXPECT_EQ(Call(Builtin_ADVANCE), (Series{7, 8, 1}));
  EXPECT_EQ(Call(Builtin_DECLINE), (Series{3, 2, 9}));
}

TEST_F(QuoteBuiltins, HighAndCloseReadTheRawBarsWhenPresent) {
  // The copy differs from the bar vector in three fields of bar 1, so each result tells which of
  // the two sources was read.
  std::vector<KLINE_ITEM> raw = parser_.m_vecKLine;
  raw[1].high = 99.5f;
  raw[1].close = 98.25f;
  raw[1].low = 1.0f;
  parser_.m_pKLine = raw.data();
  EXPECT_EQ(Call(HighSeries)[1], 99.5);
  EXPECT_EQ(Call(Builtin_CLOSE)[1], 98.25);
  EXPECT_EQ(Call(Builtin_LOW)[1], 10.0);  // LOW always reads the bar vector
  // The raw vector dies with this test body while parser_ lives on in the fixture, so the pointer
  // is cleared before it dangles.
  parser_.m_pKLine = nullptr;
}

TEST_F(QuoteBuiltins, VolumeDivisorBySecurityTypeAndMarket) {
  struct Case {
    uint8_t type;
    uint32_t market;
    double divisor;
  };
  // The type and the market decide together: type 4 gives 10 in market 0 but 1 in market 2, and
  // type 170 gives 1 even in market 0.
  const Case cases[] = {{2, 1, 100},  {1, 0, 100},  {169, 8, 100}, {21, 1, 100}, {4, 0, 10},
                        {8, 1, 10},   {171, 8, 10}, {11, 1, 1},    {2, 5, 1},    {0, 1, 1},
                        {4, 2, 1},    {170, 0, 1},  {168, 1, 100}};
  for (const Case& c : cases) {
    SetSecurity(c.type, c.market);
    const Series vol = Call(Builtin_VOL);
    EXPECT_EQ(vol[0], 123456 / c.divisor) << int{c.type} << "/" << c.market;
    EXPECT_EQ(Call(Builtin_V), vol);
    // VOL2 keeps the raw volume under each of these securities, whatever divisor VOL uses.
    EXPECT_EQ(Call(Builtin_VOL2)[0], 123456);
  }
  SetSecurity(2, 1);
  // A literal result, 123456 / 100, so the check does not lean on the divisor table above.
  EXPECT_EQ(Call(Builtin_VOL)[0], 1234.56);
}

TEST_F(QuoteBuiltins, IndexFieldsComeFromTheAlignedIndexBars) {
  EXPECT_EQ(Call(Builtin_INDEXO), (Series{3000, 3005, 3040}));
  EXPECT_EQ(Call(Builtin_INDEXH), (Series{3010, 3050, 3041}));
  EXPECT_EQ(Call(Builtin_INDEXL), (Series{2990, 3001, 3000}));
  EXPECT_EQ(Call(Builtin_INDEXC), (Series{3005, 3040, 3010}));
  EXPECT_EQ(Call(Builtin_INDEXA), (Series{3e11, 3.1e11, 2.9e11}));
  SetSecurity(2, 1);  // INDEXV divides by 100 whatever the security
  EXPECT_EQ(Call(Builtin_INDEXV), (Series{2.5e8, 2.6e8, 2.4e8}));
  EXPECT_EQ(Call(Builtin_INDEXADV), (Series{700, 800, 100}));
  EXPECT_EQ(Call(Builtin_INDEXDEC), (Series{300, 200, 900}));
}

TEST_F(QuoteBuiltins, WithoutAnIndexTheSlotsHoldTheOwnBars) {
  parser_.m_vecIndexKLine = parser_.m_vecKLine;  // what the creators store without an index
  EXPECT_EQ(Call(Builtin_INDEXC), Call(Builtin_CLOSE));
  EXPECT_EQ(Call(Builtin_INDEXADV), Call(Builtin_ADVANCE));
  const Series vol2 = Call(Builtin_VOL2);
  const Series indexV = Call(Builtin_INDEXV);
  // Both slots now hold the same bars, so the two differ by the fixed divisor alone: bar 0 gives
  // 123456 / 100 = 1234.56.
  for (size_t i = 0; i < vol2.size(); ++i) EXPECT_EQ(indexV[i], vol2[i] / 100);
}

TEST_F(QuoteBuiltins, ShortSourcesAndNoParserNeverReadPastTheData) {
  // A bar count larger than the vectors: the missing bars stay null.
  EXPECT_EQ(Call(Builtin_CLOSE, 5), (Series{double{10.1f}, double{10.9f}, 11.0, N0, N0}));
  parser_.m_vecIndexKLine.clear();
  EXPECT_EQ(Call(Builtin_INDEXC), (Series{N0, N0, N0}));
  Series out(2, N0);
  // Without a parser the handler must still return the output pointer and leave the nulls in
  // place.
  EXPECT_EQ(Builtin_VOL(nullptr, 0, 2, out.data(), nullptr, nullptr, 0), out.data());
  EXPECT_EQ(out, (Series{N0, N0}));
  // With zero bars the output vector is empty, and the handler must give its data pointer back
  // unchanged.
  EXPECT_EQ(Call(Builtin_OPEN, 0), Series{});
}

// VOL's unit over every security type and several markets, from the unit table: types of
// hundred-share lots and of ten-unit lots in the markets 0, 1 and 8, raw volume elsewhere.
TEST_F(QuoteBuiltins, VolumeDivisorOverEveryTypeAndMarket) {
  // A type found in neither this list nor the next one is expected to keep the raw volume in every
  // market.
  const std::vector<int> hundreds = {1,  2,  3,  5,  6,  7,  9,  10, 13, 14,  15,
                                     16, 17, 18, 19, 21, 40, 80, 81, 168, 169};
  const std::vector<int> tens = {4, 8, 171};
  auto in = [](const std::vector<int>& set, int v) {
    for (int s : set) {
      if (s == v) return true;
    }
    return false;
  };
  // 256 would turn into market 0 if the handler narrowed the market to eight bits, and 0xFFFFFFFF
  // would turn into -1 if it were read as signed. Both must count as markets without a unit.
  for (uint32_t market : {0u, 1u, 8u, 2u, 5u, 7u, 9u, 256u, 0xFFFFFFFFu}) {
    const bool unitMarket = market == 0 || market == 1 || market == 8;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int type = 0; type < 256; ++type) {
      SetSecurity(static_cast<uint8_t>(type), market);
      double divisor = 1;
      if (unitMarket && in(hundreds, type)) divisor = 100;
      else if (unitMarket && in(tens, type)) divisor = 10;
      const Series vol = Call(Builtin_VOL);
      // The expected values use the same double division, so exact equality holds. ASSERT stops at
      // the first wrong pair instead of reporting up to 2304 of them.
      ASSERT_EQ(vol, (Series{123456 / divisor, 200000 / divisor, 98765 / divisor}))
          << "type " << type << " market " << market;
      // INDEXV divides by 100 whatever the security.
      ASSERT_EQ(Call(Builtin_INDEXV), (Series{2.5e10 / 100, 2.6e10 / 100, 2.4e10 / 100}));
    }
  }
}

}  // namespace
