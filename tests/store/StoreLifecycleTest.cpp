// Library lifecycle: choosing the store, start-up and release.
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

#include "tests/support/StoreFixture.h"
#include "evaluator/StoredFormulaLookup.h"
#include "runtime/ModulePath.h"
#include "runtime/TextCodec.h"
#include "store/StoreConnection.h"

using namespace storetest;

namespace {

// Start-up changes process-wide state, so the fixture saves the module folder before each test and
// puts it back afterwards, along with the real module path. Without that, one test's folder would
// carry over into the next.
class StoreLifecycle : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    freed().clear();
    savedModuleDir_ = g_strModuleDir;
  }
  void TearDown() override {
    SetModulePathForTesting(nullptr);
    g_strModuleDir = savedModuleDir_;
    StoreTest::TearDown();
  }
  // The log is static because RecordFree is a plain callback that receives no fixture pointer. It
  // therefore outlives a single test, which is why SetUp empties it.
  static std::vector<std::pair<void*, int>>& freed() {
    static std::vector<std::pair<void*, int>> calls;
    return calls;
  }
  static void RecordFree(void* data, int request) { freed().emplace_back(data, request); }
  std::u16string savedModuleDir_;
};

// Reads up to the first terminator, so a leftover tail of an earlier, longer path would show up in
// the comparison.
std::string DbPath() { return std::string(g_szDbPath); }

}  // namespace

TEST_F(StoreLifecycle, Init2StoresTheConvertedPathAlwaysTerminated) {
  EXPECT_EQ(FORMULA_Init2(u"/tmp/some/longer/path/KivPrm.dat", 32), 32);
  EXPECT_EQ(DbPath(), "/tmp/some/longer/path/KivPrm.dat");
  // A shorter path, its length not counting a terminator, leaves no tail of the first.
  EXPECT_EQ(FORMULA_Init2(u"/a/b.dat", 8), 8);
  EXPECT_EQ(DbPath(), "/a/b.dat");
  // Counting the terminator.
  EXPECT_EQ(FORMULA_Init2(u"/c.dat", 7), 7);
  EXPECT_EQ(DbPath(), "/c.dat");
  // Only the first length units count.
  EXPECT_EQ(FORMULA_Init2(u"/d.datXYZ", 6), 6);
  EXPECT_EQ(DbPath(), "/d.dat");
  // Chinese folder names arrive as UTF-8.
  EXPECT_EQ(FORMULA_Init2(u"/数据/k.dat", 9), 13);
  EXPECT_EQ(DbPath(), "/\xE6\x95\xB0\xE6\x8D\xAE/k.dat");

  // A path that does not fit fails and keeps the previous one.
  const std::u16string tooLong(1305, u'a');
  EXPECT_EQ(FORMULA_Init2(tooLong.c_str(), static_cast<int>(tooLong.size())), 0);
  EXPECT_EQ(DbPath(), "/\xE6\x95\xB0\xE6\x8D\xAE/k.dat");
  // Together with the refusal above this fixes the limit: 1304 bytes of path are accepted, 1305
  // are not.
  const std::u16string justFits(1304, u'b');
  EXPECT_EQ(FORMULA_Init2(justFits.c_str(), 1304), 1304);
  EXPECT_EQ(DbPath(), std::string(1304, 'b'));
  EXPECT_EQ(FORMULA_Init2(nullptr, 5), 0);
  EXPECT_EQ(FORMULA_Init2(u"/x", 0), 0);
}

TEST_F(StoreLifecycle, InitUsesTheChosenStoreAndReadsItsVersion) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The store is chosen by a bare file name, which resolves against the working directory, so the
  // test moves into the store's folder and goes back at the end.
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  MakeStoreAt(dir_ + "/KP13.dat", 13, true);
  // The default path would be built from this folder, so keeping "KP13.dat" after FORMULA_Init
  // shows that the chosen store took precedence.
  SetModulePathForTesting("/nowhere/host");
  EXPECT_EQ(FORMULA_Init2(u"KP13.dat", 8), 8);
  FORMULA_Init();
  EXPECT_EQ(DbPath(), "KP13.dat");  // the default path was not set
  EXPECT_EQ(FORMULA_GetVersion(), 13);
  FORMULA_SetVersion(7);
  EXPECT_EQ(FORMULA_GetVersion(), 7);
  // Setting the version to 7 changed only the value in memory; the '@version' row, which keeps the
  // number in its src column, still says 13.
  EXPECT_EQ(Cell(dir_ + "/KP13.dat", "select src from formula where name='@version'"), "13");
  ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(StoreLifecycle, InitWithoutAChosenStoreUsesTheProgramFolder) {
  // An emptied path buffer is what counts as no store chosen, and makes FORMULA_Init build the
  // default from the folder of the program file "host".
  std::memset(g_szDbPath, 0, kDbPathSize);
  SetModulePathForTesting((dir_ + "/host").c_str());
  FORMULA_Init();
  EXPECT_EQ(DbPath(), dir_ + "/KivPrm.dat");
  EXPECT_EQ(WideToUtf8(std::u16string_view(g_strModuleDir)), dir_);
  EXPECT_EQ(FORMULA_GetVersion(), -1);  // no store there
  // SQLite can create a database it is asked to open, so this checks that looking for the version
  // left no empty store behind.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/KivPrm.dat"));

  MakeStore(0);
  FORMULA_Init();
  EXPECT_EQ(FORMULA_GetVersion(), 0);  // a store without a version row
}

TEST_F(StoreLifecycle, UninitHandsBackTheKeptBuffersOnce) {
  // The two integers are never read; they only lend distinct addresses that stand for host
  // buffers.
  int blocks = 0;
  int underlying = 0;
  AppendHostDataCache(HOST_DATA_CACHE_ENTRY{512, nullptr, &RecordFree, &blocks});
  AppendHostDataCache(HOST_DATA_CACHE_ENTRY{2048, nullptr, &RecordFree, &underlying});
  // Each buffer is now known both to the cache and to a global pointer, yet must be freed once.
  // The log of exactly two calls, each with its own request number, proves it.
  g_hmStkBkData.store(&blocks);
  g_hmFinFutureTargetData.store(&underlying);
  UseNewStore(12);
  char err[1024] = "";
  ASSERT_NE(FORMULA_DB_GetFormulaList(err, sizeof err), nullptr);

  FORMULA_Uninit();
  ASSERT_EQ(freed().size(), 2u);
  EXPECT_EQ(freed()[0], std::make_pair(static_cast<void*>(&blocks), 512));
  EXPECT_EQ(freed()[1], std::make_pair(static_cast<void*>(&underlying), 2048));
  EXPECT_EQ(g_hmStkBkData.load(), nullptr);
  EXPECT_EQ(g_hmFinFutureTargetData.load(), nullptr);
  EXPECT_EQ(g_pFormulaList, nullptr);
  EXPECT_EQ(HostDataCacheSize(), 0u);

  // The first release emptied the cache and cleared the pointers, so a repeated one finds nothing
  // to free and the log stays at two.
  FORMULA_Uninit();
  EXPECT_EQ(freed().size(), 2u);
  // The next list is built anew.
  EXPECT_NE(FORMULA_DB_GetFormulaList(err, sizeof err), nullptr);
}

TEST_F(StoreLifecycle, CompilerReferencesFindStoredIndicators) {
  UseNewStore(13);
  Exec(store_,
       "INSERT INTO formula (type,name,src) VALUES(0,'KDJ','K:C;');"
       "INSERT INTO formula (type,name,src) VALUES(1,'PICK','C>O;');");
  SetModulePathForTesting("/nowhere/host");
  FORMULA_Init();
  // The lower-case spelling finds the stored "KDJ", so the look-up ignores case.
  FORMULA* kdj = FindStoredFormula("kdj");
  ASSERT_NE(kdj, nullptr);
  EXPECT_STREQ(kdj->name, "KDJ");
  // Both look-ups give the same address: the result is the list's own record, not a copy, and must
  // not be used after the list is released.
  EXPECT_EQ(kdj, FORMULA_DB_GetFormulaByName(g_pFormulaList, 0, "KDJ"));
  EXPECT_EQ(FindStoredFormula("PICK"), nullptr);  // only technical indicators
  EXPECT_EQ(FindStoredFormula("NONE"), nullptr);
}
