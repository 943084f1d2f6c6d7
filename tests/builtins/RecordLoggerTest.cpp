// The record logger: the exact bytes of a block, the folder setting, and every refusal (names
// that are not plain, links, other file kinds, the size cap, failed writes).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FormulaLogger.h"
#include "tests/support/HandlerCallFixture.h"
#include "builtins/Handlers.h"
#include "builtins/LoggerFile.h"
#include "runtime/CoreLog.h"

namespace {

namespace fs = std::filesystem;
namespace lg = lumo::logger;
using Series = std::vector<double>;
// The null value in a series; the logger prints it as the word null.
constexpr double N0 = DBL_MAX;

// Binary mode keeps the bytes as they are on disk, which the exact comparisons need. A file that
// cannot be opened reads as an empty string.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const char kHeader[] = "-----------record---------------\n";

class RecordLogger : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name give each test its own folder, so test processes running
    // side by side do not share files.
    dir_ = fs::path(::testing::TempDir()) /
           ("lumo_logger_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left. Old content would break
    // the exact comparisons, because the logger appends.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ASSERT_TRUE(FORMULA_SetLoggerFolder(dir_.c_str()));
  }
  void TearDown() override {
    // The folder setting outlives the fixture, so it is dropped before the folder it names is
    // deleted.
    FORMULA_SetLoggerFolder(nullptr);
    fs::remove_all(dir_);
  }

  // LOGGER(name, series...) on `bars` bars of security 600000 "浦发".
  Series Log(int bars, const std::string& name, const std::vector<Series>& series = {}) {
    HandlerCall call(bars);
    // Seven bytes are the six digits and the terminating zero. The name below is four GBK bytes
    // and its zero.
    std::memcpy(call.parser().m_stockInfo.code, "600000", 7);
    std::memcpy(call.parser().m_stockInfo.name, "\xC6\xD6\xB7\xA2", 5);
    call.Text(name);
    for (const Series& s : series) call.Number(s);
    return call.Numbers(Builtin_LOGGER, true);
  }

  fs::path dir_;
};

TEST_F(RecordLogger, WritesTheExactBlock) {
  struct Case {
    const char* what;
    int bars;
    std::vector<Series> series;
    std::string lines;  // after the header lines
  };
  // Each series becomes a column and each bar a line. The value -2.125 is exact in binary, so
  // rounding to two decimals is a tie and goes to the even digit, -2.12; 0.004 prints as 0.00.
  const Case cases[] = {
      {"only a file name", 2, {}, "0\t\n1\t\n"},
      {"two series with a null", 3, {{1.5, N0, -2.125}, {0, 1e6, 0.004}},
       "0\t1.50\t0.00\t\n1\tnull\t1000000.00\t\n2\t-2.12\t0.00\t\n"},
      {"no bars", 0, {}, ""},
  };
  for (const Case& c : cases) {
    // The bar counts 2, 3 and 0 differ, so each case gets its own file. Two cases with the same
    // count would append to one file and break the comparison.
    const std::string file = std::string("log_") + std::to_string(c.bars) + ".txt";
    const Series got = Log(c.bars, file, c.series);
    // The security name is expected in its GBK bytes: the logger does not convert it, although it
    // does convert the file name.
    const std::string want =
        std::string(kHeader) + "code:\t600000\nname:\t\xC6\xD6\xB7\xA2\n" + c.lines;
    EXPECT_EQ(Slurp(dir_ / file), want) << c.what;
    // On success every bar of the result holds the number of bytes written. With no bars the block
    // is still written, but the result is empty.
    EXPECT_EQ(got, Series(static_cast<size_t>(c.bars), static_cast<double>(want.size()))) << c.what;
  }
}

TEST_F(RecordLogger, EachCallAppendsABlock) {
  Log(1, "twice.log", {{7}});
  Log(1, "twice.log", {{8}});
  const std::string block = std::string(kHeader) + "code:\t600000\nname:\t\xC6\xD6\xB7\xA2\n";
  EXPECT_EQ(Slurp(dir_ / "twice.log"), block + "0\t7.00\t\n" + block + "0\t8.00\t\n");
}

TEST_F(RecordLogger, TextArgumentsAfterTheNameAreSkipped) {
  HandlerCall call(2);
  // The text and the list take no column of their own, so the series 3, 4 lands directly after 1,
  // 2. No security is set here, which leaves the code and name lines blank after their tabs.
  call.Text("mixed.log").Number({1, 2}).Text("x").List({"a", "b"}).Number({3, 4});
  const Series got = call.Numbers(Builtin_LOGGER, true);
  const std::string want = std::string(kHeader) + "code:\t\nname:\t\n0\t1.00\t3.00\t\n1\t2.00\t4.00\t\n";
  EXPECT_EQ(Slurp(dir_ / "mixed.log"), want);
  EXPECT_EQ(got, Series(2, static_cast<double>(want.size())));
}

TEST_F(RecordLogger, NamesThatAreNotPlainAreRefused) {
  fs::create_directories(dir_ / "sub");
  // This is where "../escaped.log" would land if the name were joined to the folder unchecked.
  const std::string outside = (dir_.parent_path() / "escaped.log").string();
  const char* names[] = {"", ".", "..", "sub/x.log", "../escaped.log", "..\\escaped.log",
                         "a\\b", "/tmp/abs.log", "sub/../x.log"};
  for (const char* name : names) {
    // A refusal is reported as the errno value on every bar, so Series(2, EINVAL) means two bars
    // that both hold EINVAL.
    EXPECT_EQ(Log(2, name, {{1, 2}}), Series(2, EINVAL)) << "'" << name << "'";
  }
  // A zero byte inside the name.
  EXPECT_EQ(Log(2, std::string("a\0b", 3), {{1, 2}}), Series(2, EINVAL));
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_TRUE(fs::is_empty(dir_ / "sub"));
  // Only the subfolder: nothing was written in the folder either.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(RecordLogger, AGbkNameBecomesItsUtf8FileName) {
  // The second byte of 0x95 0x5C is the code of '\': a character, not a separator.
  const Series got = Log(1, "\x95\x5C\xC8\xD5\xD6\xBE.txt");
  // A byte count and an error number are both positive, so the file check on the next line is what
  // shows that the write succeeded.
  EXPECT_GT(got[0], 0);
  EXPECT_TRUE(fs::exists(dir_ / fs::u8path(u8"昞日志.txt")));
}

TEST_F(RecordLogger, AFirstArgumentThatIsNoTextIsRefused) {
  HandlerCall call(3);
  call.Same(1).Same(2);
  EXPECT_EQ(call.Numbers(Builtin_LOGGER, true), Series(3, EINVAL));
  HandlerCall list(2);
  // A list is refused as the file name even though its items are texts.
  list.List({"a.log", "b.log"});
  EXPECT_EQ(list.Numbers(Builtin_LOGGER, true), Series(2, EINVAL));
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(RecordLogger, OpenFailuresAndOtherFileKinds) {
  const std::string target = (dir_ / "target.txt").string();
  // The temporary stream closes at the end of this statement, so "keep" is on disk before the
  // logger runs.
  std::ofstream(target) << "keep";
  fs::create_symlink(target, dir_ / "link.log");
  fs::create_directories(dir_ / "adir");
  // Opening a FIFO for writing normally waits for a reader. With a non-blocking open and no reader
  // it fails with ENXIO instead.
  ASSERT_EQ(::mkfifo((dir_ / "fifo.log").c_str(), 0600), 0);
  struct Case {
    const char* name;
    int error;
  };
  const Case cases[] = {
      {"link.log", ELOOP},   // a symbolic link is never followed
      {"adir", EISDIR},
      {"fifo.log", ENXIO},   // no reader: refused at once, never blocking
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Log(2, c.name, {{1, 2}}), Series(2, c.error)) << c.name;
  }
  // The error code alone would not prove that nothing went through the link; the unchanged target
  // does.
  EXPECT_EQ(Slurp(target), "keep");
  // A folder that does not exist.
  ASSERT_TRUE(FORMULA_SetLoggerFolder((dir_ / "missing").c_str()));
  // The logger reports the missing folder and does not create it.
  EXPECT_EQ(Log(2, "x.log"), Series(2, ENOENT));
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(RecordLogger, TheSizeCapRefusesAnAppendBeyondIt) {
  // At the cap exactly the append goes through; one byte beyond, nothing is written.
  struct Case {
    uint64_t existing, add, cap;
    int error;
  };
  // The sum of existing and added bytes is held against the cap: 6 + 4 = 10 passes and 6 + 5 = 11
  // is refused. A file already at 12 is refused even when nothing is added.
  const Case cases[] = {{0, 10, 10, 0}, {0, 11, 10, EFBIG}, {6, 4, 10, 0}, {6, 5, 10, EFBIG},
                        {12, 0, 10, EFBIG}};
  int k = 0;
  for (const Case& c : cases) {
    const std::string name = "cap" + std::to_string(k++);
    std::ofstream(dir_ / name) << std::string(c.existing, 'x');
    // AppendToFile is called directly because it takes the cap as an argument, which lets ten
    // bytes stand in for the real limit.
    const lg::AppendResult r = lg::AppendToFile(dir_.string(), name, std::string(c.add, 'y'), c.cap);
    EXPECT_EQ(r.error, c.error) << name;
    EXPECT_EQ(r.written, c.error == 0 ? c.add : 0) << name;
    EXPECT_EQ(fs::file_size(dir_ / name), c.existing + (c.error == 0 ? c.add : 0)) << name;
  }
  // The real cap of 256 MiB, on a sparse file just below it.
  const fs::path big = dir_ / "big.log";
  std::ofstream(big).close();
  // Growing the file this way sets its size without writing the data. Ten bytes remain below the
  // cap, fewer than the header line alone needs.
  fs::resize_file(big, lg::kMaxFileBytes - 10);
  EXPECT_EQ(Log(2, "big.log", {{1, 2}}), Series(2, EFBIG));
  EXPECT_EQ(fs::file_size(big), lg::kMaxFileBytes - 10);
}

TEST_F(RecordLogger, AFailedWriteReportsTheBytesThatReachedTheFile) {
  // A file-size limit of 20 bytes makes the write stop there.
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the write
  // fail with an error that the logger can handle.
  void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Lowering the soft limit alone keeps the hard limit, so the old value can be restored without
  // privileges.
  small.rlim_cur = 20;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const Series got = Log(3, "short.log", {{1, 2, 3}});
  // The limit covers the whole process, so it is lifted before the checks write any output of
  // their own.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  // The result is the 20 bytes that reached the file, not an error number. The cut falls inside
  // the header line.
  EXPECT_EQ(got, Series(3, 20));
  EXPECT_EQ(fs::file_size(dir_ / "short.log"), 20u);
}

TEST_F(RecordLogger, TheFolderSetting) {
  const fs::path env = dir_ / "env", logDir = dir_ / "corelog";
  fs::create_directories(env);
  fs::create_directories(logDir);
  EXPECT_FALSE(FORMULA_SetLoggerFolder(""));
  EXPECT_EQ(lg::LoggerFolder(), dir_.string());  // unchanged by the refused text
  // Null removes the folder that was set, which exposes the fallbacks: first the environment
  // variable, then the folder of the core log.
  ASSERT_TRUE(FORMULA_SetLoggerFolder(nullptr));
  SetCoreLogPathForTesting((logDir / "lumocore.log").string());
  ::unsetenv("LUMOCORE_LOGGER_FOLDER");
  EXPECT_EQ(lg::LoggerFolder(), logDir.string());  // beside lumocore.log
  ::setenv("LUMOCORE_LOGGER_FOLDER", env.c_str(), 1);
  EXPECT_EQ(lg::LoggerFolder(), env.string());
  Log(1, "e.log");
  EXPECT_TRUE(fs::exists(env / "e.log"));
  ASSERT_TRUE(FORMULA_SetLoggerFolder(dir_.c_str()));  // the setter wins over the variable
  EXPECT_EQ(lg::LoggerFolder(), dir_.string());
  ::unsetenv("LUMOCORE_LOGGER_FOLDER");
  SetCoreLogPathForTesting("");
}

// Engines on several threads append to one file: every block arrives whole (one write each),
// while the folder setting is read and set again.
using RecordLoggerConcurrent = RecordLogger;

TEST_F(RecordLoggerConcurrent, BlocksOfSeveralThreadsNeverInterleave) {
  constexpr int kThreads = 4, kCalls = 25, kBars = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop changes t while the thread runs.
    threads.emplace_back([t] {
      for (int k = 0; k < kCalls; ++k) {
        // Every call has its own HandlerCall, so the threads share only the file and the folder
        // setting.
        HandlerCall call(kBars);
        call.Text("shared.log").Same(t);
        call.Numbers(Builtin_LOGGER, true);
      }
    });
  }
  threads.emplace_back([this] {
    // It sets the same folder again and again, so no block goes elsewhere while the setting is
    // written during the appends.
    for (int k = 0; k < 50; ++k) FORMULA_SetLoggerFolder(dir_.c_str());
  });
  for (std::thread& th : threads) th.join();
  std::istringstream in(Slurp(dir_ / "shared.log"));
  std::string line;
  // Starting at kBars makes the state look like the end of a complete block, so the check at the
  // first header passes.
  int blocks = 0, bar = kBars;
  std::string value;
  while (std::getline(in, line)) {
    if (line == "-----------record---------------") {
      // A header may come only after all 40 bar lines of the block before it.
      EXPECT_EQ(bar, kBars);
      ++blocks;
      // Counts the code and name lines up to zero, so that bar 0 is the first data line.
      bar = -2;
      continue;
    }
    if (bar < 0) {  // the code and name lines
      ++bar;
      continue;
    }
    const std::string prefix = std::to_string(bar) + "\t";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    const std::string v = line.substr(prefix.size());
    // The first line of a block sets the value that the other 39 must repeat. A line from another
    // thread would carry a different number.
    if (bar == 0) value = v;
    EXPECT_EQ(v, value) << "a block holds one thread's values";
    ++bar;
  }
  EXPECT_EQ(blocks, kThreads * kCalls);
}

}  // namespace
