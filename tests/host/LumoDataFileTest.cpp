// lumo's data-file readers at their edges: every refusal names the file, the line and the
// column with what was expected and exits 2; the first bad line is reported as soon as it is
// read; a NUL byte in a formula file is refused with its place; a bad file in a data folder is
// reported while the run goes on; and a warning when most bars find no index bar.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "LumoProcess.h"

namespace {

using lumo_test::kSamples;
using lumo_test::LumoResult;
using lumo_test::RunLumo;
using lumo_test::TempFolder;
using lumo_test::Write;

// UTF-16LE of ASCII text, with or without its byte-order mark.
std::string Utf16(const std::string& ascii, bool bom) {
  // The mark is the bytes FF FE, low byte first. Each character is then followed by a zero high
  // byte, which gives valid UTF-16LE only for characters below 0x80, so callers pass plain ASCII
  // here.
  std::string out = bom ? std::string("\xFF\xFE", 2) : std::string();
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// Seven columns and no amount. The expected field counts and columns below rest on this: a good
// line is 30 characters long, so an eighth field added to it starts at column 32.
const std::string kHeader = "date,time,open,high,low,close,volume\n";
const std::string kGood = "20240301,0931,10,11,9,10.5,100\n";

// Each faulty text is tried twice, as the bars and as the index, and has to give the same message
// in both roles.
TEST(LumoDataFile, BadBarFilesAreRefusedWithPlaceAndWhatWasExpected) {
  TempFolder dir("datafile_bars");
  struct Case {
    const char* label;
    std::string text;
    // Joined straight onto the path before the search, so the place has to follow the file name
    // with nothing between them.
    std::string where;  // after the path
    // May be empty: a search for an empty string succeeds at position 0, so such a case checks the
    // place alone.
    std::string expected;
  };
  // Places are line:column, both counted from 1, and a column is where the faulty field or byte
  // starts. In "20240301,0931,0x10" the date takes columns 1-8 and the time 10-13, so the open is
  // at 15. With 10,5 split in two, the eighth field is the final 100, at column 30. UTF-16 without
  // a mark shows itself by the zero byte after the first letter, hence column 2.
  const Case cases[] = {
      {"a field beyond the header", kHeader + kGood + "20240301,0932,10,11,9,10.5,100,7\n", ":3:32: 8 fields where the header has 7",
       "expected at most 7"},
      {"a decimal comma beside a header", kHeader + "20240301,0931,10,5,11,9,10.5,100\n", ":2:30: 8 fields where the header has 7",
       "a decimal comma such as 10,5 splits a number in two"},
      {"a decimal comma without a header", "20240301,0931,10,11,9,10.5,100\n20240301,0932,10,5,11,9,10.5,100\n",
       ":2:30: 8 fields where line 1 has 7", "a decimal comma such as 10,5"},
      {"more than ten fields without a header", "20240301,0931,1,1,1,1,1,1,1,1,9\n", ":1:", "11 fields (expected at most 10"},
      {"hexadecimal", kHeader + "20240301,0931,0x10,11,9,10.5,100\n", ":2:15: bad number '0x10'",
       "a hexadecimal number; write it in decimal; expected the open as a decimal number"},
      {"hexadecimal with an exponent", kHeader + "20240301,0931,10,0x1p3,9,10.5,100\n", ":2:18: bad number '0x1p3'",
       "a hexadecimal number"},
      {"a decimal comma in a semicolon file", "date;open;high;low;close;volume\n2024-03-01;10,5;11;9;10;100\n",
       ":2:12: bad number '10,5'", "a decimal comma; the decimal point is '.'"},
      {"an empty file", "", ": the file holds no bars", "expected one bar per line"},
      {"only comments and blanks", "# bars\n\n   \n", ": the file holds no bars", "expected one bar per line"},
      {"a header only", kHeader, ": the file holds no bars, only a header line", ""},
      {"UTF-16 with its byte-order mark", Utf16(kHeader + kGood, true), ":1:1: the file is UTF-16, not UTF-8 text", ""},
      {"UTF-16 without a byte-order mark", Utf16(kHeader + kGood, false), ":1:2: NUL bytes: the file is not UTF-8 text",
       "UTF-16 or binary"},
      {"binary bytes on line 3", kHeader + kGood + "2024\x93\xFF\x01,0932\n", ":3:5: byte 0x93 starts no UTF-8 character",
       "not UTF-8 text"},
      {"a GBK comment", "# \xB9\xC9\xC6\xB1\n" + kHeader + kGood, ":1:3: byte 0xB9", "not UTF-8 text"},
  };
  // A new file name for each case, so a path found in the error text can only belong to the case
  // being run.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = Write(dir, "bars" + std::to_string(++n) + ".csv", c.text);
    for (const char* option : {"--bars", "--index"}) {
      // When the faulty file plays the index, the bars come from the sample, which leaves the
      // index as the one file to refuse.
      const std::string bars = std::string(option) == "--bars" ? path : kSamples + "/bars.csv";
      const std::string index = std::string(option) == "--index" ? " --index '" + path + "'" : "";
      const LumoResult r = RunLumo("run --bars '" + bars + "'" + index + " --formula 'X:C;'");
      EXPECT_EQ(r.status, 2) << option;
      EXPECT_NE(r.err.find(path + c.where), std::string::npos) << option << ": " << r.err;
      EXPECT_NE(r.err.find(c.expected), std::string::npos) << option << ": " << r.err;
      // The refusal has to come before any output, even the CSV header line.
      EXPECT_EQ(r.out, "") << option;
    }
  }
}

// Guards the other side of the number checks: spellings that a stricter parser could easily reject
// must keep their values, here 10.25, 11, 0.5, 10 and 200. The output names skip C because the
// formula reads the close by that name.
TEST(LumoDataFile, DecimalFormsStillReadAsBefore) {
  TempFolder dir("datafile_decimals");
  // A leading '+', a bare fraction, a trailing point and an exponent are decimal numbers.
  const std::string path = Write(dir, "bars.csv", kHeader + "20240301,0931,+10.25,11.,.5,1e1,2E2\n");
  const LumoResult r = RunLumo("run --bars '" + path + "' --creator kline --decimals 2 --formula 'A:O;B:H;D:L;E:C;F:V;'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "date,time,A,B,D,E,F\n2024-03-01,09:31:00,10.25,11.00,0.50,10.00,200.00\n");
}

TEST(LumoDataFile, OtherDataFilesShareTheRefusals) {
  TempFolder dir("datafile_others");
  struct Case {
    const char* option;
    std::string text;
    std::string where;
    std::string expected;
  };
  // Strings with a zero byte inside are built with an explicit length, since a plain literal would
  // end at that byte. For such a field the column is the start of the field and not of the byte:
  // in "1,600000,industry,AB" the last field starts at 19, while the zero byte itself stands at
  // 21.
  const Case cases[] = {
      {"--capital", "20240101,1,5,100\n", ":1:14: expected three fields: date,value1,floatShares", "a decimal comma"},
      {"--capital", "20240101,1,0x100\n", ":1:12: bad number '0x100'", "a hexadecimal number"},
      {"--capital", "date,value1,floatShares\n", ": the file holds no capital records", ""},
      {"--capital", Utf16("20240101,1,100\n", true), ":1:1: the file is UTF-16, not UTF-8 text", ""},
      {"--finance", "1,2,3\n4,5,6\n", ":2:1: a second line of values", "one line, as line 1"},
      {"--finance", "a,b\n1,2,3\n", ":2:5: 3 values where the header has 2", ""},
      {"--finance", "1,0x2\n", ":1:3: bad number '0x2'", "a hexadecimal number"},
      {"--finance", "", ": no finance values", ""},
      {"--blocks", "market,code,kind,block,lead\n", ": the file holds no blocks", ""},
      {"--blocks", Utf16("1,600000,industry,A\n", false), ":1:2: NUL bytes: the file is not UTF-8 text", ""},
      {"--underlying", "", ": the file holds no underlyings", ""},
      {"--blocks", std::string("1,600000,industry,AB\0CD\n", 24), ":1:19: a NUL byte in the field", "not UTF-8 text"},
      {"--underlying", std::string("IF,0003\0,1\n", 11), ":1:4: a NUL byte in the field", ""},
      {"--snapshot", "lastPrice = 0x1p3\n", ":1: lastPrice needs a number within single precision, found '0x1p3'",
       "a hexadecimal number"},
      {"--snapshot", "# nothing\n", ": the file holds no snapshot fields", ""},
      {"--snapshot", Utf16("lastPrice = 1\n", true), ":1:1: the file is UTF-16, not UTF-8 text", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.where);
    const std::string path = Write(dir, "data" + std::to_string(++n) + ".csv", c.text);
    // The bars are the sample's in each case, so the file under the tested option is the one that
    // causes the exit status 2.
    const LumoResult r = RunLumo("run --bars '" + kSamples + "/bars.csv' " + c.option + " '" + path + "' --formula 'X:C;'");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(path + c.where), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// The bars come through a pipe whose writer stops after a bad third line and keeps the pipe
// open: the reader must report that line without waiting for the end of its input.
TEST(LumoDataFile, TheFirstBadLineIsReportedBeforeTheRestIsRead) {
  TempFolder dir("datafile_fifo");
  const std::string fifo = dir / "bars.csv";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::signal(SIGPIPE, SIG_IGN);  // a reader gone early must not end the test
  std::atomic<bool> lumoDone{false}, timedOut{false};
  // The writer needs its own thread: opening a pipe for writing blocks until a reader opens the
  // other end, and the reader is started by the RunLumo call below, which returns only when lumo
  // has ended.
  std::thread writer([&] {
    const int fd = open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    // The third line has the full seven fields, so its date is the only thing to complain about.
    const std::string head = kHeader + kGood + "2024x,0932,1,1,1,1,1\n";
    // The text is far smaller than a pipe's buffer, so one write takes it whole. A failed EXPECT
    // lets the thread go on to the close below, where an ASSERT would return and leave the pipe
    // open.
    EXPECT_EQ(write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    // Held open until lumo is done, for at most 30 s; a reader that waits for the end of the
    // file gets it only then.
    for (int i = 0; i < 300 && !lumoDone; ++i) usleep(100000);
    // The loop ends either because lumo finished or after 300 waits of 0.1 s; the flag tells the
    // two apart.
    timedOut = !lumoDone;
    close(fd);
  });
  const LumoResult r = RunLumo("run --bars '" + fifo + "' --creator kline --formula 'X:C;'");
  // Has to come before the join: without it the writer would wait its full 30 s and then report a
  // timeout.
  lumoDone = true;
  writer.join();
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(fifo + ":3:1: bad date '2024x'"), std::string::npos) << r.err;
  // The two checks above would also pass for a reader that waits for the end of its input, since
  // it gets that end when the writer gives up. Only this flag shows that the error came early. It
  // is read after the join, when the thread can no longer change it.
  EXPECT_FALSE(timedOut) << "the error came only after the end of the input";
}

// Many bars, close = its number: every bar arrives once and in order whether the reader can
// size its array from the file's length (a regular file), finds that estimate short (long
// lines first, short ones later) or cannot know the length at all (a pipe).
TEST(LumoDataFile, ManyBarsArriveInOrderHoweverTheFileIsRead) {
  TempFolder dir("datafile_many");
  // Each close has to be exact in single precision to print as n.000; whole numbers up to 2^24
  // are, and 40000 lies well below that.
  constexpr int kBars = 40000;
  auto file = [](bool longFirst) {
    std::string text = kHeader;
    for (int i = 0; i < kBars; ++i) {
      // One bar a minute, with months of 28 days so that each date exists. The last bar, i =
      // 39999, has day 27 and minute 1119, which gives 20000128,1839. Dates and times therefore
      // rise strictly from line to line.
      const int day = i / 1440, minute = i % 1440;
      char line[160];
      // The padding blanks follow the time, so they lengthen the first 5000 lines without changing
      // a value. A bar count estimated from those lines comes out too low for the shorter ones
      // after them.
      std::snprintf(line, sizeof line, "%04d%02d%02d,%02d%02d%s,1,%d,1,%d,1\n", 2000 + day / 336, 1 + day / 28 % 12,
                    1 + day % 28, minute / 60, minute % 60, longFirst && i < 5000 ? "                    " : "",
                    i + 1, i + 1);
      text += line;
    }
    return text;
  };
  // A failed ASSERT returns from this lambda only, so the caller still reaches its join;
  // destroying a thread that was not joined would end the whole test program.
  auto check = [](const LumoResult& r) {
    ASSERT_EQ(r.status, 0) << r.err;
    size_t rows = 0, pos = r.out.find('\n') + 1;
    while (pos < r.out.size()) {
      const size_t end = r.out.find('\n', pos);
      const std::string row = r.out.substr(pos, end - pos);
      // The row number is also the expected close, so a lost, doubled or swapped bar fails at the
      // first row where it shows.
      ASSERT_EQ(row.substr(row.rfind(',') + 1), std::to_string(++rows) + ".000") << row;
      pos = end + 1;
    }
    // Catches output that stops early, which the loop alone would accept.
    EXPECT_EQ(rows, static_cast<size_t>(kBars));
  };
  for (bool longFirst : {false, true}) {
    SCOPED_TRACE(longFirst ? "long lines first" : "even lines");
    const std::string path = Write(dir, "bars.csv", file(longFirst));
    check(RunLumo("run --bars '" + path + "' --creator kline --formula 'X:C;'"));
  }
  const std::string fifo = dir / "pipe.csv";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::signal(SIGPIPE, SIG_IGN);
  const std::string text = file(false);
  std::thread writer([&] {
    const int fd = open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    // A pipe holds much less than this text of over a megabyte, so a write may take only part of
    // it and the rest is offered again. With SIGPIPE ignored, a reader that has gone makes write
    // return -1, which ends the loop.
    for (size_t done = 0; done < text.size();) {
      const ssize_t put = write(fd, text.data() + done, text.size() - done);
      if (put <= 0) break;
      done += static_cast<size_t>(put);
    }
    // Closing gives the reader the end of its input; until then lumo would keep waiting for more
    // bars and RunLumo would not return.
    close(fd);
  });
  check(RunLumo("run --bars '" + fifo + "' --creator kline --formula 'X:C;'"));
  writer.join();
}

TEST(LumoDataFile, ANulByteInAFormulaFileIsRefusedWithItsPlace) {
  TempFolder dir("datafile_nul");
  struct Case {
    const char* label;
    std::string text;
    std::string where;  // after the file's name
  };
  const Case cases[] = {
      {"ASCII, second line", std::string("X:C;\nY:O;\0Z:H;\n", 15), ":2:5: a NUL byte in the formula (byte 9 of the file)"},
      {"UTF-8 with its mark", std::string("\xEF\xBB\xBFX:C;\n\xE4\xB8\xAD:=1;\0", 17),
       ":2:6: a NUL byte in the formula (byte 15 of the file)"},
      {"GBK", std::string("X:C;\n\xD6\xD0:=1;\0Y:O;", 15), ":2:6: a NUL byte in the formula (byte 11 of the file)"},
      {"first byte", std::string("\0X:C;", 5), ":1:1: a NUL byte in the formula (byte 0 of the file)"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = Write(dir, std::string("f").append(std::to_string(++n)) + ".txt", c.text);
    const LumoResult file = RunLumo("run --bars '" + kSamples + "/bars.csv' --formula-file '" + path + "'");
    EXPECT_EQ(file.status, 2);
    EXPECT_NE(file.err.find(path + c.where), std::string::npos) << file.err;
    EXPECT_EQ(file.out, "");
    // The same text on standard input (RunLumo reads none: the command is run here).
    const std::string err = dir / "stdin.err";
    // A formula file named "-" is standard input, and the message then starts with "standard
    // input" where the path would stand.
    const int raw = std::system(("'" + lumo_test::kLumo + "' run --bars '" + kSamples + "/bars.csv' --formula-file - <'" +
                                 path + "' >/dev/null 2>'" + err + "'").c_str());
    // std::system returns a wait status, not the exit code. A command ended by a signal gives -1
    // here and so fails the comparison.
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
    const std::string in = lumo_test::Slurp(err);
    EXPECT_NE(in.find("standard input" + c.where), std::string::npos) << in;
    // A fresh store for each case, so a formula N found below could only come from this case's
    // save.
    const std::string store = dir / (std::string("s").append(std::to_string(n)) + ".dat");
    ASSERT_EQ(RunLumo("store init '" + store + "'").status, 0);
    const LumoResult save =
        RunLumo("store save --db '" + store + "' --name N --type 0 --formula-file '" + path + "'");
    EXPECT_NE(save.status, 0);
    EXPECT_NE(save.err.find(path + c.where), std::string::npos) << save.err;
    // The save must refuse the text before it stores anything: showing N has to fail as well, not
    // just the save.
    EXPECT_NE(RunLumo("store show N --db '" + store + "'").status, 0) << "the formula was saved";
  }
  // Without a NUL byte the same file runs.
  const std::string good = Write(dir, "good.txt", "X:C;\nY:O;\n");
  // The control run: it shows that a plain two-line formula file is accepted, so the refusals
  // above are due to the zero byte.
  EXPECT_EQ(RunLumo("run --bars '" + kSamples + "/bars.csv' --formula-file '" + good + "' --last 1").status, 0);
}

TEST(LumoDataFile, AnUnreadableFileInTheDataFolderIsReportedAndTheRunGoesOn) {
  TempFolder dir("datafile_folder");
  // The sample folder is copied so that a faulty file can be put beside its data without touching
  // the sample. The * stands outside the quotes, otherwise the shell would not expand it.
  ASSERT_EQ(std::system(("cp '" + kSamples + "/data/'*.csv '" + dir.path() + "/'").c_str()), 0);
  struct Case {
    const char* label;
    std::string text;  // written as sh600009.day.csv; "" with folder: a folder of that name
    bool folder;
    std::string message;
  };
  const Case cases[] = {
      {"a bad line", kHeader + kGood + "2024x,1,1,1,1,1,1\n", false, "sh600009.day.csv:3:1: bad date '2024x'"},
      {"a field beyond the header", kHeader + "20240301,0931,10,5,11,9,10.5,100\n", false,
       "sh600009.day.csv:2:30: 8 fields where the header has 7"},
      {"an empty file", "", false, "sh600009.day.csv: the file holds no bars"},
      {"UTF-16", Utf16(kHeader + kGood, true), false, "sh600009.day.csv:1:1: the file is UTF-16, not UTF-8 text"},
      {"a folder", "", true, "sh600009.day.csv: cannot read the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string file = dir / "sh600009.day.csv";
    // The case before leaves a file of this name, and mkdir fails on a name that exists.
    std::system(("rm -rf '" + file + "'").c_str());
    if (c.folder) {
      ASSERT_EQ(mkdir(file.c_str(), 0700), 0);
    } else {
      Write(dir, "sh600009.day.csv", c.text);
    }
    const LumoResult r =
        RunLumo("run --data-dir '" + dir.path() + "' --formula \"X:C;Y:STKINDI('sh600009','CLOSE');\" --last 1");
    // The same faults end the run with status 2 when the file is given by --bars; in a folder they
    // are only reported, because the file merely serves a reference in the formula.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The whole output is compared: X keeps its value and Y's cell is empty, so the faulty file
    // affects its own line alone.
    EXPECT_EQ(r.out, "date,time,X,Y\n2019-12-31,15:00:00,27.240,\n");  // Y has no bars
  }
}

TEST(LumoDataFile, AWarningWhenMostBarsFindNoIndexBar) {
  TempFolder dir("datafile_index");
  const std::string days = kHeader + "20240301,1500,1,1,1,1,1\n20240302,1500,2,2,2,2,2\n20240303,1500,3,3,3,3,3\n"
                           "20240304,1500,4,4,4,4,4\n20240305,1500,5,5,5,5,5\n";
  const std::string bars = Write(dir, "bars.csv", days);
  // The index on the same days without their times: no bar matches.
  const std::string noTimes = Write(dir, "notimes.csv",
                                    "date,open,high,low,close,volume\n20240301,9,9,9,9,9\n20240302,9,9,9,9,9\n"
                                    "20240303,9,9,9,9,9\n20240304,9,9,9,9,9\n20240305,9,9,9,9,9\n");
  // Day 2 missing: the bisection matches 4 of 5 bars, the forward scan only day 1.
  const std::string gap = Write(dir, "gap.csv", kHeader + "20240301,1500,9,9,9,9,9\n20240303,1500,9,9,9,9,9\n"
                                                          "20240304,1500,9,9,9,9,9\n20240305,1500,9,9,9,9,9\n");
  // Days 1 and 2 only: 3 of 5 bars without an index bar for every creator.
  const std::string early = Write(dir, "early.csv", kHeader + "20240301,1500,9,9,9,9,9\n20240302,1500,9,9,9,9,9\n");
  // Days 1 to 3: 2 of 5 without, not more than half.
  const std::string most = Write(dir, "most.csv", kHeader + "20240301,1500,9,9,9,9,9\n20240302,1500,9,9,9,9,9\n"
                                                          "20240303,1500,9,9,9,9,9\n");
  struct Case {
    std::string index;
    const char* creator;
    const char* formula;
    const char* warning;  // "" for none
  };
  // The warning needs more than half of the bars unmatched: 3 of 5 gives one, 2 of 5 does not.
  // With kline and callback it comes even for X:C;, which reads no index, while with formula it
  // depends on the formula asking for one. The gap file separates the creators: callback loses
  // days 2 to 5, the other two lose only day 2.
  const Case cases[] = {
      {noTimes, "formula", "X:INDEXC;", "5 of 5 bars of 600000 found no bar of the index 000001"},
      {noTimes, "kline", "X:C;", "5 of 5 bars"},
      {noTimes, "callback", "X:C;", "5 of 5 bars"},
      {noTimes, "formula", "X:C;", ""},  // the formula never asks for the index
      {gap, "kline", "X:INDEXC;", ""},
      {gap, "formula", "X:INDEXC;", ""},
      {gap, "callback", "X:INDEXC;", "4 of 5 bars"},
      {early, "kline", "X:INDEXC;", "3 of 5 bars"},
      {early, "callback", "X:INDEXC;", "3 of 5 bars"},
      {most, "kline", "X:INDEXC;", ""},
      {most, "callback", "X:INDEXC;", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index + " " + c.creator + " " + c.formula);
    const LumoResult r = RunLumo("run --bars '" + bars + "' --index '" + c.index + "' --creator " + c.creator +
                                 " --formula '" + c.formula + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    // An empty text needs its own branch: searching for it would always succeed, so here the word
    // "warning" has to be absent.
    if (*c.warning == '\0') {
      EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
    } else {
      EXPECT_NE(r.err.find(std::string("lumo: warning: ") + c.warning), std::string::npos) << r.err;
    }
    // Compares just the 11 characters of the header, enough to show that the run still wrote its
    // output despite a warning.
    EXPECT_EQ(r.out.substr(0, 11), "date,time,X");
  }
}

}  // namespace
