// Several lumo processes on one store: saves made at the same time all land, and a store
// that another program keeps locked is reported as locked, with the store unchanged.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

#include "LumoStoreFolder.h"

namespace {

using namespace lumo_test;

using lumo_test::ShellQuote;

class LumoStoreConcurrent : public lumo_test::LumoStoreFolder {
 protected:
  LumoStoreConcurrent() : LumoStoreFolder("storeconc") {}
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Init()); }
};

TEST_F(LumoStoreConcurrent, ThirtyParallelSavesOfDistinctNamesAllLand) {
  constexpr int kSaves = 30;
  // All thirty started at once by one shell script, each status kept in a file of its own.
  std::string script;
  for (int i = 0; i < kSaves; ++i) {
    const std::string n = std::to_string(i);
    script += "('" + lumo_test::kLumo + "' store save --name P" + n + " --type 0 --formula 'A:MA(C," +
              std::to_string(i + 2) + ");' --db " + ShellQuote(db) + " >" + ShellQuote(dir / ("out" + n)) + " 2>" +
              ShellQuote(dir / ("err" + n)) + "; echo $? >" + ShellQuote(dir / ("status" + n)) + ") &\n";
  }
  script += "wait\n";
  { std::ofstream(dir / "saves.sh") << script; }
  ASSERT_EQ(std::system(("bash " + ShellQuote(dir / "saves.sh")).c_str()), 0);
  for (int i = 0; i < kSaves; ++i) {
    const std::string n = std::to_string(i);
    EXPECT_EQ(Slurp(dir / ("status" + n)), "0\n") << "save " << i << ": " << Slurp(dir / ("err" + n));
  }
  const LumoResult list = Store("list");
  ASSERT_EQ(list.status, 0) << list.err;
  for (int i = 0; i < kSaves; ++i) {
    EXPECT_NE(list.out.find("\tP" + std::to_string(i) + "\t"), std::string::npos) << "P" << i << " lost";
  }
}

TEST_F(LumoStoreConcurrent, LockHeldPastTheWaitIsReportedAsALock) {
  ASSERT_EQ(Store("save --name KEEP --type 0 --formula " + ShellQuote("A:MA(C,5);")).status, 0);
  const std::string before = Slurp(db);
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // Each command waits for the lock before it gives up: a write and a read.
  for (const char* args : {"save --name NEW --type 0 --formula 'A:C;'", "list"}) {
    SCOPED_TRACE(args);
    const LumoResult r = Store(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is locked by another program"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("not a formula store"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("no formula"), std::string::npos) << r.err;
  }
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_EQ(Slurp(db), before);
}

TEST_F(LumoStoreConcurrent, SaveWaitsForALockThatIsReleasedSoon) {
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread release([holder] {
    usleep(800 * 1000);
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  });
  const LumoResult r = Store("save --name LATE --type 0 --formula " + ShellQuote("A:MA(C,5);"));
  release.join();
  sqlite3_close(holder);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(Store("list").out.find("\tLATE\t"), std::string::npos);
}

}  // namespace
