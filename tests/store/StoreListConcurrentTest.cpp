// The global formula list under engines on many threads: the store is locked by another
// connection when the list is first read, engines keep asking for stored formulas by name,
// then the lock goes away and the list is read while they run. Every look-up sees either
// the empty list or the whole list, and every run that finds its formula gives its values.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/EngineBarFixtures.h"
#include "FormulaCore.h"
#include "tests/support/StoreFixture.h"
#include "store/StoreConnection.h"

using namespace storetest;

namespace {

using enginetest::MakeBar;
using enginetest::MakeTime;

constexpr int kThreads = 8;
constexpr int kBars = 30;
constexpr int kRunsAfterUnlock = 15;

// The stored formulas, each with its line and how its value follows from the bar.
struct Stored {
  const char* name;
  const char* line;
  double (*value)(const KLINE_ITEM& bar);
};
const Stored kStored[] = {
    {"TWICE", "T", [](const KLINE_ITEM& b) { return static_cast<double>(b.close) * 2.0; }},
    {"SPREAD", "S", [](const KLINE_ITEM& b) { return static_cast<double>(b.high) - static_cast<double>(b.low); }},
    {"VOLK", "VK", [](const KLINE_ITEM& b) { return b.volume / 1000.0; }},
};
constexpr int kStoredCount = static_cast<int>(sizeof kStored / sizeof kStored[0]);

class StoreListConcurrent : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    UseNewStore(12);
    Exec(store_,
         "INSERT INTO formula VALUES(NULL,0,'TWICE',0,'',0,'','T:C*2;','','','','','','');"
         "INSERT INTO formula VALUES(NULL,0,'SPREAD',0,'',0,'','S:H-L;','','','','','','');"
         "INSERT INTO formula VALUES(NULL,0,'VOLK',0,'',0,'','VK:VOL/1000;','','','','','','');"
         "INSERT INTO formula VALUES(NULL,1,'TWICE',0,'',0,'','X:C>O;','','','','','','');");
    // The lock below is held on purpose: a short wait for it keeps the locked phase short.
    previousWait_ = SetStoreBusyTimeout(20);
  }
  void TearDown() override {
    SetStoreBusyTimeout(previousWait_);
    StoreTest::TearDown();
  }

 private:
  int previousWait_ = kStoreBusyTimeoutMs;
};

// A thread's own bars: closes differ between threads, so a run that read another engine's
// data would show.
std::vector<KLINE_ITEM> ThreadBars(int slot) {
  std::vector<KLINE_ITEM> bars;
  for (int i = 0; i < kBars; ++i) {
    const float close = 10.0f + static_cast<float>(slot) + 0.25f * static_cast<float>(i);
    bars.push_back(MakeBar(MakeTime(2016, 1 + i / 28, 1 + i % 28), close, 1000.0 * (slot + 1) + i));
  }
  return bars;
}

struct ThreadReport {
  int runsBeforeUnlock = 0;   // runs that found no formula (allowed only before the list stood)
  int runsAfterFound = 0;     // good runs once the formulas were found
  int wrongValues = 0;
  int lostAfterFound = 0;     // a formula missing again after it had been found
  int partialLists = 0;       // a walk of the list that saw neither 0 nor every formula
  int unexpectedErrors = 0;
};

}  // namespace

TEST_F(StoreListConcurrent, EnginesRunStoredFormulasWhileTheListIsReadAfterALock) {
  // Another connection holds the store locked at the first read: the list stands empty.
  sqlite3* locker = Open();
  ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  char err[1024] = "";
  CFormulaList* first = FORMULA_DB_GetFormulaList(err, sizeof err);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(err, "database is locked");
  EXPECT_EQ(FORMULA_DB_GetCount(first), 0);

  std::atomic<bool> unlocked{false};
  std::atomic<int> ranLocked{0};  // threads that have run at least once while the store was locked
  std::vector<ThreadReport> reports(kThreads);
  auto work = [&](int slot) {
    ThreadReport& r = reports[static_cast<size_t>(slot)];
    const std::vector<KLINE_ITEM> bars = ThreadBars(slot);
    CFormulaCore* core = FORMULA_CORE_Create_Use_KLine_Data(
        nullptr, nullptr, nullptr, 0, 9, 1, "600000", MakeTime(2016, 1, 1), MakeTime(2016, 12, 31),
        bars.data(), kBars);
    if (core == nullptr) {
      ++r.unexpectedErrors;
      return;
    }
    bool found = false;
    // Bounded: a list that never stands ends the loop with too few good runs.
    for (int attempt = 0; attempt < 200000 && r.runsAfterFound < kRunsAfterUnlock; ++attempt) {
      const bool wasUnlocked = unlocked.load();
      const Stored& s = kStored[(attempt + slot) % kStoredCount];
      char msg[1024] = "";
      int barCount = 0;
      OUTPUT_CURSOR* cursor = FORMULA_CORE_Exec(core, 0, s.name, &barCount, msg);
      if (cursor == nullptr) {
        // The formulas are there: a run that cannot read them says the store is locked.
        if (std::string(msg) != "database is locked") {
          ++r.unexpectedErrors;
          if (r.unexpectedErrors == 1) ADD_FAILURE() << s.name << ": " << msg;
        }
        if (found) ++r.lostAfterFound;
        if (!wasUnlocked && r.runsBeforeUnlock++ == 0) ranLocked.fetch_add(1);
      } else {
        found = true;
        const double* values = FORMULA_CORE_GetResult(core, cursor, s.line);
        bool right = values != nullptr && barCount == kBars;
        for (int i = 0; right && i < kBars; ++i) right = values[i] == s.value(bars[static_cast<size_t>(i)]);
        if (!right) ++r.wrongValues;
        ++r.runsAfterFound;
      }
      // A walk of the list as a host makes it: count, then every entry.
      char listErr[1024] = "";
      CFormulaList* list = FORMULA_DB_GetFormulaList(listErr, sizeof listErr);
      const int count = FORMULA_DB_GetCount(list);
      int named = 0;
      for (int i = 0; i < count; ++i) {
        const FORMULA* f = FORMULA_DB_GetFormula(list, i);
        if (f != nullptr && f->src != nullptr && f->src[0] != '\0') ++named;
      }
      if (!(count == 0 || (count == kStoredCount + 1 && named == count))) ++r.partialLists;
      // The compiler's look-up of a stored indicator goes through the same list.
      char testErr[1024] = "";
      TestFormula(0, nullptr, "X:\"TWICE.T\";", 0, nullptr, 0, testErr, sizeof testErr);
    }
    FORMULA_CORE_Destroy(core);
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
  // The lock goes once every thread has run against the locked store (bounded wait).
  for (int wait = 0; wait < 20000 && ranLocked.load() < kThreads; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  unlocked.store(true);
  EXPECT_EQ(sqlite3_exec(locker, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  for (std::thread& t : threads) t.join();

  for (int t = 0; t < kThreads; ++t) {
    const ThreadReport& r = reports[static_cast<size_t>(t)];
    EXPECT_EQ(r.runsAfterFound, kRunsAfterUnlock) << "thread " << t;
    EXPECT_EQ(r.wrongValues, 0) << "thread " << t;
    EXPECT_EQ(r.lostAfterFound, 0) << "thread " << t;
    EXPECT_EQ(r.partialLists, 0) << "thread " << t;
    EXPECT_EQ(r.unexpectedErrors, 0) << "thread " << t;
    EXPECT_GT(r.runsBeforeUnlock, 0) << "thread " << t << " never ran while the store was locked";
  }
  // The list handed out first is the one that now holds the formulas.
  EXPECT_EQ(FORMULA_DB_GetFormulaList(err, sizeof err), first);
  EXPECT_EQ(FORMULA_DB_GetCount(first), kStoredCount + 1);
}

TEST_F(StoreListConcurrent, AListBuiltBeforeTheEnginesStartIsTheOneTheyRead) {
  // The host builds the list once, then starts its engines: every look-up on every thread
  // returns that list and its records, and nothing is read from the store again.
  char err[1024] = "";
  CFormulaList* built = FORMULA_DB_GetFormulaList(err, sizeof err);
  ASSERT_NE(built, nullptr) << err;
  ASSERT_EQ(FORMULA_DB_GetCount(built), kStoredCount + 1);
  std::vector<const FORMULA*> records;
  for (int i = 0; i < FORMULA_DB_GetCount(built); ++i) records.push_back(FORMULA_DB_GetFormula(built, i));
  // The store changes afterwards; the list shows it as it was.
  Exec(store_, "DELETE FROM formula WHERE name='SPREAD';");
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        char msg[1024] = "";
        CFormulaList* list = FORMULA_DB_GetFormulaList(msg, sizeof msg);
        if (list != built || FORMULA_DB_GetCount(list) != static_cast<int>(records.size())) {
          ++mismatches[static_cast<size_t>(t)];
          continue;
        }
        for (size_t i = 0; i < records.size(); ++i)
          if (FORMULA_DB_GetFormula(list, static_cast<int>(i)) != records[i]) ++mismatches[static_cast<size_t>(t)];
        if (FORMULA_DB_GetFormulaByName(list, 0, "spread") != records[0]) ++mismatches[static_cast<size_t>(t)];
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[static_cast<size_t>(t)], 0) << t;
}
