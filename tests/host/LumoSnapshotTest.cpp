// lumo serves the quote snapshot (--snapshot, key=value) and the finance block (--finance)
// from files: the bundled sample's values reach the snapshot and finance built-ins through
// every creator, and bad snapshot files are refused with the file, the line and the reason.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LumoProcess.h"

namespace {

using lumo_test::kSamples;
using Result = lumo_test::LumoResult;

Result Lumo(const std::vector<std::string>& args) { return lumo_test::RunLumoWords(args); }

// The process id keeps test programs running at the same time apart. Within one process the same
// tag gives the same path, and nothing is created here: the caller makes the file and removes it.
std::string TempPath(const std::string& tag) {
  return ::testing::TempDir() + "lumo_snapshot_" + tag + "_" + std::to_string(getpid());
}

// Returns the values of the last CSV row without date and time. For example,
// "2019-12-31,15:00:00,,2" gives -999 and 2.
std::vector<double> LastRow(const Result& r) {
  std::vector<double> values;
  // Output without a data row below the header gives an empty vector, which then fails the
  // caller's comparison instead of having the header read as numbers.
  if (r.lines.size() < 2) return values;
  std::istringstream in(r.lines.back());
  std::string cell;
  int column = 0;
  while (std::getline(in, cell, ',')) {
    // The counter skips the first two cells. An empty cell becomes -999 because strtod would turn
    // it into 0, and a missing value would then look like a real zero.
    if (column++ >= 2) values.push_back(cell.empty() ? -999.0 : std::strtod(cell.c_str(), nullptr));
  }
  return values;
}

// The capital file is part of every such run because DYNAINFO(37) is expected as a volume divided
// by the float shares. Eight decimals keep small ratios such as 0.00225857 readable.
std::vector<std::string> SnapshotRun(std::vector<std::string> extra) {
  std::vector<std::string> args = {"run", "--bars", kSamples + "/bars.csv", "--capital", kSamples + "/capital.csv",
                                   "--decimals", "8", "--last", "1"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

}  // namespace

TEST(LumoSnapshot, TheSampleSnapshotAndFinanceBlockReachTheBuiltIns) {
  // The values below are read off samples/snapshot.txt, samples/finance.csv and the last
  // capital record (24034481623 float shares from 2019-03-01).
  const double bid = 41200 + 18600 + 25300 + 90100 + 12000, ask = 12345 + 30800 + 22100 + 8700 + 64000;
  // The order is that of A1 to A12 in the formula, since values are compared by position. For
  // DYNAINFO(15) the bid volumes add up to 187200 and the ask volumes to 137945, so the result is
  // 49255 / 325145, about 0.1515. ASKVOL(1) drops the remainder: 12345 / 100 gives 123.
  const std::vector<double> expected = {
      27.24,                             // ASKPRICE(1)
      123,                               // ASKVOL(1): whole hundreds of 12345
      27.21,                             // BIDPRICE(3)
      (bid - ask) / (bid + ask),         // DYNAINFO(15)
      54283600.0 / 24034481623.0,        // DYNAINFO(37)
      25173200.0 / 29110400.0,           // DYNAINFO(51)
      1,                                 // DYNAINFO(40): a buy
      291104,                            // BUYVOL
      52600000000,                       // FINANCE(40)
      991110,                            // ISSUEDATE
      3,                                 // FINANCE(37): report date 2019-09-30
      29352080000,                       // FINANCE(1)
  };
  const std::string formula =
      "A1:ASKPRICE(1);A2:ASKVOL(1);A3:BIDPRICE(3);A4:DYNAINFO(15);A5:DYNAINFO(37);A6:DYNAINFO(51);"
      "A7:DYNAINFO(40);A8:BUYVOL;A9:FINANCE(40);A10:ISSUEDATE;A11:FINANCE(37);A12:FINANCE(1);";
  for (const char* creator : {"formula", "kline", "callback"}) {
    const Result r = Lumo(SnapshotRun({"--snapshot", kSamples + "/snapshot.txt", "--finance", kSamples + "/finance.csv",
                               "--formula", formula, "--creator", creator, "--trace"}));
    ASSERT_EQ(r.status, 0) << creator << ": " << r.err;
    // The space after the number keeps a longer one, such as 80, from matching.
    EXPECT_NE(r.err.find("request 8 "), std::string::npos) << creator;
    const std::vector<double> got = LastRow(r);
    // Has to be a fatal check, because the loop below indexes got by the length of expected.
    ASSERT_EQ(got.size(), expected.size()) << creator << ": " << r.out;
    // The tolerance grows with the value. Near zero it is 5e-9, half a unit of the eighth printed
    // decimal; for 52600000000 it is about 263.
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_NEAR(got[i], expected[i], 5e-9 * (1 + std::abs(expected[i]))) << creator << " A" << i + 1;
  }
}

TEST(LumoSnapshot, IssueDateAloneStillGetsTheFinanceBlock) {
  // The creator for one formula asks for the finance block only for a source that needs it.
  for (const char* creator : {"formula", "kline"}) {
    const Result r = Lumo(SnapshotRun({"--finance", kSamples + "/finance.csv", "--formula", "X:ISSUEDATE;",
                                       "--creator", creator}));
    ASSERT_EQ(r.status, 0) << creator << ": " << r.err;
    // The comparison is exact, which a whole number of this size allows.
    EXPECT_EQ(LastRow(r), (std::vector<double>{991110})) << creator;
  }
}

TEST(LumoSnapshot, WithoutTheFilesTheValuesAreZero) {
  const Result r = Lumo(SnapshotRun({"--formula", "A1:DYNAINFO(7);A2:DYNAINFO(11);A3:FINANCE(40);A4:ASKPRICE(1);"}));
  ASSERT_EQ(r.status, 0) << r.err;
  // Zero here means a printed 0 and not an empty cell, which LastRow would have returned as -999.
  EXPECT_EQ(LastRow(r), (std::vector<double>{0, 0, 0, 0}));
}

TEST(LumoSnapshot, BadSnapshotFilesAreRefused) {
  const struct {
    std::string content;
    const char* message;  // what standard error holds after the file name
  } cases[] = {
      {"lastPrice = 1\nlastprice = 2\n", ":2: unknown key 'lastprice'"},
      {"# comment\n\nlastPrice = 1\nlastPrice = 2\n", ":4: 'lastPrice' given twice"},
      {"lastPrice 12\n", ":1: expected key=value, found 'lastPrice 12'"},
      {"lastPrice = twelve\n", ":1: lastPrice needs a number within single precision, found 'twelve'"},
      {"lastPrice = 1e39\n", ":1: lastPrice needs a number within single precision, found '1e39'"},
      {"amount = nan\n", ":1: amount needs a number, found 'nan'"},
      {"askVolume1 = -1\n", ":1: askVolume1 needs a whole number 0 to 4294967295, found '-1'"},
      {"bidVolume10 = 4294967296\n", ":1: bidVolume10 needs a whole number 0 to 4294967295, found '4294967296'"},
      {"askVolume11 = 5\n", ":1: unknown key 'askVolume11'"},
      {"dyna22 = 1.5\n", ":1: dyna22 needs a whole number -2147483648 to 2147483647, found '1.5'"},
      {"orderSide = X\n", ":1: orderSide needs B, S or -, found 'X'"},
      {"lastPrice = 1\n" + std::string(5000, 'x') + "\n", ":2: line longer than 4096 bytes"},
  };
  const std::string path = TempPath("bad.txt");
  for (const auto& c : cases) {
    {
      // The inner block closes the stream, so the content is written out before lumo reads it.
      // Opening the same path again for the next case empties the file first.
      std::ofstream f(path, std::ios::binary);
      f << c.content;
    }
    const Result r = Lumo(SnapshotRun({"--snapshot", path, "--formula", "X:DYNAINFO(7);"}));
    EXPECT_EQ(r.status, 2) << c.content;
    // Path and message are searched as one string, so the line number must directly follow the
    // file name.
    EXPECT_NE(r.err.find(path + c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << c.content;
  }
  // The extreme values that are allowed, and "-" for no side.
  {
    std::ofstream f(path, std::ios::binary);
    // Also covers a byte order mark, blanks around a line and a carriage return before the
    // newline. The blanks after the mark have a second use: without them the b of bidVolume10
    // would be read as another hexadecimal digit of the escape.
    f << "\xEF\xBB\xBF  bidVolume10=4294967295  \r\norderSide = -\r\ndyna22 = -2147483648\nlastPrice=3.4e38\n";
  }
  const Result ok = Lumo(SnapshotRun({"--snapshot", path, "--formula", "A1:BIDVOL(10);A2:DYNAINFO(40);A3:DYNAINFO(22);"}));
  EXPECT_EQ(ok.status, 0) << ok.err;
  // 4294967295 in whole hundreds is 42949672, the side "-" gives 0, and dyna22 arrives divided by
  // 100.
  EXPECT_EQ(LastRow(ok), (std::vector<double>{42949672, 0, -21474836.48}));
  // Not only tidying up: the next run uses the same path and needs the file to be gone.
  std::remove(path.c_str());
  const Result missing = Lumo(SnapshotRun({"--snapshot", path, "--formula", "X:DYNAINFO(7);"}));
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find(path + ": cannot open the file"), std::string::npos) << missing.err;
}

TEST(LumoSnapshot, AFolderGivenAsADataFileIsRefusedNotACrash) {
  // A folder opens for reading but fails on the first read: lumo says so and exits 2.
  const std::string folder = TempPath("folder");
  ASSERT_EQ(system(("mkdir -p " + lumo_test::ShellQuote(folder)).c_str()), 0);
  const std::string bars = kSamples + "/bars.csv";
  // In every list the folder comes last with its option right before it. The checks below rely on
  // this when they take the element at size() - 2 to name the failing option.
  const std::vector<std::vector<std::string>> cases = {
      {"--bars", bars, "--snapshot", folder},
      {"--bars", bars, "--finance", folder},
      {"--bars", bars, "--capital", folder},
      {"--bars", bars, "--index", folder},
      {"--bars", bars, "--blocks", folder},
      {"--bars", bars, "--underlying", folder},
      {"--bars", folder},
  };
  for (const auto& options : cases) {
    std::vector<std::string> args = {"run"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"--formula", "X:C;"});
    const Result r = Lumo(args);
    EXPECT_EQ(r.status, 2) << options[options.size() - 2] << ": " << r.err;
    EXPECT_NE(r.err.find(folder + ": cannot read the file"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << options[options.size() - 2];
  }
  // On POSIX systems remove also deletes a folder, provided it is empty.
  std::remove(folder.c_str());
}
