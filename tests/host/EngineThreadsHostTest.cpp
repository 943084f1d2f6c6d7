// Engines used as a host uses them, through libLumoCore.so: two engines on two threads, each
// with its own data source, compile and run at the same time.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/EngineBarFixtures.h"
#include "tests/support/EngineFakeHost.h"
#include "LumoCore.h"

namespace {

using enginetest::FakeHost;

// Builds repeatable bars, runs formulas through the library's C interface, and compares what two
// simultaneous threads get with answers worked out beforehand. Each engine test gives every thread
// its own FakeHost, bound by a Scope opened inside that thread, because the create calls
// themselves name no host. Threads share only read-only input and write their errors and counts to
// slots of their own, so no lock is needed and the main thread reads them after the joins. Buffers
// handed out by the hosts are counted last, once every engine is destroyed.
constexpr char kMacd[] = "DIF:EMA(CLOSE,12)-EMA(CLOSE,26); DEA:EMA(DIF,9); MACD:(DIF-DEA)*2,COLORSTICK;";

using enginetest::MakeTime;
using enginetest::SyntheticDay;

// The same n, base and seed give the same bars, so expected and threaded runs can be compared
// exactly. Each step moves the price by at most 2 percent, which keeps it positive.
std::vector<KLINE_ITEM> Bars(int n, float base, unsigned seed) {
  std::vector<KLINE_ITEM> bars;
  unsigned s = seed;
  float price = base;
  for (int i = 0; i < n; ++i) {
    // Unsigned arithmetic wraps by definition, so overflow is part of the sequence.
    s = s * 214013u + 2531011u;
    // Bits 16 to 30 give 0..32767, scaled to a factor between 0.98 and 1.02. With seed 1, s
    // becomes 2745024, the bits give 41, the factor is about 0.98005, and a base of 10 becomes
    // about 9.80.
    price *= 1.0f + (static_cast<float>((s >> 16) & 0x7FFF) / 32767.0f - 0.5f) * 0.04f;
    KLINE_ITEM b{};
    b.time = SyntheticDay(2000, i, 15);
    b.open = price;
    b.high = price * 1.01f;
    b.low = price * 0.99f;
    b.close = price;
    b.volume = 1000.0 + i;
    b.amount = b.volume * price;
    bars.push_back(b);
  }
  return bars;
}

// Runs the MACD formula on an engine made for it and returns every line's values.
std::vector<std::vector<double>> RunMacd(const std::vector<KLINE_ITEM>& bars, std::string* error) {
  std::vector<std::vector<double>> lines;
  FORMULA formula;
  std::memset(&formula, 0, sizeof(formula));
  std::string src = kMacd;
  // The formula only points at this text, so src has to outlive the calls that take the formula.
  formula.src = src.data();
  int32_t context = 1;
  CFormulaCore* core = FORMULA_CORE_Create_Use_KLine_Data_Formula(
      FakeHost::GetData(), FakeHost::FreeData(), "", 0, 9, 1, "600000", MakeTime(2000, 1, 1), MakeTime(2030, 1, 1),
      bars.data(), static_cast<int>(bars.size()), &formula, &context);
  if (core == nullptr) {
    *error = "no engine";
    return lines;
  }
  int barCount = 0;
  char err[1024] = "";
  OUTPUT_CURSOR* cursor = FORMULA_CORE_Exec_Formula(core, &barCount, err, &formula);
  if (cursor == nullptr) {
    *error = err;
  } else {
    OUTPUT_ITEM item;
    while (FORMULA_CORE_GetNextOutput(core, cursor, &item)) {
      const auto* data = static_cast<const double*>(item.data);
      // Copied out before the engine is destroyed, barCount values per line, so the caller holds
      // nothing that belongs to the engine.
      lines.emplace_back(data, data + barCount);
    }
  }
  FORMULA_CORE_Destroy(core);
  return lines;
}

TEST(EngineThreadsHost, TwoEnginesOnTwoThreadsGiveTheSingleThreadResults) {
  const std::vector<KLINE_ITEM> barsA = Bars(3000, 10.0f, 1);
  const std::vector<KLINE_ITEM> barsB = Bars(2000, 55.0f, 2);
  FakeHost reference;
  std::string error;
  std::vector<std::vector<double>> expectA, expectB;
  {
    FakeHost::Scope scope(reference);
    expectA = RunMacd(barsA, &error);
    expectB = RunMacd(barsB, &error);
  }
  // Three lines: DIF, DEA and MACD. Stopping here keeps the threads from starting on a failed
  // reference run and makes expectA[2] below valid.
  ASSERT_EQ(expectA.size(), 3u) << error;
  ASSERT_EQ(expectB.size(), 3u) << error;

  constexpr int kRounds = 15;
  FakeHost hostA, hostB;
  std::vector<std::string> errors(2);
  std::vector<int> mismatches(2, 0);
  auto work = [&](FakeHost& host, const std::vector<KLINE_ITEM>& bars,
                  const std::vector<std::vector<double>>& expect, int slot) {
    FakeHost::Scope scope(host);
    for (int round = 0; round < kRounds; ++round) {
      // A failed run returns no lines, which differs from the expected three, so it also counts as
      // a mismatch; the slot keeps its error text for the final message.
      const std::vector<std::vector<double>> got = RunMacd(bars, &errors[slot]);
      if (got != expect) ++mismatches[slot];  // bit for bit
    }
  };
  // std::thread copies its arguments, so std::ref is required for the worker to use the very host
  // that is checked after the join.
  std::thread a(work, std::ref(hostA), std::cref(barsA), std::cref(expectA), 0);
  std::thread b(work, std::ref(hostB), std::cref(barsB), std::cref(expectB), 1);
  a.join();
  b.join();
  EXPECT_EQ(mismatches[0], 0) << errors[0];
  EXPECT_EQ(mismatches[1], 0) << errors[1];
  for (FakeHost* h : {&hostA, &hostB}) {
    EXPECT_EQ(h->Outstanding(), 0u);
    EXPECT_TRUE(h->faults.empty());
  }
  // The null value marks the bars a line cannot compute; MACD computes every bar.
  for (double v : expectA[2]) EXPECT_FALSE(FORMULA_CORE_IsNullValue(nullptr, v));
}

TEST(EngineThreadsHost, InspectionFromSeveralThreads) {
  // Each thread increments an int of its own, so a plain counter is enough. The name with a space
  // must be rejected while the dotted one is accepted.
  auto work = [](int* failures) {
    for (int i = 0; i < 50; ++i) {
      char err[256] = "";
      if (!TestFormula(0, nullptr, kMacd, 0, nullptr, 0, err, sizeof(err))) ++*failures;
      if (!IsSymbol("MACD.DIF")) ++*failures;
      if (IsSymbol("MA 5")) ++*failures;
    }
  };
  int f1 = 0, f2 = 0;
  std::thread a(work, &f1);
  std::thread b(work, &f2);
  a.join();
  b.join();
  EXPECT_EQ(f1 + f2, 0);
}

}  // namespace

namespace {

// Everything a host does at once on two threads: engines of all three creators, the kept
// tables fetched by one thread while the other tests for them, runs, and the inspection
// functions. Each thread gets the single-thread answers and every buffer comes back once.
TEST(EngineThreadsHost, AllCreatorsAndInspectionAtOnce) {
  FORMULA_Uninit();  // no kept tables from earlier tests
  const std::vector<KLINE_ITEM> bars = Bars(300, 20.0f, 7);
  FakeHost hosts[2];
  for (FakeHost& h : hosts) {
    // The same bars that two of the creators receive directly. The third is given none, so its Y
    // line can match only if it obtains these from the host.
    h.bars["600000"] = bars;
    h.bars["000001"] = Bars(300, 3000.0f, 8);
  }
  hosts[0].blockTable = true;  // only one host has tables, so each goes back to its maker
  hosts[0].underlyingTable = true;
  std::vector<double> closes;
  // Widening float to double is exact, so the closes can be compared without a tolerance.
  for (const KLINE_ITEM& b : bars) closes.push_back(b.close);

  std::vector<int> failures(2, 0);
  auto work = [&](int slot) {
    FakeHost::Scope scope(hosts[slot]);
    std::string src = "X:INDEXC; Y:C;";
    FORMULA formula;
    std::memset(&formula, 0, sizeof(formula));
    formula.src = src.data();
    int32_t context = slot;
    for (int round = 0; round < 10; ++round) {
      // All three engines exist together before the first one runs. Only the first creator is
      // given the formula; the others see it when it is executed.
      CFormulaCore* engines[3] = {
          FORMULA_CORE_Create_Use_KLine_Data_Formula(FakeHost::GetData(), FakeHost::FreeData(), "", 0, 9, 1,
                                                     "600000", MakeTime(2000, 1, 1), MakeTime(2030, 1, 1), bars.data(),
                                                     static_cast<int>(bars.size()), &formula, &context),
          FORMULA_CORE_Create(FakeHost::GetData(), FakeHost::FreeData(), "", 0, 9, 1, "600000",
                              MakeTime(2000, 1, 1), MakeTime(2030, 1, 1)),
          FORMULA_CORE_Create_Use_KLine_Data(FakeHost::GetData(), FakeHost::FreeData(), "", 0, 9, 1, "600000",
                                             MakeTime(2000, 1, 1), MakeTime(2030, 1, 1), bars.data(),
                                             static_cast<int>(bars.size()))};
      for (CFormulaCore* core : engines) {
        int barCount = 0;
        char err[1024] = "";
        OUTPUT_CURSOR* cursor =
            core != nullptr ? FORMULA_CORE_Exec_Formula(core, &barCount, err, &formula) : nullptr;
        const double* y = cursor != nullptr ? FORMULA_CORE_GetResult(core, cursor, "Y") : nullptr;
        // The count has to be tested before std::equal, which reads closes.size() values from y
        // whatever its real length. Only Y is compared; X just makes each run evaluate INDEXC as
        // well.
        if (y == nullptr || barCount != static_cast<int>(closes.size()) ||
            !std::equal(closes.begin(), closes.end(), y))
          ++failures[slot];
        FORMULA_CORE_Destroy(core);
      }
      char err[256] = "";
      if (!TestFormula(2, nullptr, "ENTERLONG:C>O;", 0, nullptr, 0, err, sizeof(err))) ++failures[slot];
      // Refusal is the expected answer here: two output lines under type 1, whereas the three-line
      // MACD text passes under type 0 in the test above.
      if (TestFormula(1, nullptr, "A:C;B:O;", 0, nullptr, 0, err, sizeof(err))) ++failures[slot];
      if (!IsSymbol("MA5")) ++failures[slot];
      OUTPUT_INFO_LIST* info = FORMULA_CORE_GetOutputInfo(&formula);
      // last is one past the final entry, so the lines X and Y give a difference of 2.
      if (info == nullptr || info->last - info->first != 2) ++failures[slot];
      FORMULA_CORE_ReleaseOutputInfo(info);
    }
  };
  std::thread a(work, 0);
  std::thread b(work, 1);
  a.join();
  b.join();
  EXPECT_EQ(failures[0], 0);
  EXPECT_EQ(failures[1], 0);
  {
    // The main thread has no host bound at this point, and only hosts[0] supplied tables. This
    // must come before the loop below, which expects no table to be outstanding.
    FakeHost::Scope scope(hosts[0]);
    FORMULA_Uninit();  // hands the kept tables back
  }
  for (FakeHost& h : hosts) {
    EXPECT_EQ(h.Outstanding(), 0u);
    EXPECT_EQ(h.TablesOutstanding(), 0u);
    for (const std::string& fault : h.faults) ADD_FAILURE() << fault;
  }
}

}  // namespace
