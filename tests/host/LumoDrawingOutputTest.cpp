// lumo run lists the drawing outputs after the CSV, or in a file of their own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LumoProcess.h"

namespace {

using lumo_test::U8;
using lumo_test::Slurp;
using Result = lumo_test::LumoResult;

// Each argument is quoted for the shell on the way, so the single quotes and Chinese text in the
// formula reach lumo unchanged.
Result Lumo(const std::vector<std::string>& args) { return lumo_test::RunLumoWords(args); }

// Putting the process id in the name keeps test processes that run at once off each other's files.
// Within one process the same tag gives the same path, so every use needs its own tag. The tag
// comes before the id: "bars.csv" in process 1234 gives lumo_draw_bars.csv_1234.
std::string TempPath(const char* tag) {
  return ::testing::TempDir() + "lumo_draw_" + tag + "_" + std::to_string(getpid());
}

class LumoDrawingOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    bars_ = TempPath("bars.csv");
    std::ofstream out(bars_);
    // The closes below decide every figure in kCsv and kSection, so a change here means reworking
    // both.
    out << "date,time,open,high,low,close,volume,amount,advance,decline\n";
    const double closes[4] = {10, 12, 11, 14};
    for (int i = 0; i < 4; ++i) {
      // One digit is added to "2024030", which makes a valid date for up to nine bars. The open
      // equals the close, and the high is one above it: bar 2 closes at 12, so its high is 13, the
      // price DRAWTEXT lists for it.
      out << "2024030" << (i + 1) << ",150000," << closes[i] << "," << closes[i] + 1 << ","
          << closes[i] - 1 << "," << closes[i] << ",1000,10000,0,0\n";
    }
  }
  void TearDown() override { std::remove(bars_.c_str()); }

  // The extra options go after the formula, so each test runs the same bars and drawings and
  // differs only in how they are listed.
  std::vector<std::string> Args(std::vector<std::string> extra) {
    std::vector<std::string> a = {
        "run", "--bars", bars_, "--formula",
        U8(u8"A:C;POLYLINE(C>=12,C);DRAWTEXT(C>11,H,VARCAT('收',C));DRAWTEXTABS(3,4,'中,文');DRAWTWR(C);")};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  }

  std::string bars_;
};

const std::string kCsv =
    "date,time,A\n"
    "2024-03-01,15:00:00,10.000\n"
    "2024-03-02,15:00:00,12.000\n"
    "2024-03-03,15:00:00,11.000\n"
    "2024-03-04,15:00:00,14.000\n";

// POLYLINE has its points where C>=12, on bars 2 and 4, and bar 3 is listed on the line between
// them: 13.000, halfway from 12 to 14, though it closes at 11. DRAWTEXT lists just the bars where
// C>11, and DRAWTEXTABS has one position and no bars.
const std::string kSection = U8(
    u8"# drawing outputs\n"
    u8"drawing 1: POLYLINE (draw type 0)\n"
    u8"  date,time,price\n"
    u8"  2024-03-02,15:00:00,12.000\n"
    u8"  2024-03-03,15:00:00,13.000\n"
    u8"  2024-03-04,15:00:00,14.000\n"
    u8"drawing 2: DRAWTEXT (draw type 5)\n"
    u8"  date,time,price,text\n"
    u8"  2024-03-02,15:00:00,13.000,收12.\n"
    u8"  2024-03-04,15:00:00,15.000,收14.\n"
    u8"drawing 3: DRAWTEXTABS (draw type 16)\n"
    u8"  x: 3, y: 4\n"
    u8"  text: 中,文\n"
    u8"drawing 4: DRAWTWR (draw type 10)\n"
    u8"  date,time,state,upper,middle,lower\n"
    u8"  2024-03-01,15:00:00,0,0.000,0.000,0.000\n"
    u8"  2024-03-02,15:00:00,1,12.000,10.000,0.000\n"
    u8"  2024-03-03,15:00:00,1,12.000,11.000,0.000\n"
    u8"  2024-03-04,15:00:00,1,14.000,12.000,0.000\n");

TEST_F(LumoDrawingOutput, ASectionAfterTheCsv) {
  const Result r = Lumo(Args({}));
  ASSERT_EQ(r.status, 0) << r.err;
  // kCsv already ends its last row, so the extra newline is one blank line between the CSV and the
  // heading.
  EXPECT_EQ(r.out, kCsv + "\n" + kSection);
  EXPECT_EQ(r.err, "");
}

TEST_F(LumoDrawingOutput, OrAFileOfTheirOwn) {
  const std::string file = TempPath("drawings.txt");
  const Result r = Lumo(Args({"--drawings", file}));
  ASSERT_EQ(r.status, 0) << r.err;
  // With a file named, standard output is the CSV alone, without even the separating blank line.
  EXPECT_EQ(r.out, kCsv);
  EXPECT_EQ(Slurp(file), kSection);
  std::remove(file.c_str());
  // The parent folder is never created, so the file cannot be opened and lumo ends with status 2.
  const Result bad = Lumo(Args({"--drawings", TempPath("no_such_dir") + "/x.txt"}));
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("cannot write the drawing outputs"), std::string::npos) << bad.err;
}

TEST_F(LumoDrawingOutput, LastLimitsTheListedBars) {
  const Result r = Lumo(Args({"--last", "1"}));
  ASSERT_EQ(r.status, 0) << r.err;
  // Without the heading, find gives npos and substr throws, which gtest reports as a failure of
  // this test.
  const std::string section = r.out.substr(r.out.find("# drawing outputs"));
  EXPECT_EQ(section.find("2024-03-03"), std::string::npos);
  EXPECT_NE(section.find(U8(u8"  2024-03-04,15:00:00,15.000,收14.\n")), std::string::npos);
  // These are the same figures as in the full listing. The option cuts the rows shown, not the
  // bars used: the first bar of the series has state 0, yet this only listed bar has state 1.
  EXPECT_NE(section.find("  2024-03-04,15:00:00,1,14.000,12.000,0.000\n"), std::string::npos);
}

TEST_F(LumoDrawingOutput, JsonNamesEachDrawingByItsType) {
  const std::string file = TempPath("drawings.json.txt");
  const Result r = Lumo(Args({"--format", "json", "--drawings", file}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("# drawing outputs"), std::string::npos);
  EXPECT_NE(r.out.find("{\"name\":\"(drawing 1)\",\"drawType\":0,\"drawTypeName\":\"POLYLINE\",\"fixed\":[],"
                       "\"bars\":[{\"time\":\"2024-03-02 15:00:00\",\"price\":12.000},"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("{\"name\":\"(drawing 4)\",\"drawType\":10,\"drawTypeName\":\"DRAWTWR\""), std::string::npos)
      << r.out;
  // The format option changes standard output only; the drawings file keeps the text form, equal
  // to kSection byte for byte.
  EXPECT_EQ(Slurp(file), kSection);
  std::remove(file.c_str());
}

}  // namespace
