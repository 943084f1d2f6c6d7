// An engine keeps each bar field it reads as one read-only series, built on its first read and
// shared by every later read and run; no handler writes into it.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/EngineBarFixtures.h"
#include "tests/support/EngineLineRunner.h"
#include "FormulaCore.h"
#include "builtins/Handlers.h"
#include "engine/FormulaCoreHandle.h"

namespace {

using enginetest::RunLine;

// Checks that an engine builds a bar field such as CLOSE as one series, gives the same memory to
// later reads, and keeps it unchanged while handlers run. RandomBars supplies the input, and
// kFields ties each field name to its handlers and to an accessor that reads the expected value
// straight from a bar. The tests run formulas on an engine, then ask its m_barFields for the
// series and compare it with the bars. The bars stay in scope until the engine is destroyed, and
// each engine is released with FORMULA_CORE_Destroy.
std::vector<KLINE_ITEM> RandomBars(unsigned seed, int n) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> price(8.0f, 30.0f);
  std::uniform_int_distribution<int> count(0, 900);
  std::vector<KLINE_ITEM> bars(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    KLINE_ITEM& b = bars[static_cast<size_t>(i)];
    // Zeroes whatever the assignments below don't set, so no stray memory gets into the bars.
    std::memset(&b, 0, sizeof b);
    b.time = enginetest::SyntheticDay(2001, i, 15);
    b.open = price(rng);
    b.close = price(rng);
    // Highs start at about 39, above any open or close, which stay below about 30. Lows are a
    // separate draw from 0 to about 22, so they need not lie under the open or close of the same
    // bar.
    b.high = 31.0f + price(rng);
    b.low = price(rng) - 8.0f;
    // The added 0.5 keeps the volume above zero even when the count drawn is 0.
    b.volume = 100.0 * count(rng) + 0.5;
    b.amount = b.volume * 10.1;
    b.advance = static_cast<uint16_t>(count(rng));
    b.decline = static_cast<uint16_t>(count(rng));
  }
  return bars;
}

using Field = double (*)(const KLINE_ITEM&);
// The braces reject a narrowing conversion, so this stops compiling if the field becomes a double.
// The float is then widened exactly: a price stored as 10.1f is expected as about 10.1000004, not
// as 10.1.
double OpenOf(const KLINE_ITEM& b) { return float{b.open}; }
double HighOf(const KLINE_ITEM& b) { return float{b.high}; }
double LowOf(const KLINE_ITEM& b) { return float{b.low}; }
double CloseOf(const KLINE_ITEM& b) { return float{b.close}; }
// The braces accept a floating-point field but refuse an integer one, so a change of the field's
// type shows up at compile time.
double VolumeOf(const KLINE_ITEM& b) { return double{b.volume}; }
double AmountOf(const KLINE_ITEM& b) { return double{b.amount}; }
// Refuses a wider integer type for the field; the 16-bit value then converts to double without
// loss.
double AdvanceOf(const KLINE_ITEM& b) { return uint16_t{b.advance}; }
double DeclineOf(const KLINE_ITEM& b) { return uint16_t{b.decline}; }

// One row for each name of a field. The accessor gives the expected value independently of the
// handlers under test.
struct FieldCase {
  const char* name;
  BuiltinHandler handler;
  BuiltinHandler sameSeriesAs;  // the other name of the field
  Field field;
};

// Fields with two names appear twice, so each name gets its turn as the first one read. VOL2,
// AMOUNT, ADVANCE and DECLINE name themselves as the partner, which makes their second lookup a
// check that repeated reads give the same memory.
const FieldCase kFields[] = {
    {"OPEN", Builtin_OPEN, Builtin_O, OpenOf},       {"O", Builtin_O, Builtin_OPEN, OpenOf},
    {"HIGH", HighSeries, Builtin_H, HighOf},         {"H", Builtin_H, HighSeries, HighOf},
    {"LOW", Builtin_LOW, Builtin_L, LowOf},          {"L", Builtin_L, Builtin_LOW, LowOf},
    {"CLOSE", Builtin_CLOSE, Builtin_C, CloseOf},    {"C", Builtin_C, Builtin_CLOSE, CloseOf},
    {"VOL", Builtin_VOL, Builtin_V, VolumeOf},       {"V", Builtin_V, Builtin_VOL, VolumeOf},
    {"VOL2", Builtin_VOL2, Builtin_VOL2, VolumeOf},  {"AMOUNT", Builtin_AMOUNT, Builtin_AMOUNT, AmountOf},
    {"ADVANCE", Builtin_ADVANCE, Builtin_ADVANCE, AdvanceOf},
    {"DECLINE", Builtin_DECLINE, Builtin_DECLINE, DeclineOf}};

// Each field: the line an engine gives equals the bars' field on a first and a later run, the
// series is built once (the same memory on every read, under either name) and holds the field.
TEST(EngineSharedBarFields, EachFieldIsBuiltOnceAndHoldsTheBars) {
  const std::vector<KLINE_ITEM> bars = RandomBars(7, 300);
  for (const FieldCase& c : kFields) {
    SCOPED_TRACE(c.name);
    // A new engine for each row, so the series is first read under this row's name and not left
    // over from another row.
    CFormulaCore* core = enginetest::NoDataEngine(bars);
    ASSERT_NE(core, nullptr);
    std::vector<double> want;
    for (const KLINE_ITEM& b : bars) want.push_back(c.field(b));
    for (int run = 0; run < 2; ++run) {
      // Adding 0 makes the line a computed result instead of the bare field. The test values are
      // not negative, so the sum keeps their exact bits and memcmp can be used.
      const std::vector<double> line = RunLine(core, "X", std::string(c.name) + "+0");
      ASSERT_EQ(line.size(), bars.size());
      EXPECT_EQ(std::memcmp(line.data(), want.data(), sizeof(double) * want.size()), 0) << "run " << run;
    }
    CBarFieldSeries& shared = core->m_parser.m_barFields;
    const double* series = shared.Get(core->m_parser, c.handler);
    ASSERT_NE(series, nullptr);
    // Compares addresses, not contents: a second series with equal values would fail here.
    EXPECT_EQ(shared.Get(core->m_parser, c.sameSeriesAs), series);
    EXPECT_EQ(std::memcmp(series, want.data(), sizeof(double) * want.size()), 0);
    FORMULA_CORE_Destroy(core);
  }
}

TEST(EngineSharedBarFields, OnlyAnEngineSharesAndOnlyBarFields) {
  const std::vector<KLINE_ITEM> bars = RandomBars(8, 50);
  CFormulaCore* core = enginetest::NoDataEngine(bars);
  ASSERT_NE(core, nullptr);
  CBarFieldSeries& shared = core->m_parser.m_barFields;
  // These handlers don't deliver a bar field, and the null one is no handler at all; null tells
  // the caller that there is nothing shared to use.
  for (BuiltinHandler other : {Builtin_MA, Builtin_INDEXC, Builtin_OP_ADD, static_cast<BuiltinHandler>(nullptr)})
    EXPECT_EQ(shared.Get(core->m_parser, other), nullptr);
  FORMULA_CORE_Destroy(core);

  CMyParser plain;
  EXPECT_EQ(plain.SharedBarField(nullptr), nullptr);
}

// Without bars nothing is shared, and a series built over other bars is not handed out: the
// handler runs as usual.
TEST(EngineSharedBarFields, NothingSharedWithoutBarsOrOverOtherBars) {
  const std::vector<KLINE_ITEM> bars = RandomBars(9, 40);
  CFormulaCore* core = enginetest::NoDataEngine(bars);
  ASSERT_NE(core, nullptr);
  CEngineParser& parser = core->m_parser;
  const double* close = parser.m_barFields.Get(parser, Builtin_CLOSE);
  ASSERT_NE(close, nullptr);
  const int count = parser.m_pHelper->GetBarCount();
  // The series was built for 40 bars and the helper now reports 39, so it no longer fits and must
  // not be handed out.
  parser.m_pHelper->SetBarCount(count - 1);
  EXPECT_EQ(parser.m_barFields.Get(parser, Builtin_CLOSE), nullptr);
  // OPEN has not been read yet, so this covers a first read without bars, not the rejection of an
  // existing series.
  parser.m_pHelper->SetBarCount(0);
  EXPECT_EQ(parser.m_barFields.Get(parser, Builtin_OPEN), nullptr);
  parser.m_pHelper->SetBarCount(count);
  // The same address as at the start: the mismatch only held the series back and did not discard
  // or rebuild it.
  EXPECT_EQ(parser.m_barFields.Get(parser, Builtin_CLOSE), close);
  FORMULA_CORE_Destroy(core);
}

// Handlers of every family that take series read the shared fields and never write into them:
// after runs of all of them the fields still hold the bars, and a re-run gives every line as
// the first run did.
TEST(EngineSharedBarFields, NoHandlerWritesIntoTheFieldsItReads) {
  const char* expressions[] = {
      "MA(C,5)", "EMA(C,7)-EMA(O,3)", "SMA(C,5,2)", "WMA(H,4)", "DMA(C,0.3)", "TMA(C,0.9,0.1)", "XMA(L,5)",
      "MULAR(C/20,3)", "SUM(V,4)", "MEMA(C,3)", "REF(C,2)", "REFX(C,2)", "REFV(H,1)", "HHV(H,5)", "LLV(L,5)",
      "HHVBARS(H,6)", "LLVBARS(L,6)", "STD(C,5)", "VAR(C,5)", "AVEDEV(C,5)", "SLOPE(C,5)", "FORCAST(C,5)",
      "DEVSQ(C,4)", "COUNT(C>O,5)", "EVERY(C>O,2)", "EXIST(C>O,3)", "BARSLAST(C>O)", "CROSS(C,O)",
      "FILTER(C>O,3)", "BACKSET(C>O,2)", "IF(C>O,H,L)", "MAX(C,O)", "MIN(H,L)", "ABS(C-O)", "SQRT(C)",
      "LN(C)", "MOD(C,3)", "NOT(C>O)", "VALUEWHEN(C>O,H)", "LAST(C>O,5,1)", "RANGE(C,L,H)",
      "BETWEEN(C,L,H)", "TOPRANGE(C)", "LOWRANGE(C)", "FINDHIGH(H,0,10,1)", "FINDLOW(L,0,10,2)",
      "ZIG(3,10)", "PEAK(3,10,1)", "SAR(4,2,20)", "WINNER(C)", "COST(50)", "TR", "CONST(C)", "SUMBARS(V,5000)",
      "UPNDAY(C,3)", "NDAY(C,O,2)", "FRACPART(C)", "INTPART(C)", "ROUND(C)", "POW(C,2)", "COVAR(C,O,5)",
      "RELATE(C,O,5)", "HOD(C,10)", "LOD(C,10)", "TFILTER(C>O,C<O,1)", "BARSCOUNT(C)", "DRAWNULL+C"};
  const std::vector<KLINE_ITEM> bars = RandomBars(10, 400);
  std::string source;
  std::vector<std::string> names;
  for (size_t i = 0; i < sizeof expressions / sizeof expressions[0]; ++i) {
    // The number keeps each line name apart from the field name L, which the expressions use. The
    // source begins "L0:MA(C,5);L1:".
    names.push_back(std::string("L").append(std::to_string(i)));
    source += names.back() + ":" + expressions[i] + ";";
  }
  // Drawing calls read the fields too, but they have no name here, so they are covered by the
  // field check below and not by the line comparison.
  source += "STICKLINE(C>O,O,C,1,0);DRAWTEXT(C>O,H,'x');POLYLINE(C>O,C);";
  CFormulaCore* core = enginetest::NoDataEngine(bars);
  ASSERT_NE(core, nullptr);
  std::vector<std::vector<double>> first;
  for (int run = 0; run < 2; ++run) {
    char err[1024] = "";
    int count = 0;
    OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core, source.c_str(), &count, err);
    ASSERT_NE(cursor, nullptr) << err;
    // Must hold before count is used as the length for copying and comparing the lines.
    ASSERT_EQ(count, static_cast<int>(bars.size()));
    for (size_t i = 0; i < names.size(); ++i) {
      const double* line = FORMULA_CORE_GetResult(core, cursor, names[i].c_str());
      ASSERT_NE(line, nullptr) << expressions[i];
      if (run == 0) {
        // Copies the values, so the later comparison doesn't depend on what the second run does
        // with the engine's own memory.
        first.emplace_back(line, line + count);
      } else {
        // Compares bits, so a NaN matches itself, which it would not do with ==.
        EXPECT_EQ(std::memcmp(line, first[i].data(), sizeof(double) * static_cast<size_t>(count)), 0)
            << expressions[i];
      }
    }
    CEngineParser& parser = core->m_parser;
    // Done after each run, so a handler that wrote into a field is caught in the run where it
    // happened, with the field and bar named.
    for (const FieldCase& c : kFields) {
      const double* series = parser.m_barFields.Get(parser, c.handler);
      ASSERT_NE(series, nullptr);
      for (size_t b = 0; b < bars.size(); ++b)
        ASSERT_EQ(series[b], c.field(bars[b])) << c.name << " bar " << b << " after run " << run;
    }
  }
  FORMULA_CORE_Destroy(core);
}

}  // namespace
