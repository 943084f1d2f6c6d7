// The lumo command, run as a user runs it, on the bundled sample.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "LumoProcess.h"

namespace {

using lumo_test::kSamples;
using lumo_test::U8;
using Result = lumo_test::LumoResult;
using lumo_test::SplitCells;

// Runs lumo on the bundled sample or on small files written by the tests, and compares its rows
// with values recomputed here or with fixed text. Lumo passes the words and standard input, and
// SampleRun puts the bar, index and capital files in front of a test's own options. In a result,
// lines[0] is the header, so bar i is on lines[i + 1]. TempPath only builds a name, made distinct
// by tag and process id; each test writes its file, closes it before the run and removes it
// afterwards.
std::string TempPath(const char* tag) {
  return ::testing::TempDir() + "lumo_" + tag + "_" + std::to_string(getpid());
}

// lumo with these arguments, standard input given (empty unless a test types something).
Result Lumo(const std::vector<std::string>& args, const std::string& input = "") {
  return lumo_test::RunLumoShell(lumo_test::ShellWords(args), input);
}

// Reads column 5 as single precision and then widens it. Near 27 a float can differ from the
// decimal text by almost 1e-6, so parsing straight to double would break the 1e-9 comparisons made
// with these closes.
std::vector<double> SampleCloses() {
  std::ifstream in(kSamples + "/bars.csv");
  std::string line;
  std::getline(in, line);  // header
  std::vector<double> closes;
  while (std::getline(in, line)) {
    const std::vector<std::string> cells = SplitCells(line);
    closes.push_back(static_cast<double>(std::strtof(cells[5].c_str(), nullptr)));
  }
  return closes;
}

// The first value seeds the average, and each later one is ((n - 1) * previous + 2 * x) / (n + 1).
// With n = 9, previous 10 and x = 20 this gives (80 + 40) / 10 = 12. An empty input gives an empty
// result, since the loop never runs.
std::vector<double> Ema(const std::vector<double>& x, double n) {
  std::vector<double> e(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    e[i] = (i == 0) ? x[0] : ((n - 1) * e[i - 1] + (x[i] + x[i])) / (1 + n);
  }
  return e;
}

std::vector<std::string> SampleRun(std::vector<std::string> extra) {
  std::vector<std::string> args = {"run", "--bars", kSamples + "/bars.csv", "--index",
                                   kSamples + "/index.csv", "--capital", kSamples + "/capital.csv"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

TEST(LumoCommand, MacdOnTheSampleMatchesAnIndependentComputation) {
  // Ten decimals keep the rounding of the printed text near 5e-11, well inside the 1e-9 tolerance
  // used below.
  const Result r = Lumo(SampleRun({"--formula-file", kSamples + "/formulas/MACD.txt",
                                   "--decimals", "10"}));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<double> close = SampleCloses();
  // Stops the test on a wrong row count, because the loop below indexes lines[i + 1] for every
  // close.
  ASSERT_EQ(r.lines.size(), close.size() + 1);
  EXPECT_EQ(r.lines[0], "date,time,DIF,DEA,MACD");
  EXPECT_EQ(SplitCells(r.lines[1])[0], "2015-01-05");
  EXPECT_EQ(SplitCells(r.lines[1])[1], "15:00:00");
  // DIF is the 12-bar average minus the 26-bar one, DEA is the 9-bar average of DIF, and MACD is
  // twice their difference. The averages start on the first bar, so there are no empty cells and
  // every bar is compared.
  const std::vector<double> e12 = Ema(close, 12), e26 = Ema(close, 26);
  std::vector<double> dif(close.size());
  for (size_t i = 0; i < close.size(); ++i) dif[i] = e12[i] - e26[i];
  const std::vector<double> dea = Ema(dif, 9);
  for (size_t i = 0; i < close.size(); ++i) {
    const std::vector<std::string> cells = SplitCells(r.lines[i + 1]);
    ASSERT_EQ(cells.size(), 5u) << r.lines[i + 1];
    EXPECT_NEAR(std::strtod(cells[2].c_str(), nullptr), dif[i], 1e-9) << "bar " << i;
    EXPECT_NEAR(std::strtod(cells[3].c_str(), nullptr), dea[i], 1e-9) << "bar " << i;
    EXPECT_NEAR(std::strtod(cells[4].c_str(), nullptr), (dif[i] - dea[i]) * 2, 1e-9) << "bar " << i;
  }
}

TEST(LumoCommand, MovingAverageLinesLeaveTheWarmUpBarsEmpty) {
  const Result r = Lumo(SampleRun({"--formula-file", kSamples + "/formulas/MA.txt"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.lines[0], "date,time,MA5,MA10,MA20,MA60");
  EXPECT_EQ(SplitCells(r.lines[4])[2], "");   // bar 3: MA5 still warming up
  EXPECT_NE(SplitCells(r.lines[5])[2], "");   // bar 4: the first five-bar mean
  EXPECT_EQ(SplitCells(r.lines[59])[5], "");  // bar 58
  EXPECT_NE(SplitCells(r.lines[60])[5], "");  // bar 59
  const std::vector<double> close = SampleCloses();
  const double ma5 = (close[0] + close[1] + close[2] + close[3] + close[4]) / 5;
  // The run gives no --decimals and prints three, so rounding alone may cost 0.0005; hence a wider
  // tolerance than in the MACD test.
  EXPECT_NEAR(std::strtod(SplitCells(r.lines[5])[2].c_str(), nullptr), ma5, 1e-3);
}

TEST(LumoCommand, LastRowsAndIndexData) {
  const Result r = Lumo(SampleRun({"--formula", "IC:INDEXC;ADV:INDEXADV;", "--last", "3",
                                   "--decimals", "2"}));
  ASSERT_EQ(r.status, 0) << r.err;
  // --last 3 leaves three bars, and the header is the fourth line.
  ASSERT_EQ(r.lines.size(), 4u);
  EXPECT_EQ(r.lines[3], "2019-12-31,15:00:00,3679.39,851.00");
}

TEST(LumoCommand, NamesCrossTheEdgeAsUtf8) {
  const Result r = Lumo(SampleRun({"--formula", U8(u8"均线:MA(C,5);C;"), "--last", "1"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(SplitCells(r.lines[0])[2], U8(u8"均线"));
  // The second output, C, has no name in the formula, so the header shows a label in parentheses
  // in its place.
  EXPECT_EQ(SplitCells(r.lines[0])[3], "(unnamed 1)");
}

TEST(LumoCommand, AFormulaFileInGbkIsPassedThrough) {
  const std::string path = TempPath("gbk.txt");
  {
    std::ofstream f(path, std::ios::binary);
    f << "均线:MA(C,5);";  // this file is compiled to GBK bytes: the terminal's own encoding
  }
  const Result r = Lumo(SampleRun({"--formula-file", path, "--last", "1"}));
  std::remove(path.c_str());
  ASSERT_EQ(r.status, 0) << r.err;
  // The name went in as GBK bytes and must come out as UTF-8, like a name typed on the command
  // line.
  EXPECT_EQ(r.lines[0], "date,time," + U8(u8"均线"));
}

TEST(LumoCommand, BarFilesAreReadByHeaderNames) {
  const std::string path = TempPath("named.csv");
  {
    std::ofstream f(path, std::ios::binary);
    // The columns are out of the usual order, the dates use both separators, and one time lacks
    // seconds. The byte order mark is a separate literal because the C of Close is a hexadecimal
    // digit and would otherwise be read as part of the last escape.
    f << "\xEF\xBB\xBF" "Close,Date,Vol,Open,High,Low,Time\n"
         "10.5,2015-01-05,1000,10,11,9,09:35\n"
         "# a comment line\n"
         "\n"
         "11.5,2015/01/05,2000,10.5,12,10,09:40:00\n";
  }
  const Result r = Lumo({"run", "--bars", path, "--formula", "A:C;B:AMOUNT;W:VOL;", "--creator",
                         "kline", "--decimals", "1"});
  std::remove(path.c_str());
  ASSERT_EQ(r.status, 0) << r.err;
  // A header and two bars: the comment line and the blank line must not produce rows.
  ASSERT_EQ(r.lines.size(), 3u);
  // The file has no amount column, so AMOUNT reads as 0, and the time 09:35 is completed to
  // 09:35:00.
  EXPECT_EQ(r.lines[1], "2015-01-05,09:35:00,10.5,0.0,1000.0");
  EXPECT_EQ(r.lines[2], "2015-01-05,09:40:00,11.5,0.0,2000.0");
}

TEST(LumoCommand, ParametersAreConstantsOfTheFormula) {
  const Result withParam = Lumo(SampleRun({"--formula", "X:MA(C,N);", "--param", "N=5", "--last", "3"}));
  const Result literal = Lumo(SampleRun({"--formula", "X:MA(C,5);", "--last", "3"}));
  ASSERT_EQ(withParam.status, 0) << withParam.err;
  ASSERT_EQ(literal.status, 0) << literal.err;
  EXPECT_EQ(withParam.out, literal.out);
}

TEST(LumoCommand, TheFormulaMayComeFromStandardInput) {
  // A file name of "-" stands for standard input. An average over one bar is the close itself, so
  // the expected value is the last close, 27.24.
  const Result r = Lumo(SampleRun({"--formula-file", "-", "--last", "1", "--decimals", "2"}),
                        "M:MA(C,1);");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.lines[1], "2019-12-31,15:00:00,27.24");
}

TEST(LumoCommand, AnUnknownStoredFormulaIsReported) {
  // The test makes no store at this path, so the formula cannot be found there. The file is
  // removed after the run in case the command created one.
  const std::string db = TempPath("store.dat");
  const Result r = Lumo(SampleRun({"--name", "NOSUCH", "--type", "0", "--db", db}));
  std::remove(db.c_str());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(U8(u8"公式不存在!")), std::string::npos) << r.err;
}

TEST(LumoCommand, VolumeUnitFollowsTheSecurityType) {
  const Result raw = Lumo(SampleRun({"--formula", "V1:VOL;V2:VOL2;", "--last", "1", "--decimals", "0"}));
  ASSERT_EQ(raw.status, 0) << raw.err;
  EXPECT_EQ(raw.lines[1], "2019-12-31,15:00:00,54283600,54283600");
  // With security type 2, VOL is divided by 100, 54283600 becoming 542836, while VOL2 keeps the
  // raw count.
  const Result hands = Lumo(SampleRun({"--formula", "V1:VOL;V2:VOL2;", "--last", "1", "--decimals",
                                       "0", "--security-type", "2"}));
  ASSERT_EQ(hands.status, 0) << hands.err;
  EXPECT_EQ(hands.lines[1], "2019-12-31,15:00:00,542836,54283600");
}

TEST(LumoCommand, EveryCreatorAsksForTheBarsAndHandsEveryBufferBack) {
  for (const char* creator : {"formula", "kline", "callback"}) {
    const Result r = Lumo(SampleRun({"--formula", "X:C/INDEXC;", "--creator", creator, "--trace",
                                     "--last", "1"}));
    // Exit status 3 would mean a buffer not handed back or one handed back twice.
    ASSERT_EQ(r.status, 0) << creator << ": " << r.err;
    // INDEXC is what brings in code 000001: the index bars are requested separately from those of
    // the security itself.
    EXPECT_NE(r.err.find("request 1 period 9 market 1 code 000001"), std::string::npos)
        << creator << ": " << r.err;
    if (std::string(creator) != "formula") {  // the formula creator asks only what X needs
      EXPECT_NE(r.err.find("request 2 "), std::string::npos) << creator;
    }
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[1], "2019-12-31,15:00:00,0.007");  // 27.24 / 3679.39
  }
  // Without INDEXC the formula creator is still seen asking the host, under another request
  // number.
  const Result formula = Lumo(SampleRun({"--formula", "X:C;", "--trace"}));
  EXPECT_NE(formula.err.find("request 64 "), std::string::npos) << formula.err;
  const Result callback = Lumo(SampleRun({"--formula", "X:C;", "--trace", "--creator", "callback"}));
  EXPECT_NE(callback.err.find("request 1 period 9 market 1 code 600000"), std::string::npos);
}

TEST(LumoCommand, FinanceFileIsHandedOutAndBack) {
  const std::string path = TempPath("finance.csv");
  {
    std::ofstream f(path);
    f << "1.5,2.5,3.5\n";
  }
  for (const char* creator : {"kline", "callback"}) {
    const Result r = Lumo(SampleRun({"--finance", path, "--formula", "X:C;", "--creator", creator,
                                     "--trace", "--last", "1"}));
    EXPECT_EQ(r.status, 0) << creator << ": " << r.err;
    EXPECT_NE(r.err.find("request 4 "), std::string::npos) << creator;
  }
  {
    // Opening the stream again truncates the file, so the bad row replaces the good one.
    std::ofstream f(path);
    f << "1,2,oops\n";
  }
  EXPECT_EQ(Lumo(SampleRun({"--finance", path, "--formula", "X:C;"})).status, 2);
  std::remove(path.c_str());
}

TEST(LumoCommand, CompileErrorsAreUtf8WithStatusOne) {
  const Result r = Lumo(SampleRun({"--formula", "X:MA(C,;"}));
  EXPECT_EQ(r.status, 1);
  // A formula that does not compile must leave standard output empty, without even a header.
  EXPECT_TRUE(r.lines.empty());
  EXPECT_NE(r.err.find(U8(u8"行:")), std::string::npos) << r.err;
}

TEST(LumoCommand, CheckRunsTestFormula) {
  const Result ok = Lumo({"check", "A:C;B:O;", "--type", "0"});
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.out, "OK\n");
  // The same two-line formula passes as type 0 above and is refused as type 1, which allows a
  // single output.
  const Result two = Lumo({"check", "A:C;B:O;", "--type", "1"});
  EXPECT_EQ(two.status, 1);
  EXPECT_EQ(two.err, U8(u8"条件选股公式输出只能有一个!") + "\n");
  // An empty text still counts as a formula given, so it is a formula failure with status 1,
  // unlike check without any formula, which is a usage error with status 2.
  const Result empty = Lumo({"check", "", "--type", "0"});
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, U8(u8"请编写公式!") + "\n");
  // For check a bare parameter name is enough. The run command refuses the same "N" because it
  // needs a value to calculate with.
  const Result param = Lumo({"check", "X:MA(C,N);", "--param", "N"});
  EXPECT_EQ(param.status, 0) << param.err;
}

TEST(LumoCommand, BadInputIsReportedWithStatusTwo) {
  const std::string unsorted = TempPath("unsorted.csv");
  {
    std::ofstream f(unsorted);
    f << "date,time,open,high,low,close,volume,amount\n"
         "20150106,150000,1,1,1,1,100,100\n"
         "20150105,150000,1,1,1,1,100,100\n";
  }
  const Result bad = Lumo({"run", "--bars", unsorted, "--formula", "X:C;"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find(":3: bars must be in ascending time order"), std::string::npos) << bad.err;
  {
    std::ofstream f(unsorted);
    f << "20150105,150000,1,1,x,1,100,100\n";
  }
  const Result number = Lumo({"run", "--bars", unsorted, "--formula", "X:C;"});
  EXPECT_EQ(number.status, 2);
  // This file has no header, so the fields are taken in the default order. Columns count from 1:
  // the date and its comma fill 1 to 9, the time and its comma 10 to 16, open and high take 17 and
  // 19, and x stands at 21.
  EXPECT_NE(number.err.find(":1:21: bad number 'x'"), std::string::npos) << number.err;
  std::remove(unsorted.c_str());
  EXPECT_EQ(Lumo({"run", "--bars", "/nonexistent/bars.csv", "--formula", "X:C;"}).status, 2);
  EXPECT_EQ(Lumo({"run", "--bars", kSamples + "/bars.csv"}).status, 2);  // no formula
  EXPECT_EQ(Lumo({"run", "--bars", kSamples + "/bars.csv", "--formula", "X:C;", "--period",
                  "fortnight"}).status, 2);
  EXPECT_EQ(Lumo({"frobnicate"}).status, 2);
}

// Hostile bar files: each one is refused with status 2 and a message naming the line and the
// column, and the message quotes at most a short piece of the offending text.
TEST(LumoCommand, HostileBarFilesAreRefused) {
  struct Case {
    const char* what;
    std::string content;
    std::string message;  // expected in the error output
  };
  // Columns in the messages count from 1. For the missing close the row ends at column 21, so a
  // comma would be 22 and the field would start at 23. The NUL row passes its length, 31, because
  // a string built from the bare literal would stop at the NUL. "nan" is listed because strtod and
  // its relatives accept it as a number.
  const Case cases[] = {
      {"price beyond single precision", "20150105,150000,1e39,1,1,1,100\n",
       ":1:17: bad price '1e39'"},
      {"negative price beyond single precision", "20150105,150000,1,1,-3.5e38,1,100\n",
       ":1:21: bad price '-3.5e38'"},
      {"29 February of a common year", "20150229,150000,1,1,1,1,100\n", ":1:1: bad date '20150229'"},
      {"29 February 1900", "1900-02-29,150000,1,1,1,1,100\n", ":1:1: bad date '1900-02-29'"},
      {"a NUL byte inside a number", std::string("20150105,150000,1,1,1,1\0zz,100\n", 31),
       ":1:23: bad number"},
      {"a missing column", "date,open,high,low,volume\n20150105,1,1,1,1\n",
       ":1: the header has no 'close' column"},
      {"too few fields", "20150105,150000,1,1,1\n", ":1:23: missing field 'close'"},
      {"a negative count", "20150105,150000,1,1,1,1,1,1,-1,0\n",
       ":1:29: advance and decline are counts from 0 to 65535"},
      {"not a number", "20150105,150000,1,1,1,nan,1\n", ":1:23: bad number 'nan'"},
      {"a long bad field", "20150105,150000," + std::string(100000, '9') + "x,1,1,1,1\n",
       ":1:17: bad number '" + std::string(40, '9') + "...'"},
      {"a huge line", "20150105,150000,1,1,1,1,100\n20150106,150000," +
                          std::string(3000000, '9') + ",1,1,1,1\n",
       ":2: line longer than 1048576 bytes"},
      {"a huge line without an end", std::string(5000000, ','), ":1: line longer than"},
  };
  const std::string path = TempPath("hostile.csv");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::ofstream f(path, std::ios::binary);
      f << c.content;
    }
    const Result r = Lumo({"run", "--bars", path, "--formula", "X:C;", "--creator", "kline"});
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err.substr(0, 200);
    // One bad field is 100000 characters long, so this bound fails if the message quotes it whole
    // instead of cutting it after 40.
    EXPECT_LT(r.err.size(), 300u);
    // The huge-line case has a valid bar before the bad line, yet no row for it may be printed.
    EXPECT_TRUE(r.out.empty());
  }
  std::remove(path.c_str());
}

TEST(LumoCommand, CrlfFilesWithAByteOrderMarkAndLeapDaysAreRead) {
  const std::string path = TempPath("crlf.csv");
  {
    std::ofstream f(path, std::ios::binary);
    // 2016 is divisible by 4 and 2000 by 400, so both have a 29 February, unlike 1900 in the test
    // above.
    f << "\xEF\xBB\xBF" "date,open,high,low,close,volume\r\n"
         "20160229,1,2,0.5,1.5,100\r\n"
         "20000229,1,2,0.5,3.4e38,100\r\n";  // leap days; a close just inside single precision
  }
  // The second bar is older than the first: only the order check may complain.
  Result r = Lumo({"run", "--bars", path, "--formula", "X:C;", "--creator", "kline"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(":3: bars must be in ascending time order"), std::string::npos) << r.err;
  {
    std::ofstream f(path, std::ios::binary);
    f << "\xEF\xBB\xBF" "date,open,high,low,close,volume\r\n"
         "20000229,1,2,0.5,1.5,100\r\n"
         "20160229,1,2,0.5,3.4e38,100\r\n";
  }
  r = Lumo({"run", "--bars", path, "--formula", "X:C;", "--creator", "kline", "--decimals", "1"});
  std::remove(path.c_str());
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.lines.size(), 3u);
  // The file has no time column, and such bars are printed at 00:00:00.
  EXPECT_EQ(r.lines[1], "2000-02-29,00:00:00,1.5");
  char want[400];
  // The price is held in single precision, so the expected text is that of the float nearest to
  // 3.4e38 and not of the double. It has 39 digits before the point and fits the buffer.
  std::snprintf(want, sizeof want, "2016-02-29,00:00:00,%.1f", static_cast<double>(3.4e38f));
  EXPECT_EQ(r.lines[2], want);
}

// Values of any size print in full, never cut at a buffer's end.
TEST(LumoCommand, LargeValuesArePrintedInFull) {
  const std::string big = "1" + std::string(80, '0');
  for (const char* decimals : {"0", "17"}) {
    // Y subtracts the value from 0 to get its negative, so the longer text with a minus sign is
    // covered too.
    const Result r = Lumo(SampleRun({"--formula", "X:" + big + ";Y:0-" + big + ";", "--last",
                                     "1", "--decimals", decimals}));
    ASSERT_EQ(r.status, 0) << r.err;
    // 1e80 has no exact double, so the expected digits come from the nearest one and are not a 1
    // followed by zeros.
    const double v = std::strtod(big.c_str(), nullptr);
    // At 17 decimals a value takes 81 + 1 + 17 = 99 characters. Two of them, a minus sign, a comma
    // and the 20 characters in front come to 220, well below 800.
    char want[800];
    std::snprintf(want, sizeof want, "2019-12-31,15:00:00,%.*f,%.*f", std::atoi(decimals), v,
                  std::atoi(decimals), -v);
    EXPECT_EQ(r.lines[1], want);
  }
}

TEST(LumoCommand, HelpPrintsTheUsageWithStatusZero) {
  struct Case {
    std::vector<std::string> args;
    const char* start;  // the usage printed begins so
  };
  const Case cases[] = {{{"help"}, "usage:\n  lumo run --bars FILE.csv"},
                        {{"--help"}, "usage:\n  lumo run --bars FILE.csv"},
                        {{"-h"}, "usage:\n  lumo run --bars FILE.csv"},
                        {{"run", "--help"}, "usage:\n  lumo run --bars FILE.csv"},
                        {{"check", "-h"}, "usage:\n  lumo check "}};
  for (const Case& c : cases) {
    const Result r = Lumo(c.args);
    EXPECT_EQ(r.status, 0) << c.args.back();
    EXPECT_EQ(r.out.rfind(c.start, 0), 0u) << r.out;
    EXPECT_TRUE(r.err.empty());
  }
  // Without any words the usage is an error message, on standard error with status 2. When asked
  // for, as in the cases above, it goes to standard output with status 0.
  const Result none = Lumo({});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err.rfind("usage:", 0), 0u);
}

TEST(LumoCommand, ParameterValuesMustBeFiniteNumbers) {
  // 1e999 overflows a double to infinity, and nan and inf are spellings strtod accepts, so a
  // parser built on it needs its own test for finite values. The remaining rows have trailing
  // text, no value or no name.
  for (const char* bad : {"N=nan", "N=inf", "N=-inf", "N=1e999", "N=5x", "N=", "=5", "N"}) {
    const Result r = Lumo(SampleRun({"--formula", "X:MA(C,N);", "--param", bad}));
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("--param needs NAME=VALUE"), std::string::npos) << bad << ": " << r.err;
  }
}

TEST(LumoCommand, TheTraceShowsCodesInUtf8) {
  const std::string code = U8(u8"测试01");
  const Result r = Lumo(SampleRun({"--formula", "X:C;", "--creator", "callback", "--code", code,
                                   "--trace", "--last", "1", "--decimals", "2"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("request 1 period 9 market 1 code " + code), std::string::npos) << r.err;
  EXPECT_EQ(r.lines[1], "2019-12-31,15:00:00,27.24");  // the GBK code matched the host's bars
}

// A character GBK lacks becomes one '?' in the terminal's text (here the security code that the
// library asks the host for), and comes back as one '?'.
TEST(LumoCommand, CharactersWithoutGbkFormBecomeOneQuestionMark) {
  // The emoji takes four bytes in UTF-8 and has no GBK form, while é has one. Only the first is
  // replaced, and by a single mark, not one per byte.
  const Result r = Lumo(SampleRun({"--formula", "X:C;", "--creator", "callback", "--code",
                                   U8(u8"😀é01"), "--trace", "--last", "1"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("market 1 code ?" + U8(u8"é") + "01\n"), std::string::npos) << r.err;
}

TEST(LumoCommand, AnEndlessFormulaFileIsRefused) {
  // /dev/zero never reaches an end of file, so the reader has to stop by itself at its limit of
  // 16777216 bytes; without one this run would not finish.
  const Result r = Lumo(SampleRun({"--formula-file", "/dev/zero"}));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("/dev/zero: a formula file holds at most 16777216 bytes"), std::string::npos)
      << r.err;
}

}  // namespace
