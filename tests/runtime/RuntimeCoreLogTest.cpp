/*
 * Checks where the core log goes, which bytes land in it and what callers see when a write fails,
 * by writing lines and reading the file back. The fixture gives each test a temporary folder of
 * its own. A test then steers the log through the log path override or the module path override;
 * both outlast a test body, so the teardown resets them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/Clock.h"
#include "runtime/CoreLog.h"
#include "runtime/ModulePath.h"

namespace {

// Binary mode keeps the \r\n endings visible to the comparisons. A file that cannot be opened
// reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class RuntimeCoreLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the template must be a writable array.
    char tmpl[] = "/tmp/lumo_corelog_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    SetCoreLogPathForTesting("");
    SetModulePathForTesting(nullptr);
    // rmdir removes only an empty folder, so the log has to go first.
    std::remove((dir_ + "/lumocore.log").c_str());
    rmdir(dir_.c_str());
  }
  std::string dir_;
};

TEST_F(RuntimeCoreLog, AppendsBesideTheExecutable) {
  SetModulePathForTesting((dir_ + "/terminal").c_str());
  EXPECT_EQ(CoreLogPath(), dir_ + "/lumocore.log");
  EXPECT_EQ(WriteCoreLog("%d-%d %s succ! para:%d\n", 20270101, 93000, "DeleteFormulaFromDB", 17), 0);
  EXPECT_EQ(WriteCoreLog("second\n"), 0);
  EXPECT_EQ(ReadFile(dir_ + "/lumocore.log"),
            "20270101-93000 DeleteFormulaFromDB succ! para:17\r\nsecond\r\n");
}

TEST_F(RuntimeCoreLog, LongLineIsCutAt511Bytes) {
  SetCoreLogPathForTesting(dir_ + "/lumocore.log");
  std::string big(600, 'x');
  WriteCoreLog("%s", big.c_str());
  EXPECT_EQ(ReadFile(dir_ + "/lumocore.log"), std::string(511, 'x'));
}

TEST_F(RuntimeCoreLog, CutNeverSplitsADoubleByteCharacter) {
  SetCoreLogPathForTesting(dir_ + "/lumocore.log");
  // 510 ASCII bytes then a double-byte character: it does not fit whole and is dropped.
  std::string text(510, 'a');
  // The total is 512 bytes; a plain cut at 511 would leave the lead byte 0xCA alone at the end.
  text += "\xCA\xFD";
  WriteCoreLog("%s", text.c_str());
  EXPECT_EQ(ReadFile(dir_ + "/lumocore.log"), std::string(510, 'a'));
}

TEST_F(RuntimeCoreLog, UnknownExecutableFallsBackToCurrentDirectory) {
  SetModulePathForTesting("");
  EXPECT_EQ(CoreLogPath(), "./lumocore.log");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The fallback path is relative, so the file lands in whatever folder is current when the line
  // is written. The old folder is restored before the result is checked.
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  WriteCoreLog("here\n");
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(ReadFile(dir_ + "/lumocore.log"), "here\r\n");
}

TEST_F(RuntimeCoreLog, LongFolderPathIsNotCut) {
  // A folder path far beyond 260 characters.
  std::string deep = dir_;
  std::string made;
  for (int i = 0; i < 6; ++i) {
    deep += "/" + std::string(60, static_cast<char>('a' + i));
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  }
  ASSERT_GT(deep.size(), 300u);
  SetModulePathForTesting((deep + "/host").c_str());
  WriteCoreLog("deep\n");
  EXPECT_EQ(ReadFile(deep + "/lumocore.log"), "deep\r\n");
  std::remove((deep + "/lumocore.log").c_str());
  // Works from the deepest folder upward, since each parent is empty only once its child is gone.
  for (int i = 0; i < 6; ++i) {
    rmdir(deep.c_str());
    deep.resize(deep.rfind('/'));
  }
}

TEST_F(RuntimeCoreLog, UnwritableTargetIsSilent) {
  SetCoreLogPathForTesting(dir_ + "/missing/dir/lumocore.log");
  EXPECT_EQ(WriteCoreLog("lost\n"), 0);
  EXPECT_EQ(WriteCoreLog(nullptr), 0);
}

}  // namespace
