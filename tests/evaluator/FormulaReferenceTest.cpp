// Formula references: the three mappings of a referenced series onto the caller's bars, the
// run of ExecFormulaByReference through a recording host, STKINDI's reading of its texts, and
// the per-thread limit on nested references.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/EngineLineRunner.h"
#include "tests/support/EngineBarFixtures.h"
#include "tests/support/EngineFakeHost.h"
#include "Formula.h"
#include "FormulaCore.h"
#include "tests/support/StoreFixture.h"
#include "builtins/Handlers.h"
#include "engine/FormulaCoreHandle.h"
#include "engine/FormulaReferenceRun.h"
#include "store/StoredFormulaFinder.h"

namespace {

using enginetest::FakeHost;
using enginetest::MakeBar;
using enginetest::MakeTime;
constexpr double N0 = DBL_MAX;
using Series = std::vector<double>;

// ---- mappings, on a data context and a map filled by hand ----

struct Stamp {
  KLINE_TIME t;
  double v;
};

class FormulaReferenceMapping : public ::testing::Test {
 protected:
  void Caller(int period, const std::vector<KLINE_TIME>& times) {
    caller_.m_nPeriod = period;
    caller_.m_vecKLine.clear();
    for (const KLINE_TIME& t : times) caller_.m_vecKLine.push_back(MakeBar(t, 1.0f));
  }
  void Fill(const std::vector<Stamp>& stamps) {
    map_.clear();
    for (const Stamp& s : stamps) map_.emplace(s.t, s.v);
  }
  Series Equal() {
    Series out(caller_.m_vecKLine.size(), N0);
    MapEqualPeriodSeries(&caller_, static_cast<int>(out.size()), &map_, out.data());
    return out;
  }
  Series Shorter(int refPeriod) {
    Series out(caller_.m_vecKLine.size(), N0);
    MapShorterPeriodSeries(&caller_, static_cast<int>(out.size()), refPeriod, &map_, out.data());
    return out;
  }
  Series Longer(int refPeriod) {
    Series out(caller_.m_vecKLine.size(), N0);
    MapLongerPeriodSeries(&caller_, static_cast<int>(out.size()), refPeriod, &map_, out.data());
    return out;
  }
  CMyParserBase caller_;
  TimeValueMap map_;
};

KLINE_TIME D(int month, int day, int hour = 15, int minute = 0, int second = 0) {
  return MakeTime(2015, month, day, hour, minute, second);
}

TEST_F(FormulaReferenceMapping, EqualPeriodsMatchTheMinuteAndRepeatOverGaps) {
  Caller(9, {D(9, 1), D(9, 2), D(9, 3), D(9, 4), D(9, 7), D(9, 8, 15, 0, 45)});
  // Day 7's referenced bar is stamped 15:00:30: later than the caller's 15:00:00 key.
  Fill({{D(9, 1), 1}, {D(9, 2), 2}, {D(9, 4), 4}, {D(9, 7, 15, 0, 30), 7}, {D(9, 8), 8}});
  EXPECT_EQ(Equal(), (Series{1, 2, 2, 4, 4, 8}));
  // Before the first match the bars stay null.
  Fill({{D(9, 3), 3}});
  EXPECT_EQ(Equal(), (Series{N0, N0, 3, 3, 3, 3}));
}

TEST_F(FormulaReferenceMapping, DayOverFiveMinutesTakesTheLastBarOfEachDay) {
  Caller(9, {D(8, 31), D(9, 1), D(9, 2), D(9, 3), D(9, 4)});
  Fill({{D(9, 1, 9, 35), 1}, {D(9, 1, 10, 0), 2}, {D(9, 1, 15, 0), 3},  // 09-02 has none
        {D(9, 3, 9, 35), 4}, {D(9, 3, 14, 55), 5},
        {D(9, 4, 0, 0), 6}, {D(9, 4, 23, 59, 30), 7},  // both ends of the day's window
        {D(9, 5, 0, 0), 8}});
  EXPECT_EQ(Shorter(3), (Series{N0, 3, 3, 5, 7}));
}

TEST_F(FormulaReferenceMapping, DayOverWeekSpreadsEachWeeklyBarOverItsSundayToSaturdayWeek) {
  std::vector<KLINE_TIME> days = {D(8, 28)};  // a Friday of a week without a weekly bar
  for (int d : {31}) days.push_back(D(8, d));
  for (int d : {1, 2, 3, 4, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 21, 22, 23}) days.push_back(D(9, d));
  Caller(9, days);
  // Weekly bars stamped on Fridays; none for the week of 09-13 to 09-19.
  Fill({{D(9, 4), 1}, {D(9, 11), 2}, {D(9, 25), 4}});
  EXPECT_EQ(Longer(10), (Series{N0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4, 4, 4}));
}

TEST_F(FormulaReferenceMapping, DayOverHalfYearMatchesOnlyTheStampedDay) {
  Caller(9, {D(6, 29), D(6, 30), D(7, 1), D(12, 30), D(12, 31)});
  Fill({{D(6, 30), 1}, {D(12, 31), 2}});
  EXPECT_EQ(Longer(13), (Series{N0, 1, 1, 1, 2}));
}

TEST_F(FormulaReferenceMapping, FiveMinutesOverDayTakeTheirDaysValue) {
  Caller(3, {D(9, 1, 9, 35), D(9, 1, 15, 0), D(9, 2, 9, 35), D(9, 2, 11, 30), D(9, 3, 9, 35)});
  Fill({{D(9, 1), 10}, {D(9, 2), 20}});
  EXPECT_EQ(Longer(9), (Series{10, 10, 20, 20, 20}));
}

TEST_F(FormulaReferenceMapping, BarCountIsClampedToTheCallersBars) {
  Caller(9, {D(9, 1), D(9, 2)});
  Fill({{D(9, 1), 1}, {D(9, 2), 2}});
  Series out(4, N0);
  MapEqualPeriodSeries(&caller_, 4, &map_, out.data());
  EXPECT_EQ(out, (Series{1, 2, N0, N0}));
  out.assign(4, N0);
  MapLongerPeriodSeries(&caller_, 4, 10, &map_, out.data());
  EXPECT_EQ(out, (Series{2, 2, N0, N0}));
}

// ---- runs through a recording host and a store ----

std::string Para(const std::string& name, double v) {
  std::string text = name + ",1.00,100.00," + std::to_string(v) + ",1.00";
  for (int i = 0; i < 20; ++i) text += std::string(",").append(std::to_string(v));
  return text;
}

std::string Row(int type, const std::string& name, const std::string& para, const std::string& src) {
  return "INSERT INTO formula VALUES(NULL," + std::to_string(type) + ",'" + name + "',0,'',0,'" + para +
         "','" + src + "','','','','','','');";
}

using enginetest::EnginePtr;

// Daily bars of September 2015 (weekdays), close = 10 + day.
std::vector<KLINE_ITEM> SeptemberDays() {
  std::vector<KLINE_ITEM> bars;
  for (int d : {1, 2, 3, 4, 7, 8, 9, 10, 11, 14}) bars.push_back(MakeBar(D(9, d), 10.0f + d));
  return bars;
}

// Weekly bars stamped on the Fridays of those weeks, close = 100 + week.
std::vector<KLINE_ITEM> SeptemberWeeks() {
  return {MakeBar(D(9, 4), 101.0f), MakeBar(D(9, 11), 102.0f), MakeBar(D(9, 18), 103.0f)};
}

class FormulaReferenceRun : public storetest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // Quoted references find stored formulas through the store's finder; other suites of this
    // binary install their own and remove it again.
    InstallStoredFormulaFinder();
    UseNewStore(13);
    // Other suites replace or remove the finder in their own tear-down.
    InstallStoredFormulaFinder();
    const std::string three = Para("N1", 10) + ";" + Para("N2", 100) + ";" + Para("N3", 1000);
    std::string sql = Row(0, "TWO", three, "A:C+N1;B:C+N2+N3;");
    sql += Row(0, "DRAWFIRST", "", "DRAWTEXT(C>0,C,''x'');C*2;B:C*3;");
    sql += Row(1, "ONLYSEL", "", "X:C*4;");
    sql += Row(0, "\xD6\xB8\x81\x61", "", "VV:C+0.5;");  // a GBK name whose trail byte is 'a'
    sql += Row(0, "MINUTES", "", "M:C;");
    storetest::Exec(store_, sql);
    bars_ = SeptemberDays();
    host_.bars["600000"] = bars_;
    host_.barsByPeriod[{"600036", 10}] = SeptemberWeeks();
    host_.barsByPeriod[{"600000", 10}] = SeptemberWeeks();
    host_.barsByPeriod[{"000001", 11}] = {MakeBar(D(9, 30), 7.0f)};
    STOCK_INFO info;
    std::memset(&info, 0, sizeof info);
    std::strcpy(info.code, "600000");
    info.market = 1;
    host_.stockInfo = info;
  }

  // Runs source on a daily engine of 600000 in market 1; the recorded requests start after the
  // engine's creation.
  Series Run(const std::string& source, int period = 9, std::vector<KLINE_ITEM> bars = {}) {
    if (bars.empty()) bars = bars_;
    FakeHost::Scope scope(host_);
    EnginePtr core(FORMULA_CORE_Create_Use_KLine_Data(FakeHost::GetData(), FakeHost::FreeData(), nullptr, 0,
                                                      period, 1, "600000", D(1, 1), D(12, 31), bars.data(),
                                                      static_cast<int>(bars.size())));
    EXPECT_NE(core, nullptr);
    if (!core) return {};
    STOCK_INFO info = *host_.stockInfo;
    core->Context().m_stockInfo = info;
    host_.requests.clear();
    char err[1024] = "";
    OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core.get(), source.c_str(), nullptr, err);
    EXPECT_NE(cursor, nullptr) << err;
    Series out;
    if (cursor != nullptr) {
      const double* x = FORMULA_CORE_GetResult(core.get(), cursor, "X");
      if (x != nullptr) out.assign(x, x + bars.size());
    }
    core.reset();
    EXPECT_EQ(host_.Outstanding(), 0u);
    EXPECT_TRUE(host_.faults.empty()) << host_.faults.front();
    return out;
  }

  // The temporary engine's request for bars: (market, code, period), or none.
  std::vector<enginetest::RecordedRequest> BarRequests() const {
    std::vector<enginetest::RecordedRequest> r;
    for (const auto& q : host_.requests)
      if (q.request == 1) r.push_back(q);
    return r;
  }
  int Probes() const {
    int n = 0;
    for (const auto& q : host_.requests) n += q.request == 64 && q.period == 0 && q.extra1 == nullptr;
    return n;
  }

  Series Closes(float add = 0) const {
    Series s;
    for (const KLINE_ITEM& b : bars_) s.push_back(double{b.close} + add);
    return s;
  }

  FakeHost host_;
  std::vector<KLINE_ITEM> bars_;
};

TEST_F(FormulaReferenceRun, ParsingOfTheSecurityNameOutputAndPeriod) {
  struct Case {
    const char* security;
    const char* reference;
    std::vector<std::pair<int, std::string>> known;  // request-64 answers; empty: every security
    int market;       // of the temporary engine's request 1; -1: no such request
    const char* code;
    int period;
    int probes;
  };
  const Case cases[] = {
      {"", "TWO.A", {}, 1, "600000", 9, 0},
      {"", "two.a", {}, 1, "600000", 9, 0},
      {"sh600036", "two.a#week", {}, 1, "600036", 10, 0},
      {"SZ000001", "TWO.B##MONTH", {}, 0, "000001", 11, 0},
      {"600036", "TWO.A", {{1, "600036"}}, 1, "600036", 9, 2},  // market 0 asked first
      {"000001", "TWO.A", {{0, "000001"}}, 0, "000001", 9, 1},
      {"123456", "TWO.A", {{0, "000001"}}, -1, "", 0, 2},        // known in neither market
      {"", "TWO.A#5MIN", {}, 1, "600000", 9, 0},                 // not a period word: the day
      {"", "TWO.A#min5", {}, 1, "600000", 3, 0},                 // the text is upper-cased first
      {"", "TWO.A#MIN15", {}, 1, "600000", 4, 0},
      {"", "TWO#WEEK.A", {}, 1, "600000", 9, 0},                 // "WEEK.A" is no period word
      {"", "TWO.A#HALFYEAR", {}, 1, "600000", 13, 0},
      {"", "TWO.A#ABCDEFGHI", {}, 1, "600000", 9, 0},            // 9 bytes: read, the day
      {"", "TWO.A#ABCDEFGHIJ", {}, -1, "", 0, 0},                // 10 bytes: refused
      {"", ".A", {}, -1, "", 0, 0},
      {"", "#WEEK", {}, -1, "", 0, 0},
      {"", "", {}, -1, "", 0, 0},
      {"1234567", "TWO.A", {}, -1, "", 0, 0},                    // a code beyond 6 bytes
      {"SH6000001", "TWO.A", {}, -1, "", 0, 0},
      {"", "CLOSE.X", {}, -1, "", 0, 0},                          // no stored formula CLOSE
      {"", "NOSUCH.X", {}, -1, "", 0, 0},
      // The security is resolved before the reference text is read: a bare code is probed
      // even when the reference then names no formula or a part beyond its limit.
      {"600036", ".A", {{1, "600036"}}, -1, "", 0, 2},
      {"000001", "#WEEK", {{0, "000001"}}, -1, "", 0, 1},
      {"600036", "", {}, -1, "", 0, 1},
      {"600036", "TWO.A#ABCDEFGHIJ", {{1, "600036"}}, -1, "", 0, 2},
      {"600036", "TWO.XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", {{1, "600036"}}, -1, "", 0, 2},  // 50-byte output
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.security) + " / " + c.reference);
    if (c.known.empty()) {
      host_.knownSecurities.reset();
    } else {
      host_.knownSecurities.emplace(c.known.begin(), c.known.end());
    }
    const std::string source = std::string("X:STKINDI('") + c.security + "','" + c.reference + "');";
    const Series x = Run(source);
    const auto requests = BarRequests();
    EXPECT_EQ(Probes(), c.probes);
    if (c.market < 0) {
      EXPECT_TRUE(requests.empty());
      EXPECT_EQ(x, Series(bars_.size(), N0));
      continue;
    }
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].market, c.market);
    EXPECT_EQ(requests[0].code, c.code);
    EXPECT_EQ(requests[0].period, c.period);
  }
}

TEST_F(FormulaReferenceRun, EqualPeriodsGiveTheReferencedLineBarByBar) {
  EXPECT_EQ(Run("X:STKINDI('','TWO.A');"), Closes(10));
  EXPECT_EQ(Run("X:STKINDI('','TWO.B');"), Closes(1100));
  // Parameters from the third argument on, bar 0's value; the rest keep their stored values.
  EXPECT_EQ(Run("X:STKINDI('','TWO.B',1,C*2);"), Closes(22 + 1000));  // bar 0's C is 11
  EXPECT_EQ(Run("X:STKINDI('','TWO.B',1,2,3);"), Closes(2 + 3));
  // "##" on equal periods: nothing is mapped.
  EXPECT_EQ(Run("X:STKINDI('','TWO.A##DAY');"), Series(bars_.size(), N0));
}

TEST_F(FormulaReferenceRun, TheTemporaryEngineAsksForTheReferencedBarsAndReturnsEveryBuffer) {
  Run("X:STKINDI('','TWO.A#WEEK');");
  // Handed back in order: the caller engine's (null) index slot, then the temporary engine's
  // weekly bars, its (null) index slot and its identity.
  EXPECT_EQ(host_.FreedCodes(), (std::vector<int>{1, 1, 1, 64}));
  EXPECT_EQ(host_.NullFrees(1), 2);
  const std::vector<int> codes = host_.RequestCodes();
  // Bars, capital (none of its words: not asked), 16, 32, 64 of the temporary engine.
  EXPECT_EQ(codes, (std::vector<int>{1, 16, 32, 64}));
  const auto& first = host_.requests[0];
  EXPECT_EQ(first.countOnEntry, 0);
  EXPECT_EQ(static_cast<int>(first.start.year), 0);
  EXPECT_EQ(static_cast<int>(first.end.year), 2015);  // the caller's last bar
  EXPECT_EQ(static_cast<int>(first.end.day), 14);
  ASSERT_NE(first.extra1, nullptr);  // the referenced formula
  EXPECT_STREQ(static_cast<FORMULA*>(first.extra1)->name, "TWO");
  for (int code : {256, 512, 2048}) EXPECT_EQ(std::count(codes.begin(), codes.end(), code), 0);
}

TEST_F(FormulaReferenceRun, WeeklyValuesSpreadOverTheDaysOfTheirWeek) {
  // Week of 08-30: 101 + 10; of 09-06: 102 + 10; of 09-13: 103 + 10.
  const Series expected = {111, 111, 111, 111, 112, 112, 112, 112, 112, 113};
  EXPECT_EQ(Run("X:STKINDI('','TWO.A#WEEK');"), expected);
  EXPECT_EQ(Run("X:STKINDI('','TWO.A##WEEK');"), expected);
  EXPECT_EQ(Run("X:\"TWO.A#WEEK\";"), expected);
  EXPECT_EQ(Run("X:STKINDI('sh600036','two.a#WEEK');"), expected);
  // The compiler's forms of a reference: a security prefix, quoted or not.
  EXPECT_EQ(Run("X:\"SH600036$TWO.A#WEEK\";"), expected);
  EXPECT_EQ(Run("X:SH600000$TWO.A;"), Closes(10));
  // A built-in named alone runs as its own formula.
  EXPECT_EQ(Run("X:STKINDI('','CLOSE#WEEK');"),
            (Series{101, 101, 101, 101, 102, 102, 102, 102, 102, 103}));
}

TEST_F(FormulaReferenceRun, LineChoiceSkipsDrawingsAndFindsAnyTypeAndGbkNames) {
  // The first output is a drawing, the next is unnamed: that one is taken.
  EXPECT_EQ(Run("X:STKINDI('','DRAWFIRST');"), Closes().size() ? [&] {
    Series s = Closes();
    for (double& v : s) v *= 2;
    return s;
  }() : Series{});
  EXPECT_EQ(Run("X:STKINDI('','ONLYSEL.X');"), [&] {
    Series s = Closes();
    for (double& v : s) v *= 4;
    return s;
  }());
  // Upper-casing leaves both bytes of the double-byte character alone.
  EXPECT_EQ(Run("X:STKINDI('','\xD6\xB8\x81\x61.vv');"), Closes(0.5));
  EXPECT_EQ(Run("X:STKINDI('','TWO.NOLINE');"), Series(bars_.size(), N0));
}

TEST_F(FormulaReferenceRun, TwoReferencedBarsInOneMinuteKeepTheEarlier) {
  host_.barsByPeriod[{"600000", 3}] = {MakeBar(D(9, 1, 9, 35, 0), 1.0f), MakeBar(D(9, 1, 9, 35, 40), 2.0f),
                                       MakeBar(D(9, 2, 9, 35, 10), 3.0f), MakeBar(D(9, 2, 9, 35, 0), 4.0f)};
  const std::vector<KLINE_ITEM> caller = {MakeBar(D(9, 1, 9, 35), 0), MakeBar(D(9, 2, 9, 35), 0)};
  // 09-02: the earlier bar in the host's order (09:35:10) is the one kept; it is stamped after
  // the caller's 09:35:00, so the caller repeats the last value.
  EXPECT_EQ(Run("X:STKINDI('','MINUTES.M');", 3, caller), (Series{1, 1}));
}

TEST_F(FormulaReferenceRun, CallerWithoutBarsAsksNothing) {
  FakeHost::Scope scope(host_);
  CMyParserBase caller;
  caller.m_pfnGetData = FakeHost::GetData();
  caller.m_pfnFreeData = FakeHost::FreeData();
  double value = N0;
  double* out = &value;
  EXPECT_FALSE(ExecFormulaByReference(&caller, "600000", 1, "TWO", "A", {1, 2}, 9, 1, false, 0, &out, 9,
                                      nullptr));
  EXPECT_FALSE(ExecFormulaByReference(&caller, "600000", 1, "TWO", "A", {}, 9, 0, false, 0, &out, 9, nullptr));
  EXPECT_TRUE(host_.requests.empty());
  EXPECT_EQ(value, N0);
}

TEST_F(FormulaReferenceRun, HandlerWithoutBarsProbesTheSecurityButReadsNoBar) {
  FakeHost::Scope scope(host_);
  host_.knownSecurities.emplace(std::set<std::pair<int, std::string>>{{1, "600036"}});
  CMyParserBase caller;
  caller.m_pfnGetData = FakeHost::GetData();
  caller.m_pfnFreeData = FakeHost::FreeData();
  caller.m_nPeriod = 9;
  const std::string security = "600036";
  const std::string reference = "TWO.B";
  // A parameter series of an engine without bars holds no element: bar 0 must not be read.
  std::unique_ptr<double[]> noBars(new double[0]);
  void* payloads[] = {const_cast<std::string*>(&security), const_cast<std::string*>(&reference),
                      noBars.get(), nullptr};
  double out = N0;
  Builtin_STKINDI(&caller, 0, 0, &out, nullptr, payloads, 4);
  EXPECT_EQ(Probes(), 2);  // market 0 unanswered, then market 1
  EXPECT_TRUE(BarRequests().empty());
  EXPECT_EQ(out, N0);
  EXPECT_EQ(host_.Outstanding(), 0u);
}

TEST_F(FormulaReferenceRun, HostileTextsAreReadWithinTheirBytes) {
  // Called on a real engine with texts no formula literal could carry: lead bytes at the end,
  // markers alone, parts far beyond their limits. Every case ends with a null result or with
  // the line named; nothing is read beyond a text (the sanitizer runs check that).
  host_.knownSecurities.emplace();  // a bare code is known in no market
  struct Case {
    std::string security;
    std::string reference;
    bool mapped;  // TWO.A on the day period; otherwise all null
  };
  const Case cases[] = {
      {"", "\x81", false},
      {"\x81", "TWO.A", false},
      {"S", "TWO.A", false},
      {"SH", "TWO.A", false},                    // an empty code: no bars
      {"", "TWO\x81.A", false},                 // the '.' is the second byte of a character
      {"", "TWO.A\x81", false},
      {"", "TWO.A#\x81", true},                 // no period word: the day
      {"", "TWO.A#", true},
      {"", std::string(100000, '#'), false},
      {"", "TWO.A##", false},                    // "##" on equal periods, the day
      {"", "TWO.A" + std::string(100000, '#'), false},
      {"", "TWO." + std::string(100000, 'A'), false},
      {"", std::string(100000, 'T'), false},
      {"SZ" + std::string(100000, '0'), "TWO.A", false},
      {std::string(100000, '6'), "TWO.A", false},
      {"", std::string(100000, '\xB0'), false},
  };
  FakeHost::Scope scope(host_);
  EnginePtr core(FORMULA_CORE_Create_Use_KLine_Data(FakeHost::GetData(), FakeHost::FreeData(), nullptr, 0, 9,
                                                    1, "600000", D(1, 1), D(12, 31), bars_.data(),
                                                    static_cast<int>(bars_.size())));
  ASSERT_NE(core, nullptr);
  STOCK_INFO info = *host_.stockInfo;
  core->Context().m_stockInfo = info;
  core->Context().m_nPeriod = 9;  // what a run sets before it evaluates
  for (const Case& c : cases) {
    SCOPED_TRACE(c.security.substr(0, 16) + " / " + c.reference.substr(0, 16));
    void* payloads[] = {const_cast<std::string*>(&c.security), const_cast<std::string*>(&c.reference), nullptr};
    Series out(bars_.size(), N0);
    Builtin_STKINDI(&core->Context(), 0, static_cast<int>(out.size()), out.data(), nullptr, payloads, 3);
    EXPECT_EQ(out, c.mapped ? Closes(10) : Series(bars_.size(), N0));
  }
  core.reset();
  EXPECT_EQ(host_.Outstanding(), 0u);
}

TEST_F(FormulaReferenceRun, HostWithoutBarsOrWithNegativeCountsLeavesTheResultNull) {
  host_.barsByPeriod[{"600000", 10}] = {};
  EXPECT_EQ(Run("X:STKINDI('','TWO.A#WEEK');"), Series(bars_.size(), N0));
  host_.barsByPeriod[{"600000", 10}] = SeptemberWeeks();
  host_.forcedCount = -5;
  EXPECT_EQ(Run("X:STKINDI('','TWO.A#WEEK');"), Series(bars_.size(), N0));
  // The count is reset before asking, so a host that never writes it gives no bars either.
  host_.forcedCount.reset();
  host_.neverWriteCount = true;
  EXPECT_EQ(Run("X:STKINDI('','TWO.A#WEEK');"), Series(bars_.size(), N0));
}

// ---- nested references ----

class FormulaReferenceThread : public FormulaReferenceRun {
 protected:
  void SetUp() override {
    FormulaReferenceRun::SetUp();
    std::string sql = Row(0, "CYCA", "", "X:STKINDI('''',''CYCB.X'');");
    sql += Row(0, "CYCB", "", "X:STKINDI('''',''CYCA.X'');");
    sql += Row(0, "SELFW", "", "X:STKINDI('''',''SELFW.X#WEEK'')+C;");
    // L0 -> L1 -> ... ; Lk adds 1 to what it references. The chain to L14 nests 15 runs.
    for (int k = 0; k < 20; ++k) {
      const std::string next = std::string("L").append(std::to_string(k + 1));
      sql += Row(0, std::string("L").append(std::to_string(k)), "", "X:STKINDI('''',''" + next + ".X'')+1;");
      sql += Row(0, std::string("E").append(std::to_string(k)), "", k == 0 ? "X:C;" : std::string("X:STKINDI('''',''E").append(std::to_string(k - 1)) + ".X'')+1;");
    }
    storetest::Exec(store_, sql);
  }

  // Runs fn on a thread with a 1 MiB stack.
  template <class Fn>
  void OnSmallStack(Fn fn) {
    struct Box {
      Fn* fn;
    } box{&fn};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kStack);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, [](void* p) -> void* {
      (*static_cast<Box*>(p)->fn)();
      return nullptr;
    }, &box), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
  }
  static constexpr size_t kStack = size_t{1} << 20;
};

TEST_F(FormulaReferenceThread, CyclesEndAtTheDepthLimitWithNullResults) {
  OnSmallStack([&] {
    EXPECT_EQ(Run("X:STKINDI('','CYCA.X');"), Series(bars_.size(), N0));
    EXPECT_EQ(Run("X:STKINDI('','SELFW.X');"), Series(bars_.size(), N0));
    // The engine and the host stay usable.
    EXPECT_EQ(Run("X:STKINDI('','TWO.A');"), Closes(10));
  });
}

TEST_F(FormulaReferenceThread, ChainsRunUpToTheLimitAndNoDeeper) {
  OnSmallStack([&] {
    // E14 is reached through 15 nested runs: E14 -> ... -> E0 = C, plus 1 per level.
    EXPECT_EQ(Run("X:STKINDI('','E" + std::to_string(kMaxReferenceDepth - 1) + ".X');"),
              Closes(kMaxReferenceDepth - 1));
    // One level more needs a 17th run, which fails: every level above it is null.
    EXPECT_EQ(Run("X:STKINDI('','E" + std::to_string(kMaxReferenceDepth) + ".X');"),
              Series(bars_.size(), N0));
    EXPECT_EQ(Run("X:STKINDI('','L0.X');"), Series(bars_.size(), N0));
  });
}

}  // namespace
