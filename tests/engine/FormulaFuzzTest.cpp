// Robustness of the built-in library against hostile formulas and hostile host data, through
// the exported interface: random formulas from FormulaFuzzGenerator.h run over engines of 0 to a
// few hundred bars with extreme, equal and empty values, with and without the optional data
// of a recording host, and a table of hostile formulas of every family.
//
// Every run must keep the interface's promises: a run either fails with an error text or
// succeeds with every output line readable over the engine's bars; every buffer the host
// handed out comes back exactly once; inspection of the same text does not fault either.
//
// The seeded run is short in the suite. Long runs are made by hand (tests/fuzz/README.md):
//   LUMO_FORMULA_FUZZ_COUNT=100000 LUMO_FORMULA_FUZZ_SEED=7 build-asan/tests/lumo_tests
//       --gtest_filter='FormulaFuzz.SeededRandomFormulas'
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

#include "tests/support/EngineLineRunner.h"
#include "tests/support/EngineBarFixtures.h"
#include "tests/support/EngineFakeHost.h"
#include "Formula.h"
#include "FormulaCore.h"
#include "tests/support/FormulaFuzzGenerator.h"
#include "FunctionInfo.h"
#include "tests/support/StoreFixture.h"
#include "engine/FormulaCoreHandle.h"
#include "engine/ProcessState.h"
#include "store/StoredFormulaFinder.h"

namespace {

using enginetest::FakeHost;
using enginetest::MakeTime;

enum class Prices { kOrdinary, kExtreme, kEqual, kZeroVolume, kHugeAmount, kOddTimes, kCount };

struct Scenario {
  int bars;
  Prices prices;
  bool hostData;   // capital, finance, snapshot, security, tables, finance series
  bool callerBars; // bars handed to the creator rather than asked of the host
  int period;
  bool asFormula = false;  // a FORMULA record with parameters and an extra series
};

std::vector<KLINE_ITEM> MakeBars(int count, Prices prices, int period) {
  std::vector<KLINE_ITEM> bars;
  const bool intraday = period < 5;
  for (int i = 0; i < count; ++i) {
    KLINE_ITEM b;
    std::memset(&b, 0, sizeof b);
    if (intraday) {
      const int minute = 9 * 60 + 30 + i;  // whole days of 240 minutes wrap into the next day
      b.time = MakeTime(2020, 3, 2 + (minute / 1440), (minute / 60) % 24, minute % 60, 0);
    } else {
      // Consecutive calendar days from 2019-01-01 (bars over month ends, no gaps).
      int day = i, month = 1, year = 2019;
      static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      while (day >= kDays[month - 1]) {
        day -= kDays[month - 1];
        if (++month > 12) month = 1, ++year;
      }
      b.time = MakeTime(year, month, day + 1);
    }
    const float base = 10.0f + static_cast<float>((i * 37) % 23) * 0.5f;
    switch (prices) {
      case Prices::kOrdinary:
      case Prices::kCount:
        b.open = base;
        b.high = base + 1.5f;
        b.low = base - 1.0f;
        b.close = base + static_cast<float>(i % 3) * 0.25f;
        b.volume = 1000.0 * (1 + i % 7);
        b.amount = b.volume * b.close;
        break;
      case Prices::kExtreme: {
        static const float kValues[] = {3.0e38f, 1.0e-38f, 0.0f, -1.0f, 1.0e30f, 7.0f, -3.0e38f};
        b.open = kValues[i % 7];
        b.high = kValues[(i + 1) % 7];
        b.low = kValues[(i + 3) % 7];
        b.close = kValues[(i + 5) % 7];
        b.volume = i % 2 ? 1e300 : 0.0;
        b.amount = i % 3 ? -1e300 : DBL_MAX;
        break;
      }
      case Prices::kEqual:
        b.open = b.high = b.low = b.close = 5.0f;
        b.volume = 100.0;
        b.amount = 500.0;
        break;
      case Prices::kZeroVolume:
        b.open = base;
        b.high = base + 1.0f;
        b.low = base - 1.0f;
        b.close = base;
        break;
      case Prices::kOddTimes:  // stamps out of order, repeated and impossible
        b.open = b.high = b.low = b.close = base;
        b.volume = 10.0;
        b.amount = 100.0;
        if (i % 4 == 1) b.time = bars.back().time;
        if (i % 5 == 2) b.time = MakeTime(2019, 2, 31, 25, 61, 61);
        if (i % 7 == 3) b.time = MakeTime(0, 0, 0, 0, 0, 0);
        if (i % 11 == 4) b.time = MakeTime(65535, 12, 31);
        break;
      case Prices::kHugeAmount:
        b.open = b.high = b.low = b.close = base;
        b.volume = 1e308;
        b.amount = 1.7e308;
        break;
    }
    b.advance = static_cast<uint16_t>(i * 13);
    b.decline = static_cast<uint16_t>(65535 - i);
    bars.push_back(b);
  }
  return bars;
}

using enginetest::EnginePtr;

// The outcome of one run, for the table of past faults.
struct Outcome {
  bool created = false;
  bool ok = false;
  int barCount = -1;
  int lines = 0;  // output lines with a series
  std::vector<double> last;  // the last line's series
  std::string err;
};

class FormulaFuzz : public storetest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    InstallStoredFormulaFinder();
    UseNewStore(13);
    std::string para;
    for (const char* name : {"N1", "N2"}) {
      if (!para.empty()) para += ";";
      para += std::string(name) + ",0.00,100.00,5.000000,1.00";
      for (int i = 0; i < 20; ++i) para += ",5.000000";
    }
    std::string sql = Row(0, "TWO", para, "A:C+N1;B:MA(C,N2)+N1;");
    sql += Row(0, "SELF", "", "X:\"SELF.X\"+1;");                      // refers to itself
    sql += Row(0, "PINGA", "", "X:\"PINGB.X\"*2;");                   // and in a ring of two
    sql += Row(0, "PINGB", "", "X:\"PINGA.X\"/2;");
    sql += Row(0, "DRAWFIRST", "", "DRAWTEXT(C>0,C,'x');C*2;B:C*3;");
    sql += Row(0, "MANY", "", "L1:C;L2:HHV(H,3);L3:REF(C,1);L4:ZIG(3,5);L5:SAR(4,2,20);");
    storetest::Exec(store_, sql);
  }

  static std::string Row(int type, const std::string& name, const std::string& para, const std::string& src) {
    std::string quoted;
    for (char ch : src) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
    return "INSERT INTO formula VALUES(NULL," + std::to_string(type) + ",'" + name + "',0,'',0,'" + para + "','" +
           quoted + "','','','','','','');";
  }

  void Configure(FakeHost& host, const Scenario& s, const std::vector<KLINE_ITEM>& bars) {
    host.bars["600000"] = bars;
    host.bars["000001"] = bars;  // the index and other securities answer the same bars
    host.bars["999999"] = bars;
    host.bars["399001"] = bars;
    if (!s.hostData) return;
    host.capital = std::vector<CAPITAL_ITEM>{enginetest::MakeCapital(2018, 1, 1, 0.0),
                                             enginetest::MakeCapital(2019, 1, 3, 1e300),
                                             enginetest::MakeCapital(2019, 1, 3, -5.0),
                                             enginetest::MakeCapital(2019, 6, 1, 3e9)};
    FINANCE_DATA finance;
    static const double kValues[] = {0.0, -1.0, 3e9, -3e9, 1e308, DBL_MAX, 1e-308, 7.5};
    for (int i = 0; i < 38; ++i) finance.values[i] = kValues[i % 8];
    host.finance = finance;
    QUOTE_SNAPSHOT quote;
    std::memset(&quote, 0, sizeof quote);
    unsigned char* raw = reinterpret_cast<unsigned char*>(&quote);
    for (size_t i = 0; i < sizeof quote; ++i) raw[i] = static_cast<unsigned char>(i * 131 + 7);
    quote.basePrice = 3.0e38f;
    quote.rangeHigh = -1.0f;
    quote.rangeLow = 0.0f;
    host.quote = quote;
    STOCK_INFO info;
    std::memset(&info, 0, sizeof info);
    std::strcpy(info.code, "600000");
    std::strcpy(info.name, "\xD6\xB8\x81\x61XYZ");
    info.market = 1;
    info.securityType = 0xFF;
    host.stockInfo = info;
    host.request16Count = 2000000000;
    host.timeOfDay = 250000;  // past any trading time
    host.blockTable = true;
    host.underlyingTable = true;
    host.pfinList = &m_pfinList;
  }

  // Runs source over the scenario's engine and checks the interface's promises.
  Outcome Run(const std::string& source, const Scenario& s) {
    Outcome o;
    SCOPED_TRACE(source);
    FakeHost host;
    const std::vector<KLINE_ITEM> bars = MakeBars(s.bars, s.prices, s.period);
    Configure(host, s, bars);
    FakeHost::Scope scope(host);
    const KLINE_TIME start = MakeTime(2018, 1, 1), end = MakeTime(2021, 12, 31);
    EnginePtr core;
    // A stored-formula record of the text with two parameters at extreme values.
    std::string src = source;
    std::vector<FORMULA_PARA> params(2);
    std::memset(params.data(), 0, params.size() * sizeof(FORMULA_PARA));
    std::strcpy(params[0].name, "P1");
    std::strcpy(params[1].name, "P2");
    for (int k = 0; k < 20; ++k) {
      params[0].value[k] = k % 2 ? 3e9 : -1.0;
      params[1].value[k] = k % 3 ? 0.0 : 1e308;
    }
    FORMULA formula;
    std::memset(&formula, 0, sizeof formula);
    formula.fid = -1;
    std::strcpy(formula.name, "FUZZ");
    formula.src = src.data();
    formula.para = params.data();
    formula.paracount = 2;
    std::vector<double> ext(bars.size());
    for (size_t k = 0; k < ext.size(); ++k) ext[k] = k % 3 == 0 ? DBL_MAX : k % 3 == 1 ? -3e9 : 1e308;
    std::vector<EXTRA_CONST> extras(1);
    extras[0].name = "EXT";
    extras[0].series = ext.data();
    HOST_VECTOR extraList;
    std::memset(&extraList, 0, sizeof extraList);
    extraList.first = extras.data();
    extraList.last = extras.data() + extras.size();
    extraList.end = extraList.last;
    int32_t hostContext = 7;
    const bool asFormula = s.asFormula && !bars.empty();
    if (asFormula) {
      core.reset(FORMULA_CORE_Create_Use_KLine_Data_Formula(FakeHost::GetData(), FakeHost::FreeData(), "fuzz", 0,
                                                            s.period, 1, "600000", start, end, bars.data(),
                                                            static_cast<int>(bars.size()), &formula, &hostContext));
    } else if (s.callerBars && !bars.empty()) {
      core.reset(FORMULA_CORE_Create_Use_KLine_Data(FakeHost::GetData(), FakeHost::FreeData(), "fuzz", 0, s.period, 1,
                                                    "600000", start, end, bars.data(), static_cast<int>(bars.size())));
    } else {
      core.reset(FORMULA_CORE_Create(FakeHost::GetData(), FakeHost::FreeData(), "fuzz", 0, s.period, 1, "600000", start,
                                     end));
    }
    o.created = core != nullptr;
    EXPECT_TRUE(o.created);
    if (!core) return o;
    if (s.hostData) core->Context().m_stockInfo = *host.stockInfo;

    char err[1024];
    std::memset(err, 0x55, sizeof err);
    err[0] = '\0';
    int barCount = -12345;
    OUTPUT_CURSOR* cursor =
        asFormula ? FORMULA_CORE_Exec_Formula_ExtraConst(core.get(), &barCount, err, &formula, &extraList)
                  : FORMULA_CORE_ExecSrcCode(core.get(), source.c_str(), &barCount, err);
    EXPECT_NE(std::memchr(err, '\0', sizeof err), nullptr) << "error text without its terminator";
    o.err.assign(err, strnlen(err, sizeof err));
    o.ok = cursor != nullptr;
    if (cursor == nullptr) {
      EXPECT_FALSE(o.err.empty()) << "a failed run without an error text";
    } else {
      o.barCount = barCount;
      barCount = std::max(barCount, 0);
      if (s.prices != Prices::kOddTimes) {
        EXPECT_EQ(barCount, static_cast<int>(bars.size()));
      }
      ReadOutputs(core.get(), cursor, barCount, o);
      if (cursor != nullptr) {
        double* unnamed = FORMULA_CORE_GetResult(core.get(), cursor, "NOSUCHLINE");
        (void)unnamed;
      }
    }
    // Running again on the same engine must keep every promise too. The lines of the first
    // run stay with the engine (unnamed ones are numbered on), so there are at least as many.
    err[0] = '\0';
    int againBars = -1;
    OUTPUT_CURSOR* again = FORMULA_CORE_ExecSrcCode(core.get(), source.c_str(), &againBars, err);
    if (again != nullptr) {
      Outcome second;
      ReadOutputs(core.get(), again, std::max(againBars, 0), second);
      EXPECT_GE(second.lines, o.lines);
    }
    core.reset();
    // The block and underlying tables are kept for the process: they go back to this host
    // before it ends, so every run starts with an empty cache.
    for (const HOST_DATA_CACHE_ENTRY& e : TakeHostDataCache())
      if (e.freeData != nullptr) e.freeData(e.data, static_cast<int>(e.request));
    g_hmStkBkData.store(nullptr);
    g_hmFinFutureTargetData.store(nullptr);
    EXPECT_EQ(host.TablesOutstanding(), 0u) << "a kept table not handed back";
    EXPECT_EQ(host.Outstanding(), 0u) << "a buffer not handed back to the host";
    EXPECT_TRUE(host.faults.empty()) << (host.faults.empty() ? "" : host.faults.front());
    Inspect(source);
    return o;
  }

  void ReadOutputs(CFormulaCore* core, OUTPUT_CURSOR* cursor, int barCount, Outcome& o) {
    OUTPUT_ITEM item;
    int guard = 0;
    while (FORMULA_CORE_GetNextOutput(core, cursor, &item)) {
      ASSERT_LT(++guard, 10000) << "the output walk does not end";
      if (item.name == nullptr) {
        CheckDrawing(static_cast<const FORMULA_FUNCTION_OUTPUT*>(item.data), barCount);
        continue;
      }
      EXPECT_LE(std::strlen(item.name), 1000u);
      if (item.data == nullptr) continue;
      const double* data = static_cast<const double*>(item.data);
      o.last.assign(data, data + barCount);  // reads every value: out-of-range lines fault here
      if (barCount > 0) {
        volatile uint16_t year = item.barTimes[barCount - 1].year;
        (void)year;
      }
      ++o.lines;
    }
    // The older walk: drawing blocks first, then every line once more.
    OUTPUT_CURSOR old{0, 0};
    guard = 0;
    while (FORMULA_CORE_GetNextOutput_old(core, &old, &item)) {
      ASSERT_LT(++guard, 20000) << "the older output walk does not end";
      if (item.name == nullptr) {
        CheckDrawing(static_cast<const FORMULA_FUNCTION_OUTPUT*>(item.data), barCount);
      } else if (item.data != nullptr && barCount > 0) {
        volatile double lastValue = static_cast<const double*>(item.data)[barCount - 1];
        (void)lastValue;
      }
    }
  }

  static void CheckDrawing(const FORMULA_FUNCTION_OUTPUT* draw, int barCount) {
    ASSERT_NE(draw, nullptr) << "a drawing output without its block";
    ASSERT_LT(draw->drawType, static_cast<uint32_t>(DRAWTYPE_COUNT));
    switch (draw->drawType) {
      case 0: case 1: case 2: case 3: case 4: case 6: case 7: case 8: case 13: case 19: case 20: {
        const double* p1 = draw->series[0];
        if (p1 == nullptr) break;
        volatile double sum = 0;
        for (int i = 0; i < barCount; ++i) sum = sum + p1[i];
        break;
      }
      default:
        break;
    }
  }

  static void Inspect(const std::string& source) {
    char err[64];
    std::memset(err, 0x55, sizeof err);
    const bool compiles = TestFormula(0, "FUZZ", source.c_str(), 0, nullptr, 0, err, sizeof err);
    if (!compiles) {
      EXPECT_NE(std::memchr(err, '\0', sizeof err), nullptr) << "inspection text beyond its buffer";
    }
    std::string src = source;
    FORMULA f;
    std::memset(&f, 0, sizeof f);
    f.fid = -1;
    std::strcpy(f.name, "FUZZ");
    f.src = src.data();
    OUTPUT_INFO_LIST* list = FORMULA_CORE_GetOutputInfo(&f);
    if (list != nullptr) FORMULA_CORE_ReleaseOutputInfo(list);
    (void)FORMULA_CORE_GetCalcMinLen(&f, 9);
  }

  static Scenario ScenarioFor(uint64_t i) {
    static const int kBars[] = {0, 1, 2, 3, 300, 1, 2, 3, 60};
    if (i % 97 == 50) {  // now and then a long history, where a slow kernel shows
      Scenario big{4000, Prices::kOrdinary, (i / 97) % 2 == 0, true, 9};
      return big;
    }
    static const int kPeriods[] = {9, 9, 10, 11, 0, 3, 4, 6, 13, 1};
    Scenario s;
    s.bars = kBars[i % 9];
    s.prices = static_cast<Prices>((i / 9) % static_cast<uint64_t>(Prices::kCount));
    s.hostData = ((i / 3) % 2) == 0;
    s.callerBars = ((i / 7) % 2) == 0;
    s.period = kPeriods[(i / 11) % 10];
    s.asFormula = (i % 4) == 3;
    return s;
  }

  std::vector<PFIN_ITEM> m_pfinItems;
  std::vector<PFIN_SERIES> m_pfinSeries;
  HOST_VECTOR m_pfinList = MakePfinList();

 private:
  HOST_VECTOR MakePfinList() {
    m_pfinItems = {{20190105, 1e308}, {20180101, -3e9}, {20190102, 0.0}, {99999999, 7.0}, {-1, 2.0}};
    PFIN_SERIES one;
    std::memset(&one, 0, sizeof one);
    one.id = 1;
    one.items.first = m_pfinItems.data();
    one.items.last = m_pfinItems.data() + m_pfinItems.size();
    one.items.end = one.items.last;
    PFIN_SERIES empty = one;
    empty.id = 2;
    empty.items.first = empty.items.last = empty.items.end = nullptr;
    m_pfinSeries = {one, empty};
    HOST_VECTOR list;
    std::memset(&list, 0, sizeof list);
    list.first = m_pfinSeries.data();
    list.last = m_pfinSeries.data() + m_pfinSeries.size();
    list.end = list.last;
    return list;
  }
};

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

uint64_t EnvNumber(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

TEST_F(FormulaFuzz, SeededRandomFormulas) {
  const uint64_t seed = EnvNumber("LUMO_FORMULA_FUZZ_SEED", 20240101);
  const uint64_t count = EnvNumber("LUMO_FORMULA_FUZZ_COUNT", 2000);
  const double slowSeconds = static_cast<double>(EnvNumber("LUMO_FORMULA_FUZZ_SLOW_MS", 0)) / 1000.0;
  const bool trace = std::getenv("LUMO_FORMULA_FUZZ_TRACE") != nullptr;
  formulafuzz::FormulaGenerator generator(seed);
  ASSERT_EQ(generator.FunctionCount(), static_cast<size_t>(MAX_FUNCTION_COUNT));
  uint64_t compiled = 0;
  bool failing = false;
  for (uint64_t i = 0; i < count; ++i) {
    const std::string source = generator.Generate();
    const Scenario s = ScenarioFor(i);
    if (trace) {
      std::fprintf(stderr, "#%llu bars=%d prices=%d host=%d caller=%d period=%d %s\n",
                   static_cast<unsigned long long>(i), s.bars, static_cast<int>(s.prices), s.hostData, s.callerBars,
                   s.period, source.c_str());
      std::fflush(stderr);
    }
    const double t0 = Now();
    const Outcome o = Run(source, s);
    const double seconds = Now() - t0;
    if (slowSeconds > 0 && seconds > slowSeconds) {
      std::fprintf(stderr, "SLOW %.3fs #%llu bars=%d %s\n", seconds, static_cast<unsigned long long>(i), s.bars,
                   source.c_str());
    }
    compiled += o.ok;
    if (trace && !o.ok) std::fprintf(stderr, "  error: %s\n", o.err.c_str());
    // Each failure inside Run names its formula; the index and seed reproduce it.
    if (HasFailure() && !failing) {
      failing = true;
      ADD_FAILURE() << "first failing formula #" << i << " (seed " << seed << ")";
    }
    if (HasFatalFailure()) return;
  }
  // The generator is useful only while a good share of its formulas compile and run.
  EXPECT_GT(compiled * 5, count) << compiled << " of " << count << " formulas ran";
  std::fprintf(stderr, "formula fuzz: %llu of %llu formulas ran (seed %llu)\n",
               static_cast<unsigned long long>(compiled), static_cast<unsigned long long>(count),
               static_cast<unsigned long long>(seed));
}

}  // namespace

// Hostile formulas of every family run over engines of 0 to 3 bars with and without host data:
// each run keeps the interface's promises, and where the rule fixes the answer, the last line
// of the 3-bar ordinary engine (closes 10, 17.25, 13) is that answer.
TEST_F(FormulaFuzz, HostileFormulasKeepThePromises) {
  constexpr double N0 = DBL_MAX;
  struct Case {
    const char* source;
    std::vector<double> expected;  // empty: only the promises are checked
  };
  const Case cases[] = {
      {"X:REFX(C,2147483647);", {N0, N0, N0}},           // the first bar already reaches past the end
      {"X:HHV(C,0);", {10, 17.25, 17.25}},               // 0: every bar so far
      {"X:COUNT(C>0,-1);", {0, 0, 0}},                   // a negative window counts nothing
      {"X:BARSNEXT(C<0);", {3, 2, 1}},                   // never true: the bars left
      {"X:TOTALBARSCOUNT;", {3, 3, 3}},
      {"X:HHV(C,3000000000)+LLV(C,-3000000000)+REF(C,POW(10,308))+SUM(C,0/0);", {}},
      {"X:\"SELF.X\";", {}},                              // a formula that refers to itself
      {"X:\"PINGA.X\"+\"PINGB.X#WEEK\";", {}},            // a ring of two
      {"X:STKINDI('','SELF.X',1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18);", {}},
      {"X:WINNER(POW(10,308))+COST(-1)+PPART(3000000000)+LWINNER(-5,C)+PWINNER(2147483647,0/0);", {}},
      {"X:COSTEX(C,REF(C,BARPOS))+WINNEREX(-1);", {}},
      {"X:ZIG(3,0)+ZIG(9,-1)+PEAK(3,POW(10,308),0)+TROUGHBARS(2,0/0,-2147483648);", {}},
      {"X:SAR(0,0,0)+SARTURN(2147483647,-5,POW(10,308))+FLATZIG(C,-1);", {}},
      {"FLOATRGN(C,O,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18);X:C;", {}},
      {"V0:=VAR2STR(C,-2147483648);DRAWTEXT_FIX(1,-3000000000,POW(10,308),0,V0);X:C;", {}},
      {"V0:=VARCAT('A',C,-1,0/0,POW(10,308),'',V,O,H,L,1,2,3,4,5,6,7,8,9,10);DRAWMOVETEXT(C,V0);X:C;", {}},
      {"X:STRTONUM(STRMID(STRCAT('1','2'),-2147483648,POW(10,308)))+STRFIND('','',3000000000);", {}},
      {"X:FINANCE(-1)+FINANCE(2147483647)+DYNAINFO(0/0)+PFIN(3000000000)+CAPITAL;", {}},
      {"X:INBLOCK('')+GNBLOCKNUM+BETA(BARPOS)+BETAUP(0)+BETADOWN(-1);", {}},
      {"DRAWTWR(C);DRAWGBK(C>0,'');PARTLINE(C,1,2,3,4,5,6,7,8,9);X:C;", {}},
  };
  for (const Case& c : cases) {
    for (int bars = 0; bars <= 3; ++bars) {
      for (bool hostData : {false, true}) {
        const Scenario s{bars, Prices::kOrdinary, hostData, bars % 2 == 1, 9};
        SCOPED_TRACE(std::to_string(bars) + " bars, host data " + std::to_string(hostData));
        const Outcome o = Run(c.source, s);
        if (c.expected.empty() || bars != 3) continue;
        ASSERT_TRUE(o.ok) << c.source << ": " << o.err;
        EXPECT_EQ(o.last, c.expected) << c.source;
      }
    }
  }
}
