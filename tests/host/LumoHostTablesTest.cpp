// lumo serves the block table (--blocks) and the underlying table (--underlying) from its
// files: the block and underlying built-ins see them, the library's trace lines stay off the
// results, the tables come back at the end, and bad files are refused with file and line.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "LumoProcess.h"

namespace {

using lumo_test::kSamples;
using lumo_test::LumoResult;
using lumo_test::RunLumo;
using lumo_test::U8;
using lumo_test::TempFolder;
using lumo_test::Write;

// One bar without decimals leaves a single data row of whole numbers, which LastValues can reduce
// to a text such as "1,1,0". The tests append further options, each starting with a space.
const std::string kBars = "run --bars '" + kSamples + "/bars.csv' --last 1 --decimals 0";

// The last line of the CSV without its date and time.
std::string LastValues(const std::string& out) {
  // Trailing newlines are skipped first, so the line found is never the empty one after them. For
  // "date,time,X\n2024-03-01,15:00:00,1\n" the result is "1".
  const size_t end = out.find_last_not_of('\n');
  // If the text has no newline, start is npos and start + 1 wraps to 0, so the whole text is taken
  // as the line. Empty output gives an empty result rather than an exception.
  const size_t start = out.rfind('\n', end);
  const std::string line = out.substr(start + 1, end - start);
  // A line with fewer than two commas makes this npos, and the + 1 below then returns the line
  // whole. An error text in place of a CSV row therefore shows up in the failed comparison.
  const size_t secondComma = line.find(',', line.find(',') + 1);
  return line.substr(secondComma + 1);
}

TEST(LumoHostTables, TheSampleBlocksReachTheBlockBuiltins) {
  const std::string formula = U8(u8"HY:INBLOCK('银行');MS:INBLOCK('msci中国');SH:INBLOCK('上海');SZ:INBLOCK('深圳');NUM:GNBLOCKNUM;");
  // The formula contains single quotes, so it is wrapped in double quotes for the shell.
  const LumoResult with = RunLumo(kBars + " --blocks '" + kSamples + "/blocks.csv' --formula \"" + formula + "\"");
  ASSERT_EQ(with.status, 0) << with.err;
  EXPECT_EQ(with.out.substr(0, with.out.find('\n')), "date,time,HY,MS,SH,SZ,NUM");
  // The security is in the first three blocks asked for but not in the fourth, and GNBLOCKNUM is
  // 3.
  EXPECT_EQ(LastValues(with.out), "1,1,1,0,3");
  // The library's trace of the first fetch goes to standard error, not among the results.
  EXPECT_NE(with.err.find("g_hmStkBkData size:1"), std::string::npos) << with.err;
  EXPECT_EQ(with.out.find("g_hm"), std::string::npos);

  const LumoResult without = RunLumo(kBars + " --formula \"" + formula + "\"");
  ASSERT_EQ(without.status, 0) << without.err;
  // Without a table the built-ins give 0 for every block and for the count, and the run still
  // succeeds.
  EXPECT_EQ(LastValues(without.out), "0,0,0,0,0");

  // Another security is not in the sample table.
  const LumoResult other = RunLumo(kBars + " --code 600001 --blocks '" + kSamples + "/blocks.csv' --formula \"" +
                                   formula + "\"");
  ASSERT_EQ(other.status, 0) << other.err;
  EXPECT_EQ(LastValues(other.out), "0,0,0,0,0");
}

TEST(LumoHostTables, EachSecurityKeyGetsItsOwnBlocks) {
  TempFolder dir("blocktable");
  // Rows may leave out the lead or end in an empty one. This file has no header row, while the
  // tabbed one below starts with one; both must load.
  const std::string blocks = Write(dir, "blocks.csv",
                                   U8(u8"1,600000,concept,芯片,甲\n"
                                      u8"1,600001,concept,芯片\n"
                                      u8"0,000001,concept,芯片,\n"
                                      u8"0,000001,industry,银行\n"));
  struct Case {
    const char* args;
    const char* want;
  };
  // The wanted values are A, N and B in formula order. Security 000001 of market 0 has a concept
  // row and an industry row, yet N is 1: GNBLOCKNUM leaves the industry row out. The last case has
  // the same code under market 1 and gets nothing, because market and code together form the key.
  const Case cases[] = {{"--code 600000 --market 1", "1,1,0"},
                        {"--code 600001 --market 1", "1,1,0"},
                        {"--code 000001 --market 0", "1,1,1"},
                        {"--code 000001 --market 1", "0,0,0"}};
  const std::string formula = U8(u8"A:INBLOCK('芯片');N:GNBLOCKNUM;B:INBLOCK('银行');");
  // The same table with tabs and a quoted field reads the same.
  const std::string tabbed = Write(dir, "tabbed.csv",
                                   U8(u8"market\tcode\tkind\tblock\tlead\n"
                                      u8"1\t600000\tconcept\t\"芯片\"\t甲\n"
                                      u8"1\t600001\tconcept\t芯片\n"
                                      u8"0\t000001\tconcept\t芯片\t\n"
                                      u8"0\t000001\tindustry\t\"银行\"\n"));
  for (const std::string& file : {blocks, tabbed}) {
    for (const Case& c : cases) {
      const LumoResult r = RunLumo(kBars + " " + c.args + " --blocks '" + file + "' --formula \"" + formula + "\"");
      ASSERT_EQ(r.status, 0) << c.args << ": " << r.err;
      EXPECT_EQ(LastValues(r.out), c.want) << c.args << " " << file;
    }
  }
}

TEST(LumoHostTables, TheUnderlyingTableServesFinancialFutures) {
  // CODELIKE(UNDERLYINGCODE) is 1 where the future's code starts with its underlying's code.
  struct Case {
    const char* args;
    bool table;
    const char* want;
  };
  // The second and fourth cases differ only in the table, and the result goes from 0 to 1. An
  // empty underlying code is a prefix of any code, so 1 by itself does not prove that a table was
  // read; the 0 does.
  const Case cases[] = {
      {"--market 8 --code 000300 --stock-name IF1601", true, "1"},
      {"--market 8 --code 000300 --stock-name IC1601", true, "0"},     // IC follows 000905
      {"--market 8 --code 399001 --stock-name 深成指01", true, "1"},   // one GBK character as prefix
      {"--market 8 --code 000300 --stock-name IC1601", false, "1"},    // no table: an empty code
  };
  for (const Case& c : cases) {
    const std::string table = c.table ? " --underlying '" + kSamples + "/underlying.csv'" : "";
    // The cast changes the pointer type to the one U8 takes and leaves the bytes as they are.
    const LumoResult r = RunLumo(kBars + " " + U8(reinterpret_cast<const char8_t*>(c.args)) + table +
                                 " --formula 'X:CODELIKE(UNDERLYINGCODE);'");
    ASSERT_EQ(r.status, 0) << c.args << ": " << r.err;
    EXPECT_EQ(LastValues(r.out), c.want) << c.args;
  }
}

TEST(LumoHostTables, BadTableFilesAreRefusedWithFileAndLine) {
  TempFolder dir("badtables");
  struct Case {
    const char* option;
    std::string text;
    // Follows the path directly in the error text, as line, column and reason.
    std::string message;
  };
  // Columns count from 1 and point at the start of the offending field: "1,600000," takes nine
  // characters, so 'sector' is at 10. A missing field is placed where it would have started:
  // "1,600000" has eight characters, its missing comma would be the ninth, and the report says 10.
  // Comment lines count towards the line number. A long block name is cut to 40 characters in the
  // message.
  const Case cases[] = {
      {"--blocks", "1,600000,sector,X\n", ":1:10: kind 'sector' is not industry, concept or region"},
      {"--blocks", "# comment\n1,600000\n", ":2:10: expected market,code,kind,block[,lead]"},
      {"--blocks", "x,600000,industry,A\n", ":1:1: market 'x' is not a number"},
      {"--blocks", "1,600000,industry,\n", ":1:19: block name is empty"},
      {"--blocks", "1,600000,industry,A,L1\n1,600001,industry,A,L2\n", ":2:21: block 'A' already has the lead 'L1'"},
      {"--blocks", "1,600000,industry," + std::string(151, 'B') + "\n",
       ":1:19: block name '" + std::string(40, 'B') + "...' is longer than 150 bytes in GBK"},
      {"--blocks", "1,12345678901234567,industry,A\n", ":1:3: code '12345678901234567' is longer than 15 bytes"},
      {"--blocks", "1,600000,industry,\"A\n", ":1:19: unterminated quoted field"},
      {"--underlying", "IFX,000300,1\n", ":1:1: prefix 'IFX' is longer than 2 bytes in GBK"},
      {"--underlying", "IF,000300\n", ":1:11: expected prefix,code,market"},
      {"--underlying", "IF,000300,1\nIF,000905,1\n", ":2:1: prefix 'IF' is given twice"},
      {"--underlying", "IF,000300,sh\n", ":1:11: market 'sh' is not a number"},
  };
  int serial = 0;
  for (const Case& c : cases) {
    // A new file name for each case ties the path in the message to the table just written.
    const std::string path = Write(dir, "table" + std::to_string(++serial) + ".csv", c.text);
    const LumoResult r = RunLumo(kBars + " " + c.option + " '" + path + "' --formula 'X:C;'");
    EXPECT_EQ(r.status, 2) << c.text;
    EXPECT_NE(r.err.find(path + c.message), std::string::npos) << c.text << "\n" << r.err;
    // The table is refused before any result is printed, so a reader of standard output never gets
    // a partial CSV.
    EXPECT_EQ(r.out, "") << c.text;
  }
  // The / binds tighter than +, so the path inside the folder is built before the strings are
  // joined. That file is never written, and the message has no line or column.
  const LumoResult missing = RunLumo(kBars + " --blocks '" + dir / "none.csv" + "' --formula 'X:C;'");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("none.csv: cannot open the file"), std::string::npos) << missing.err;
}

}  // namespace
