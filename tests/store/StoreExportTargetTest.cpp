// Where an export writes: never over the store the library has open (however it is named),
// never a partial file at the destination, and no temporary file of a dead export left for
// longer than the next export or store open in its folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/StoreFixture.h"
#include "runtime/TextCodec.h"
#include "store/ExportTemp.h"

using namespace storetest;

namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class StoreExportTarget : public StoreTest {
 protected:
  bool Export(const std::string& dest, char* err) {
    OwnedFormula f(0, "MA5", "MA5:MA(CLOSE,5);");
    return ExportFormula(&f.f, Utf8ToWide(dest).c_str(), err);
  }
  // Names in the folder that belong to an export's temporary files.
  std::vector<std::string> TempNames() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      const std::string n = e.path().filename().string();
      if (n.find(kExportTempMarker) != std::string::npos) names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

}  // namespace

TEST_F(StoreExportTarget, TheOpenStoreIsRefusedUnderEveryNameAndKeepsItsBytes) {
  UseNewStore(12);
  Exec(store_, "INSERT INTO formula VALUES(NULL,0,'KEEP',0,'',0,'','A:C;','','','','','','');");
  std::filesystem::create_directory(dir_ + "/sub");
  std::filesystem::create_symlink(store_, dir_ + "/link.dat");
  std::filesystem::create_hard_link(store_, dir_ + "/hard.dat");
  const std::string before = Bytes(store_);
  for (const std::string& dest : {store_, dir_ + "/./KivPrm.dat", dir_ + "/sub/../KivPrm.dat",
                                  dir_ + "/link.dat", dir_ + "/hard.dat"}) {
    SCOPED_TRACE(dest);
    char err[1024] = "";
    EXPECT_FALSE(Export(dest, err));
    EXPECT_EQ(std::string(err).rfind("导出目标就是打开的公式库文件,未写入任何内容:", 0), 0u) << err;
    EXPECT_EQ(Bytes(store_), before);
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ + "/link.dat"));
  }
  EXPECT_EQ(TempNames(), std::vector<std::string>{});
}

TEST_F(StoreExportTarget, ADatabaseOpenedByTheHostIsRefusedUntilItIsClosed) {
  UseNewStore(12);
  const std::string other = dir_ + "/other.dat";
  MakeStoreAt(other, 12, true);
  const std::string before = Bytes(other);
  char err[1024] = "";
  sqlite3* db = FORMULA_DB_OpenDatabaseByFullpath(err, Utf8ToWide(other).c_str());
  ASSERT_NE(db, nullptr) << err;
  EXPECT_FALSE(Export(other, err));
  EXPECT_EQ(Bytes(other), before);
  FORMULA_DB_CloseDatabase(db);
  // Closed, it is an ordinary existing file: the export replaces it.
  ASSERT_TRUE(Export(other, err)) << err;
  EXPECT_EQ(Cell(other, "select name from formula"), "MA5");
}

TEST_F(StoreExportTarget, OtherFilesAndNewNamesAreWritten) {
  UseNewStore(12);
  const std::string text = dir_ + "/notes.txt";
  { std::ofstream(text) << "some text\n"; }
  std::filesystem::create_symlink(dir_ + "/nothing-yet.fml", dir_ + "/dangling.fml");
  for (const std::string& dest : {text, dir_ + "/new.fml", dir_ + "/dangling.fml"}) {
    SCOPED_TRACE(dest);
    char err[1024] = "";
    ASSERT_TRUE(Export(dest, err)) << err;
    EXPECT_EQ(Cell(dest, "select name from formula"), "MA5");
  }
  EXPECT_EQ(TempNames(), std::vector<std::string>{});
}

namespace {

int g_stopAt = -1;
int g_reportFd = -1;

// In the child: at the chosen step, say so and wait to be killed.
void StopHere(int step) {
  if (step != g_stopAt) return;
  const char c = 'x';
  (void)!write(g_reportFd, &c, 1);
  for (;;) pause();
}

}  // namespace

TEST_F(StoreExportTarget, AKilledExportLeavesNothingAfterTheNextExportOrStoreOpen) {
  UseNewStore(12);
  const std::string dest = dir_ + "/target.fml";
  ASSERT_TRUE([&] { char err[1024]; return Export(dest, err); }());
  const std::string old = Bytes(dest);
  enum Cleaner { kByExport, kByStoreOpen, kByOpenOfThePath };
  struct Case {
    int step;
    Cleaner cleaner;
  } cases[] = {{0, kByExport}, {1, kByStoreOpen}, {2, kByExport}, {3, kByStoreOpen},
               {2, kByOpenOfThePath}, {0, kByOpenOfThePath}, {3, kByExport}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << c.step << " cleaner " << c.cleaner);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      g_stopAt = c.step;
      g_reportFd = pipeFds[1];
      SetExportStepHook(&StopHere);
      char err[1024];
      OwnedFormula f(0, "OTHER", "X:C;");
      ExportFormula(&f.f, Utf8ToWide(dest).c_str(), err);
      _exit(3);  // the export should never get past its step
    }
    close(pipeFds[1]);
    char c1 = 0;
    ASSERT_EQ(read(pipeFds[0], &c1, 1), 1);
    close(pipeFds[0]);
    // The export is alive at its step: its temporary file is there and nobody removes it.
    ASSERT_EQ(TempNames().size(), 1u);
    char err[1024] = "";
    FORMULA_DB_CloseDatabase(FORMULA_DB_OpenDatabase(err));
    EXPECT_EQ(TempNames().size(), 1u) << "a live export lost its file";
    // A journal beside it, as a store written with an on-disk journal would leave.
    { std::ofstream(dir_ + "/" + TempNames()[0] + "-journal") << "journal"; }

    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(Bytes(dest), old) << "the destination holds part of a file";
    EXPECT_EQ(TempNames().size(), 2u);

    if (c.cleaner == kByExport) {
      ASSERT_TRUE(Export(dest, err)) << err;
    } else {
      sqlite3* db = c.cleaner == kByStoreOpen ? FORMULA_DB_OpenDatabase(err)
                                              : FORMULA_DB_OpenDatabaseByFullpath(err, Utf8ToWide(store_).c_str());
      ASSERT_NE(db, nullptr) << err;
      FORMULA_DB_CloseDatabase(db);
    }
    EXPECT_EQ(TempNames(), std::vector<std::string>{});
    EXPECT_EQ(Cell(dest, "select name from formula"), "MA5");
  }
}
