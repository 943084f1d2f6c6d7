// Running formulas on an engine and reading the output lines back.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/EngineLineRunner.h"
#include "tests/support/EngineBarFixtures.h"
#include "Formula.h"
#include "FormulaCore.h"
#include "engine/FormulaCoreHandle.h"

namespace {

using enginetest::MakeBar;
using enginetest::MakeTime;

// Runs formula text and FORMULA structs on an engine through the FORMULA_CORE_ functions and
// checks the results. A typical test builds bars with RisingBars, gives them to EngineOn, runs a
// formula to get an OUTPUT_CURSOR, then reads the lines with Walk or one line by name with
// FORMULA_CORE_GetResult. One engine carries state from run to run: output lines, parameter
// constants and the stop flag stay, so the order of runs on the same core matters. Names, values
// and bar times are read through pointers handed out by the engine, so they are used while the
// core is alive.
const KLINE_TIME kStart = MakeTime(2015, 1, 1, 0, 0, 0);
const KLINE_TIME kEnd = MakeTime(2015, 12, 31, 0, 0, 0);

using enginetest::EnginePtr;

// The prices form a rising sawtooth, not a steady climb: bar 16 is given 14.0, bar 17 drops back
// to 10.5. The steps are multiples of 0.25, which float holds exactly, so they bring no rounding
// into the comparisons.
std::vector<KLINE_ITEM> RisingBars(int n, int period = 9) {
  (void)period;
  std::vector<KLINE_ITEM> bars;
  for (int i = 0; i < n; ++i) {
    // Days stop at 28 so that the date is valid in any month. Bar 28 becomes 1 February 2010, and
    // bar 336 (28 * 12) starts 2011.
    const int day = 1 + i % 28;
    const int month = 1 + (i / 28) % 12;
    const int year = 2010 + i / (28 * 12);
    bars.push_back(MakeBar(MakeTime(year, month, day), 10.0f + 0.25f * static_cast<float>(i % 17) +
                                                           0.5f * static_cast<float>(i / 17)));
  }
  return bars;
}

// The engine gets a raw pointer and a count. The tests declare the bars before the core, so the
// vector is destroyed after the engine. The bars date from 2010, outside kStart to kEnd, yet a run
// still reports all 30 of 30 bars.
EnginePtr EngineOn(const std::vector<KLINE_ITEM>& bars, int period = 9) {
  return EnginePtr(FORMULA_CORE_Create_Use_KLine_Data(nullptr, nullptr, nullptr, 0, period, 5, "600000", kStart,
                                                      kEnd, bars.data(), static_cast<int>(bars.size())));
}

// Copy of one OUTPUT_ITEM as the walk returned it. The pointers are borrowed, not owned. A null
// name marks a drawing block, while an unnamed line has an empty string.
struct Output {
  const char* name;
  void* data;
  int32_t lineStyle, color, thickness;
  const KLINE_TIME* barTimes;
};

// Collects what the cursor yields until the call returns false. The same cursor goes into each
// call, which moves it on, so a second walk from the start needs a fresh cursor. The old flag
// picks the older walk function, which orders and styles drawing blocks differently.
std::vector<Output> Walk(CFormulaCore* core, OUTPUT_CURSOR* cursor, bool old = false) {
  std::vector<Output> out;
  for (;;) {
    OUTPUT_ITEM item;
    std::memset(&item, 0, sizeof(item));
    // The address of the local vector can't be a real bar-time array, so finding it still in the
    // item afterwards proves that the call left barTimes alone. Such items are stored with null.
    const KLINE_TIME* sentinel = reinterpret_cast<const KLINE_TIME*>(&out);
    item.barTimes = sentinel;
    const bool more = old ? FORMULA_CORE_GetNextOutput_old(core, cursor, &item)
                          : FORMULA_CORE_GetNextOutput(core, cursor, &item);
    if (!more) break;
    out.push_back(Output{item.name, item.data, item.lineStyle, item.color, item.thickness,
                         item.barTimes == sentinel ? nullptr : item.barTimes});
    // Ends the loop if a cursor stops advancing; the result then holds 101 entries, which fails
    // the size checks of the callers.
    if (out.size() > 100) break;
  }
  return out;
}

TEST(EngineRun, ZeroBarsCompileAndReturnACursorWithoutRunning) {
  EnginePtr core(FORMULA_CORE_Create(nullptr, nullptr, nullptr, 0, 9, 1, "600000", kStart, kEnd));
  ASSERT_NE(core, nullptr);
  // Starts at -1 so that the 0 expected below must have been written by the run.
  int barCount = -1;
  char err[1024] = "untouched";
  OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core.get(), "X:CLOSE;", &barCount, err);
  ASSERT_NE(cursor, nullptr) << err;
  EXPECT_EQ(barCount, 0);
  // A successful run leaves the error buffer as it was, so callers must tell success by the
  // returned cursor and not by the text.
  EXPECT_STREQ(err, "untouched");
  EXPECT_EQ(cursor->drawIndex, 0);
  EXPECT_EQ(cursor->lineIndex, 0);
  const std::vector<Output> lines = Walk(core.get(), cursor);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_STREQ(lines[0].name, "X");
  EXPECT_EQ(lines[0].barTimes, nullptr);  // left as the caller set it
}

TEST(EngineRun, NamedAndUnnamedLinesWithTheirValues) {
  const std::vector<KLINE_ITEM> bars = RisingBars(30);
  EnginePtr core = EngineOn(bars);
  int barCount = 0;
  char err[1024] = "";
  OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core.get(), "C; MA1:MA(C,5),COLORRED,LINETHICK3;", &barCount, err);
  ASSERT_NE(cursor, nullptr) << err;
  EXPECT_EQ(barCount, 30);
  const std::vector<Output> lines = Walk(core.get(), cursor);
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_NE(lines[0].name, nullptr);
  // The walk reports an unnamed line with an empty name, but a lookup needs the generated name
  // "<UNNAMED>1", as checked further down.
  EXPECT_STREQ(lines[0].name, "");
  // Without style words a line has colour -1 and thickness 1; COLORRED and LINETHICK3 on the
  // second line replace them with 0x0000FF (red in the low byte) and 3.
  EXPECT_EQ(lines[0].color, -1);
  EXPECT_EQ(lines[0].thickness, 1);
  ASSERT_NE(lines[0].data, nullptr);
  const auto* close = static_cast<const double*>(lines[0].data);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(close[i], static_cast<double>(bars[i].close)) << i;
  EXPECT_EQ(lines[0].barTimes, core->Context().m_vecKLineTime.data());
  EXPECT_EQ(FORMULA_CORE_GetResult(core.get(), cursor, "<UNNAMED>1"), lines[0].data);

  EXPECT_STREQ(lines[1].name, "MA1");
  EXPECT_EQ(lines[1].color, 0x0000FF);
  EXPECT_EQ(lines[1].thickness, 3);
  const auto* ma = static_cast<const double*>(lines[1].data);
  // A five-bar average has no value before index 4, and DBL_MAX is the engine's mark for "no
  // value". Code that sums or scales a line must skip these entries first.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ma[i], DBL_MAX) << i;
  double sum = 0;
  for (int i = 0; i < 5; ++i) sum += bars[i].close;
  EXPECT_NEAR(ma[4], sum / 5, 1e-12);
  // The lookup ignores case and gives the same memory as the walk. It also works here after the
  // cursor has been walked to its end.
  EXPECT_EQ(FORMULA_CORE_GetResult(core.get(), cursor, "ma1"), lines[1].data);
  EXPECT_EQ(FORMULA_CORE_GetResult(nullptr, cursor, "ma1"), nullptr);
  EXPECT_EQ(FORMULA_CORE_GetResult(core.get(), cursor, nullptr), nullptr);
}

TEST(EngineRun, OnlyOutputLinesAreFoundByName) {
  const std::vector<KLINE_ITEM> bars = RisingBars(10);
  EnginePtr core = EngineOn(bars);
  char err[1024] = "";
  OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core.get(), "X:=C*2; Y:X+1;", nullptr, err);
  ASSERT_NE(cursor, nullptr) << err;
  // A name assigned with := is usable inside the formula, as Y shows, but is not an output line,
  // so looking it up gives null.
  EXPECT_EQ(FORMULA_CORE_GetResult(core.get(), cursor, "X"), nullptr);
  const double* y = FORMULA_CORE_GetResult(core.get(), cursor, "y");
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y[3], bars[3].close * 2.0 + 1.0);
}

TEST(EngineRun, MacdMatchesAStraightforwardComputation) {
  const std::vector<KLINE_ITEM> bars = RisingBars(200);
  EnginePtr core = EngineOn(bars);
  int barCount = 0;
  char err[1024] = "";
  OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(
      core.get(), "DIF:EMA(CLOSE,12)-EMA(CLOSE,26); DEA:EMA(DIF,9); MACD:(DIF-DEA)*2,COLORSTICK;", &barCount, err);
  ASSERT_NE(cursor, nullptr) << err;
  const std::vector<Output> lines = Walk(core.get(), cursor);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_STREQ(lines[2].name, "MACD");
  // The reference average is seeded with the first value and then weighs the new value by 2/(n+1):
  // for n = 12 that is 2/13 new and 11/13 previous. It reads x[0], so the input must not be empty.
  auto ema = [](const std::vector<double>& x, int n) {
    std::vector<double> y(x.size());
    y[0] = x[0];
    for (size_t i = 1; i < x.size(); ++i) y[i] = (2.0 * x[i] + (n - 1) * y[i - 1]) / (n + 1);
    return y;
  };
  std::vector<double> c;
  for (const KLINE_ITEM& b : bars) c.push_back(b.close);
  const std::vector<double> e12 = ema(c, 12), e26 = ema(c, 26);
  std::vector<double> dif(c.size());
  for (size_t i = 0; i < c.size(); ++i) dif[i] = e12[i] - e26[i];
  const std::vector<double> dea = ema(dif, 9);
  const auto* macd = static_cast<const double*>(lines[2].data);
  // The engine may order its arithmetic differently from this reference, so the comparison allows
  // 1e-9 instead of asking for equal bits.
  for (size_t i = 0; i < c.size(); ++i) EXPECT_NEAR(macd[i], (dif[i] - dea[i]) * 2, 1e-9) << i;
}

TEST(EngineRun, LaterRunsAddToTheLinesOfEarlierOnes) {
  const std::vector<KLINE_ITEM> bars = RisingBars(8);
  EnginePtr core = EngineOn(bars);
  char err[1024] = "";
  OUTPUT_CURSOR* first = FORMULA_CORE_ExecSrcCode(core.get(), "A:C;", nullptr, err);
  ASSERT_NE(first, nullptr) << err;
  OUTPUT_CURSOR* second = FORMULA_CORE_ExecSrcCode(core.get(), "B:O;", nullptr, err);
  ASSERT_NE(second, nullptr) << err;
  EXPECT_NE(first, second);
  // The first cursor was made before B existed and still lists both lines: a cursor is a position
  // in the engine's shared list, not a snapshot of one run.
  for (OUTPUT_CURSOR* cursor : {second, first}) {
    const std::vector<Output> lines = Walk(core.get(), cursor);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_STREQ(lines[0].name, "A");
    EXPECT_STREQ(lines[1].name, "B");
    EXPECT_EQ(static_cast<const double*>(lines[0].data)[2], static_cast<double>(bars[2].close));
  }
}

TEST(EngineRun, CompileErrorLeavesTheBarCountAndReturnsNull) {
  const std::vector<KLINE_ITEM> bars = RisingBars(8);
  EnginePtr core = EngineOn(bars);
  int barCount = 1234;
  char err[1024];
  // Filled without a terminator, so the strnlen check below passes only if the failing run ended
  // its message with a zero byte.
  std::memset(err, 'x', sizeof(err));
  EXPECT_EQ(FORMULA_CORE_ExecSrcCode(core.get(), "A:C+;", &barCount, err), nullptr);
  EXPECT_EQ(barCount, 1234);
  EXPECT_LT(strnlen(err, sizeof(err)), sizeof(err));
  EXPECT_NE(std::string(err).find("--"), std::string::npos) << err;
}

TEST(EngineRun, LongErrorTextIsCutAtACharacterBoundaryWithinTheBuffer) {
  const std::vector<KLINE_ITEM> bars = RisingBars(8);
  EnginePtr core = EngineOn(bars);
  // A long line of double-byte names ending in a syntax error: the message's context is long.
  std::string source = "A:C;\nB:";
  // Adds 1400 bytes, more than the 1024 that a message may take, so an error that quotes this line
  // has to be cut.
  for (int i = 0; i < 700; ++i) source += "\xB9\xC9";  // GBK characters
  source += "+;";
  // The 76 bytes past 1024 are a guard zone: they keep their 'x' unless the engine writes too far.
  char err[1100];
  std::memset(err, 'x', sizeof(err));
  EXPECT_EQ(FORMULA_CORE_ExecSrcCode(core.get(), source.c_str(), nullptr, err), nullptr);
  const size_t len = strnlen(err, sizeof(err));
  ASSERT_LT(len, 1024u);
  EXPECT_GT(len, 0u);
  EXPECT_EQ(err[1023 + 1], 'x');  // nothing written past the 1024 bytes
  // The text ends on a whole character: walking it never leaves a lead byte without its pair.
  size_t i = 0;
  while (i < len) i += (static_cast<unsigned char>(err[i]) >= 0x81 && static_cast<unsigned char>(err[i]) <= 0xFE) ? 2 : 1;
  // A cut through a pair would leave a lead byte last, and the step of 2 would carry i to len + 1.
  EXPECT_EQ(i, len);
}

TEST(EngineRun, NullArgumentsFailWithAMessage) {
  char err[1024] = "";
  EXPECT_EQ(FORMULA_CORE_ExecSrcCode(nullptr, "A:C;", nullptr, err), nullptr);
  EXPECT_GT(std::strlen(err), 0u);
  EXPECT_EQ(FORMULA_CORE_ExecSrcCode(nullptr, "A:C;", nullptr, nullptr), nullptr);
  const std::vector<KLINE_ITEM> bars = RisingBars(4);
  EnginePtr core = EngineOn(bars);
  // Cleared so that the next length check sees the message of the next call and not the one left
  // by the null engine.
  err[0] = '\0';
  // The argument order differs between the run functions: here the bar count and error buffer come
  // before the formula, while FORMULA_CORE_ExecSrcCode takes the source first.
  EXPECT_EQ(FORMULA_CORE_Exec_Formula(core.get(), nullptr, err, nullptr), nullptr);
  EXPECT_GT(std::strlen(err), 0u);
  EXPECT_EQ(FORMULA_CORE_ExecSrcCode(core.get(), nullptr, nullptr, err), nullptr);  // empty input
  EXPECT_FALSE(FORMULA_CORE_GetNextOutput(core.get(), nullptr, nullptr));
  // No error buffer and no bar-count pointer: every run function still fails cleanly.
  EXPECT_EQ(FORMULA_CORE_Exec(core.get(), 0, "NO SUCH FORMULA", nullptr, nullptr), nullptr);
  EXPECT_EQ(FORMULA_CORE_Exec(nullptr, 0, "X", nullptr, nullptr), nullptr);
  EXPECT_EQ(FORMULA_CORE_Exec_Formula(core.get(), nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(FORMULA_CORE_Exec_Formula_ExtraConst(core.get(), nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(FORMULA_CORE_ExecSrcCode(core.get(), "A:C+;", nullptr, nullptr), nullptr);
  // Both cursor positions are negative, and both walks must refuse them instead of indexing with
  // them.
  OUTPUT_CURSOR bad{-5, -3};
  OUTPUT_ITEM item{};
  EXPECT_FALSE(FORMULA_CORE_GetNextOutput(core.get(), &bad, &item));
  EXPECT_FALSE(FORMULA_CORE_GetNextOutput_old(core.get(), &bad, &item));
}

// A FORMULA with parameters.
struct ParamFormula {
  // Builds a FORMULA whose pointers lead into this object's own src and params. The object must
  // therefore stay in place and unchanged in size while formula is in use; a copy's formula would
  // still point at the source object. For a value of 5 the slots hold 5 to 24 and the default is
  // -5, so a result shows which slot was read.
  ParamFormula(const char* source, std::vector<std::pair<const char*, double>> values) : src(source) {
    std::memset(&formula, 0, sizeof(formula));
    for (const auto& [name, v] : values) {
      FORMULA_PARA p;
      std::memset(&p, 0, sizeof(p));
      // Copies at most size - 1 bytes; the memset before it supplies the terminator for a name
      // that fills the array.
      std::strncpy(p.name, name, sizeof(p.name) - 1);
      p.def = -v;  // distinct from every per-period value
      for (int k = 0; k < 20; ++k) p.value[k] = v + k;
      params.push_back(p);
    }
    formula.src = src.data();
    // Taken after the loop, because push_back can move the elements and leave an earlier pointer
    // dangling.
    formula.para = params.data();
    formula.paracount = static_cast<int32_t>(params.size());
  }
  std::string src;
  std::vector<FORMULA_PARA> params;
  FORMULA formula;
};

// A missing line gives -12345, a value no test expects, so the comparison fails with a readable
// number instead of reading through null.
double FirstValue(CFormulaCore* core, OUTPUT_CURSOR* cursor, const char* name) {
  const double* v = FORMULA_CORE_GetResult(core, cursor, name);
  return v != nullptr ? v[0] : -12345.0;
}

TEST(EngineRun, ParametersTakeTheEnginesPeriodAndKeepTheirFirstValue) {
  const std::vector<KLINE_ITEM> bars = RisingBars(6);
  EnginePtr core = EngineOn(bars, 9);
  ParamFormula f("X:N;", {{"N", 5}});  // value[9] = 14
  char err[1024] = "";
  int barCount = 0;
  OUTPUT_CURSOR* cursor = FORMULA_CORE_Exec_Formula(core.get(), &barCount, err, &f.formula);
  ASSERT_NE(cursor, nullptr) << err;
  EXPECT_EQ(barCount, 6);
  const double* x = FORMULA_CORE_GetResult(core.get(), cursor, "X");
  ASSERT_NE(x, nullptr);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(x[i], 14.0);
  f.params[0].value[9] = 100;
  // Slot 9 of this N is 59, and the earlier formula's slot was just changed to 100. Y still gives
  // 14, so the constant belongs to the engine from its first use and neither change reaches it.
  ParamFormula g("Y:N;", {{"N", 50}});
  cursor = FORMULA_CORE_Exec_Formula(core.get(), nullptr, err, &g.formula);
  ASSERT_NE(cursor, nullptr) << err;
  EXPECT_EQ(FirstValue(core.get(), cursor, "Y"), 14.0);  // the constant keeps its first value
}

TEST(EngineRun, PeriodOutsideTheParameterSlotsUsesTheDefault) {
  const std::vector<KLINE_ITEM> bars = RisingBars(3);
  // The slots run from 0 to 19, so -1 and 20 are the nearest periods outside them on either side.
  // Each engine is new, since a kept constant would hide the later cases.
  for (int period : {-1, 20, 1000}) {
    EnginePtr core = EngineOn(bars, period);
    ParamFormula f("X:N;", {{"N", 5}});
    char err[1024] = "";
    OUTPUT_CURSOR* cursor = FORMULA_CORE_Exec_Formula(core.get(), nullptr, err, &f.formula);
    ASSERT_NE(cursor, nullptr) << err;
    EXPECT_EQ(FirstValue(core.get(), cursor, "X"), -5.0) << period;
  }
}

HOST_VECTOR VectorOf(std::vector<EXTRA_CONST>& v) { return enginetest::HostVectorOf(v); }

TEST(EngineRun, ExtraConstantsAreSeriesUsedInPlace) {
  const std::vector<KLINE_ITEM> bars = RisingBars(4);
  EnginePtr core = EngineOn(bars, 9);
  ParamFormula f("X:EXT+N; Y:N;", {{"N", 1}});  // N is 10 at period 9
  // One value for each of the four bars. X adds N to each: 1 + 10 = 11 on the first bar and 4 + 10
  // = 14 on the last.
  std::vector<double> ext = {1, 2, 3, 4};
  std::vector<double> clash = {7, 7, 7, 7};
  std::vector<EXTRA_CONST> extras(3);
  extras[0].name = "ext";
  extras[0].series = ext.data();
  extras[1].name = "N";  // named like a parameter: the parameter wins
  extras[1].series = clash.data();
  extras[2].name = "NOVALUES";  // no series: skipped
  extras[2].series = nullptr;
  HOST_VECTOR list = VectorOf(extras);
  char err[1024] = "";
  OUTPUT_CURSOR* cursor = FORMULA_CORE_Exec_Formula_ExtraConst(core.get(), nullptr, err, &f.formula, &list);
  ASSERT_NE(cursor, nullptr) << err;
  const double* x = FORMULA_CORE_GetResult(core.get(), cursor, "X");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x[0], 11.0);
  EXPECT_EQ(x[3], 14.0);
  // The clashing series would give 7 here; 10 is slot 9 of the parameter N.
  EXPECT_EQ(FirstValue(core.get(), cursor, "Y"), 10.0);
  // A null list is no extra constant at all.
  ParamFormula g("Z:C;", {});
  EXPECT_NE(FORMULA_CORE_Exec_Formula_ExtraConst(core.get(), nullptr, err, &g.formula, nullptr), nullptr);
}

TEST(EngineRun, NullValueTest) {
  const std::vector<KLINE_ITEM> bars = RisingBars(2);
  EnginePtr core = EngineOn(bars);
  // The test for "no value" is an exact match with DBL_MAX, which this literal spells out. The
  // next smaller double and NaN both count as ordinary values.
  EXPECT_TRUE(FORMULA_CORE_IsNullValue(core.get(), 1.7976931348623157e308));
  EXPECT_FALSE(FORMULA_CORE_IsNullValue(core.get(), 0.0));
  EXPECT_FALSE(FORMULA_CORE_IsNullValue(core.get(), std::nextafter(DBL_MAX, 0.0)));
  EXPECT_FALSE(FORMULA_CORE_IsNullValue(core.get(), NAN));
}

}  // namespace

namespace {

TEST(EngineRunDrawing, BothWalksHandOutTheDrawingBlock) {
  const std::vector<KLINE_ITEM> bars = RisingBars(6);
  EnginePtr core = EngineOn(bars);
  char err[1024] = "";
  OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core.get(), "STICKLINE(C>O,O,C,2,0),COLORRED;", nullptr, err);
  ASSERT_NE(cursor, nullptr) << err;
  const CMyParserBase& ctx = core->Context();
  ASSERT_EQ(ctx.m_vecDrawOutput.size(), 1u);
  void* block = ctx.m_vecDrawOutput[0];
  ASSERT_NE(block, nullptr);

  const std::vector<Output> lines = Walk(core.get(), cursor);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].name, nullptr);
  EXPECT_EQ(lines[0].data, block);
  EXPECT_EQ(lines[0].color, 0x0000FF);
  EXPECT_EQ(lines[0].barTimes, ctx.m_vecKLineTime.data());

  OUTPUT_CURSOR* again = FORMULA_CORE_ExecSrcCode(core.get(), "", nullptr, err);
  EXPECT_EQ(again, nullptr);  // an empty source does not compile
  // The first walk used up the cursor of the run, and the failed run gave none, so the old walk
  // starts from a hand-made cursor at the beginning. The block from the earlier run is still
  // there.
  OUTPUT_CURSOR oldCursor{0, 0};
  const std::vector<Output> old = Walk(core.get(), &oldCursor, true);
  ASSERT_EQ(old.size(), 2u);
  EXPECT_EQ(old[0].name, nullptr);
  EXPECT_EQ(old[0].data, block);
  EXPECT_EQ(old[0].color, 0x0000FF);
  ASSERT_NE(old[1].name, nullptr);  // the same line once more, by its (empty) name
  EXPECT_STREQ(old[1].name, "");
  EXPECT_NE(old[1].data, block);
}

TEST(EngineRunDrawing, OldWalkGivesDefaultStyleToBlocksWithoutALine) {
  const std::vector<KLINE_ITEM> bars = RisingBars(6);
  EnginePtr core = EngineOn(bars);
  char err[1024] = "";
  OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(
      core.get(), "X:=STICKLINE(C>O,O,C,2,0); Y:=STICKLINE(C<O,O,C,2,0); A:C,COLORRED,LINETHICK2;", nullptr, err);
  ASSERT_NE(cursor, nullptr) << err;
  ASSERT_EQ(core->Context().m_vecDrawOutput.size(), 2u);
  // The old walk gives the blocks first and the named lines after them: two blocks and A make
  // three items. It styles block i from output line i, so block 0 takes the red and thickness 2 of
  // A although X made it.
  const std::vector<Output> old = Walk(core.get(), cursor, true);
  ASSERT_EQ(old.size(), 3u);
  EXPECT_EQ(old[0].color, 0x0000FF);  // from line 0
  EXPECT_EQ(old[0].thickness, 2);
  EXPECT_EQ(old[1].name, nullptr);  // block 1 has no line 1: default style
  EXPECT_EQ(old[1].color, -1);
  EXPECT_EQ(old[1].thickness, 1);
  EXPECT_EQ(old[1].lineStyle, 0);
  EXPECT_STREQ(old[2].name, "A");
}

}  // namespace

namespace {

TEST(EngineRun, RunsDoNotClearTheStopFlag) {
  const std::vector<KLINE_ITEM> bars = RisingBars(5);
  EnginePtr core = EngineOn(bars);
  char err[1024] = "";
  ASSERT_NE(FORMULA_CORE_ExecSrcCode(core.get(), "A:C;", nullptr, err), nullptr) << err;
  core->Context().m_bSkip = 1;  // as the TESTSKIP built-in sets it
  // With the flag set the run still compiles, adds B to the lines and returns a cursor, so a
  // non-null cursor doesn't prove that the values were computed.
  OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core.get(), "B:O+100;", nullptr, err);
  ASSERT_NE(cursor, nullptr) << err;
  EXPECT_EQ(core->Context().m_bSkip, 1);
  const double* a = FORMULA_CORE_GetResult(core.get(), cursor, "A");
  const double* b = FORMULA_CORE_GetResult(core.get(), cursor, "B");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a[4], static_cast<double>(bars[4].close));  // the first run's values stay
  for (int i = 0; i < 5; ++i) EXPECT_NE(b[i], bars[i].open + 100.0) << i;  // B never ran
}

}  // namespace
