// lumo's documented inputs and outputs: the bar file forms it reads (separators, quotes, one
// date-time column), the errors that name file, line and column, the JSON output, and compile
// errors positioned in characters of the user's UTF-8 text.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "LumoProcess.h"

namespace {

using lumo_test::LumoResult;
using lumo_test::RunLumo;
using lumo_test::U8;
using lumo_test::TempFolder;
using lumo_test::Write;

TEST(LumoInput, BarFileFormsGiveTheSameBars) {
  TempFolder dir("inputforms");
  // Seconds are printed even where the input has only hours and minutes, and --decimals 2 turns
  // 10.5 into 10.50.
  const std::string expected =
      "date,time,CL,OP\n2024-03-01,09:31:00,10.50,10.00\n2024-03-01,09:32:00,10.60,10.10\n";
  struct Case {
    const char* label;
    std::string text;
  };
  // Spellings may differ between rows of one file: 0931 stands beside 093200, and quoted cells
  // beside plain ones padded with spaces. Header names match in either case, dates may use dashes,
  // slashes or no separator, and a row may end in \r\n.
  const Case cases[] = {
      {"commas", "date,time,open,high,low,close,volume\n20240301,0931,10,11,9,10.5,100\n"
                 "20240301,093200,10.1,11,9,10.6,100\n"},
      {"one date-time column with a space",
       "datetime,open,high,low,close,volume\n2024-03-01 09:31:00,10,11,9,10.5,100\n"
       "2024-03-01 09:32,10.1,11,9,10.6,100\n"},
      {"ISO date-time", "Date,Open,High,Low,Close,Volume\n2024-03-01T09:31,10,11,9,10.5,100\n"
                        "2024-03-01T09:32:00,10.1,11,9,10.6,100\n"},
      {"tabs", "date\ttime\topen\thigh\tlow\tclose\tvolume\n2024/03/01\t09:31\t10\t11\t9\t10.5\t100\n"
               "2024/03/01\t09:32\t10.1\t11\t9\t10.6\t100\r\n"},
      {"semicolons and quotes",
       "\"date\";\"time\";\"open\";\"high\";\"low\";\"close\";\"volume\"\n"
       "\"2024-03-01\";\"09:31\";\"10\";\"11\";\"9\";\"10.5\";\"100\"\n"
       "2024-03-01 ; 09:32 ; 10.1 ; 11 ; 9 ; \"10.6\" ; 100\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Adds the label to a failure message, since the output compared is the same for all the
    // forms.
    SCOPED_TRACE(c.label);
    const std::string path = Write(dir, "bars" + std::to_string(++n) + ".csv", c.text);
    const LumoResult r = RunLumo("run --bars '" + path + "' --creator kline --decimals 2 --formula 'CL:C;OP:O;'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
  }
}

TEST(LumoInput, ErrorsNameFileLineAndColumnAndWhatWasExpected) {
  TempFolder dir("inputerrors");
  struct Case {
    std::string text;
    // Starts with the line, then the column where there is one.
    std::string where;     // after the path
    std::string expected;  // part of the message
  };
  // In the first case the four fields before '1x' and their commas take 19 characters, so the
  // column is 20. The bad time '25:00' is reported at column 1, because date and time share one
  // field and the column is that field's start. A missing header column belongs to no field, so
  // that message has a line only.
  const Case cases[] = {
      {"date,open,high,low,close,volume\n2024-03-01,10,11,9,1x,100\n", ":2:20: bad number '1x'",
       "expected the close as a decimal number"},
      {"date;open;high;low;close;volume\n2024-13-01;10;11;9;10;100\n", ":2:1: bad date '2024-13-01'",
       "2024-03-01 09:31:00"},
      {"datetime,open,high,low,close,volume\n2024-03-01 25:00,10,11,9,10,100\n", ":2:1: bad time '25:00'",
       "expected a time"},
      {"date,open,high,low,close,volume\n\"2024-03-01,10,11,9,10,100\n", ":2:1: unterminated quoted field", ""},
      {"date,open,high,low,close\n2024-03-01,10,11,9,10\n", ":1: the header has no 'volume' column",
       "expected the columns"},
      {U8(u8"date,open,high,low,close,volume\n2024-03-01,十,11,9,10,100\n"), ":2:12: bad number", ""},
  };
  // A folder named as the formula file is refused, not read as an empty formula.
  const LumoResult folder =
      RunLumo("run --bars '" + lumo_test::kSamples + "/bars.csv' --formula-file '" + dir.path() + "'");
  // Status 2 marks input that cannot be used; errors in the formula itself end with status 1.
  EXPECT_EQ(folder.status, 2);
  EXPECT_NE(folder.err.find("a folder, not a formula file"), std::string::npos) << folder.err;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = Write(dir, "bad" + std::to_string(++n) + ".csv", c.text);
    const LumoResult r = RunLumo("run --bars '" + path + "' --formula 'C:C;'");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(path + c.where), std::string::npos) << r.err;
    // An empty expected text is found at position 0 in any message, so those cases check the
    // position and reason only.
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
  }
}

TEST(LumoOutput, JsonHoldsNamesDecorationsAndNulls) {
  // MA over all 1245 sample bars has a value on the last bar only.
  const LumoResult r =
      RunLumo("run --bars '" + lumo_test::kSamples +
              "/bars.csv' --format json --decimals 2 --formula 'A:MA(C,1245)*0+1,COLORRED,LINETHICK2;"
              "B:(C-O)*0,COLORSTICK;C;' --last 2");
  ASSERT_EQ(r.status, 0) << r.err;
  // The whole text is compared, so key order and line breaks count too. A is the average times 0
  // plus 1: 1.00 where the average exists and null where it does not. It exists on the last bar
  // because --last limits the bars listed, not those computed. The "bars" value is 2, the number
  // listed. An output without a name is numbered, and one without a colour or thickness gets null
  // and 1.
  EXPECT_EQ(r.out,
            "{\"bars\":2,\"times\":[\"2019-12-30 15:00:00\",\"2019-12-31 15:00:00\"],\"outputs\":[\n"
            "{\"name\":\"A\",\"style\":\"line\",\"color\":\"#FF0000\",\"thickness\":2,\"drawType\":null,"
            "\"values\":[null,1.00]},\n"
            "{\"name\":\"B\",\"style\":\"COLORSTICK\",\"color\":null,\"thickness\":1,\"drawType\":null,"
            "\"values\":[0.00,0.00]},\n"
            "{\"name\":\"(unnamed 1)\",\"style\":\"line\",\"color\":null,\"thickness\":1,\"drawType\":"
            "null,\"values\":[26.61,27.24]}\n]}\n");
}

TEST(LumoOutput, CompileErrorsArePlacedInCharactersWithACaret) {
  struct Case {
    std::string formula;  // UTF-8, as the user typed it
    std::string position;
    std::string caret;    // the source line and the caret line
  };
  // The column counts characters, while the caret line allows two columns for each Chinese
  // character. In the second case the ';' is the sixth character, but the caret has seven spaces
  // before it: four for the two Chinese characters and three for ":C+". In the third case the tab
  // is one character of the position and is repeated in the caret line, so the caret lines up at
  // any tab width.
  const Case cases[] = {
      {"X:C+;", "line 1, column 5:", "X:C+;\n    ^"},
      {U8(u8"A:1;\n均线:C+;"), "line 2, column 6:", U8(u8"均线:C+;\n       ^")},
      {U8(u8"A:1;\n\tB:=均线+1;"), "line 2, column 5:", U8(u8"\tB:=均线+1;\n\t   ^")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    // Both commands must report a compile error alike, one with bars and one without. The formulas
    // hold no single quote, so they can stand in single quotes, and a newline inside passes
    // through the shell.
    for (const std::string& command : {"check '" + c.formula + "'",
                                      "run --bars '" + lumo_test::kSamples + "/bars.csv' --formula '" +
                                          c.formula + "'"}) {
      const LumoResult r = RunLumo(command);
      EXPECT_EQ(r.status, 1);
      // Position, source line and caret line must follow one another directly, with nothing in
      // between.
      EXPECT_NE(r.err.find(c.position + "\n" + c.caret + "\n"), std::string::npos) << r.err;
    }
  }
}

}  // namespace

namespace {

TEST(LumoOutput, JsonListsADrawingWithItsBarsAndTexts) {
  // Three hand-made bars: only the second closes above its open.
  TempFolder dir("jsondraw");
  const std::string bars = Write(dir, "bars.csv",
                                 "date,open,high,low,close,volume\n2024-03-01,10,11,9,9.5,100\n"
                                 "2024-03-04,10,12,9,11,100\n2024-03-05,11,12,10,10.5,100\n");
  // The double quotes protect both the quotes around 'up' and the > in C>O, which the shell would
  // otherwise take as a redirection.
  const LumoResult r = RunLumo("run --bars '" + bars +
                               "' --format json --decimals 1 --creator kline --formula \"DRAWTEXT(C>O,L,'up');\"");
  ASSERT_EQ(r.status, 0) << r.err;
  // The text is the same for every bar, so it appears once under "fixed" and the bar has only its
  // time and price, here the low of 9. The closing brackets in the pattern prove that no second
  // bar is listed. The file has no time column, so the time is 00:00:00.
  EXPECT_NE(r.out.find("{\"name\":\"(drawing 1)\",\"drawType\":5,\"drawTypeName\":\"DRAWTEXT\","
                       "\"fixed\":[\"text: up\"],\"bars\":[{\"time\":\"2024-03-04 00:00:00\",\"price\":9.0}]}"),
            std::string::npos)
      << r.out;
}

}  // namespace
