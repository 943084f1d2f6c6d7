// lumo run over a folder of bar files: cross-period and cross-security references end to end,
// and the regrouping of shorter bars into longer periods, checked against bars and indicator
// values built here from the sample's daily bars.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "LumoCore.h"
#include "LumoProcess.h"

namespace {

using lumo_test::kSamples;
using lumo_test::RunLumo;
using lumo_test::TempFolder;

struct DayBar {
  int date;  // yyyymmdd
  int time;  // hhmmss
  double open, high, low, close, volume, amount;
};

// The sample's bars as the library sees them: prices in single precision.
std::vector<DayBar> ReadSampleBars() {
  std::ifstream in(kSamples + "/bars.csv");
  std::string line;
  std::getline(in, line);  // header
  std::vector<DayBar> bars;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    DayBar b{};
    float o, h, l, c;
    if (std::sscanf(line.c_str(), "%d,%d,%f,%f,%f,%f,%lf,%lf", &b.date, &b.time, &o, &h, &l, &c, &b.volume,
                    &b.amount) != 8)
      continue;
    b.open = o, b.high = h, b.low = l, b.close = c;
    bars.push_back(b);
  }
  return bars;
}

// Days since 1970-01-01 of a yyyymmdd date.
long DayNumber(int yyyymmdd) {
  long y = yyyymmdd / 10000, m = yyyymmdd / 100 % 100, d = yyyymmdd % 100;
  y -= m <= 2;
  const long era = y / 400, yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

// Sunday-to-Saturday weeks: the Sunday's day number.
long WeekOf(int yyyymmdd) {
  const long n = DayNumber(yyyymmdd);
  const long weekday = (n + 4) % 7;  // 1970-01-01 was a Thursday
  return n - weekday;
}

std::vector<DayBar> WeeklyBars(const std::vector<DayBar>& days) {
  std::vector<DayBar> weeks;
  long current = -1;
  for (const DayBar& d : days) {
    if (WeekOf(d.date) != current) {
      current = WeekOf(d.date);
      weeks.push_back(d);
      continue;
    }
    DayBar& w = weeks.back();
    w.date = d.date;
    w.time = d.time;
    w.high = std::max(w.high, d.high);
    w.low = std::min(w.low, d.low);
    w.close = d.close;
    w.volume += d.volume;
    w.amount += d.amount;
  }
  return weeks;
}

std::vector<double> Ema(const std::vector<double>& x, int n) {
  std::vector<double> y(x.size());
  for (size_t i = 0; i < x.size(); ++i) y[i] = i == 0 ? x[0] : (2 * x[i] + (n - 1) * y[i - 1]) / (n + 1);
  return y;
}

// Rows of lumo's CSV output: date -> cells after date and time.
std::map<int, std::vector<std::string>> Rows(const std::string& csv) {
  std::map<int, std::vector<std::string>> rows;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, ',')) cells.push_back(cell);
    if (line.back() == ',') cells.push_back("");
    if (cells.size() < 2) continue;
    const int date = std::stoi(cells[0].substr(0, 4) + cells[0].substr(5, 2) + cells[0].substr(8, 2));
    rows[date] = std::vector<std::string>(cells.begin() + 2, cells.end());
  }
  return rows;
}

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// A store with MACD and MA, saved through the exported store functions.
std::string MakeStore(const TempFolder& dir) {
  const std::string path = dir / "KivPrm.dat";
  { std::ofstream create(path, std::ios::binary); }
  char err[1024] = "";
  const std::u16string wide = Wide(path);
  sqlite3* db = FORMULA_DB_OpenDatabaseByFullpath(err, wide.c_str());
  EXPECT_NE(db, nullptr) << err;
  if (db == nullptr) return path;
  const char* tables[] = {
      "CREATE TABLE [formula] ([fid] INTEGER PRIMARY KEY, [type] INTEGER, [name] TEXT, [subtype] INTEGER, "
      "[des] TEXT, [drawtype] INTEGER, [para] TEXT, [src] TEXT, [ypos] TEXT, [ypos2] TEXT, [pwd] TEXT, "
      "[paratip] TEXT, [help] TEXT, [flag] TEXT, UNIQUE([type], [name]));",
      "CREATE TABLE dec (fid INTEGER, type INTEGER, name TEXT, line_name TEXT, line_type INTEGER, "
      "line_color_type INTEGER, line_color INTEGER, line_width INTEGER, line_dist_type INTEGER, line_dist REAL, "
      "s_prop1 TEXT, s_prop2 TEXT, s_prop3 TEXT, i_prop1 INTEGER, i_prop2 INTEGER, i_prop3 INTEGER, "
      "f_prop1 REAL, f_prop2 REAL, f_prop3 REAL);"};
  for (const char* sql : tables) EXPECT_EQ(FORMULA_DB_ExecQuery(sql, db, err, sizeof err), 0) << err;
  EXPECT_TRUE(FORMULA_DB_ModifyVersion(13, db));
  FORMULA_SetVersion(13);
  struct Source {
    const char* name;
    std::string src;
  };
  for (Source s : {Source{"MACD", "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;"},
                   Source{"MA", "MA1:MA(CLOSE,5);MA2:MA(CLOSE,10);"}}) {
    std::string empty;
    FORMULA f;
    std::memset(&f, 0, sizeof f);
    f.fid = -1;
    std::strncpy(f.name, s.name, sizeof f.name - 1);
    f.src = s.src.data();
    f.pwd = empty.data();
    EXPECT_TRUE(SaveFormulaToDBWithOpenHandle(&f, err, db)) << err;
  }
  FORMULA_DB_CloseDatabase(db);
  return path;
}

double Cell(const std::vector<std::string>& row, size_t i) {
  return i < row.size() && !row[i].empty() ? std::stod(row[i]) : NAN;
}

TEST(LumoDataDir, WeeklyReferenceAndOtherSecurityReferenceEndToEnd) {
  TempFolder dir("datadir_refs");
  const std::string store = MakeStore(dir);
  {
    std::ofstream f(dir / "formula.txt");
    f << "W:\"MACD.DIF#WEEK\";\nM:STKINDI('sh600000','MA.MA1');\n";
  }
  const auto r = RunLumo("run --data-dir '" + kSamples + "/data' --db '" + store + "' --formula-file '" +
                         (dir / "formula.txt") + "' --decimals 6");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = Rows(r.out);

  const std::vector<DayBar> days = ReadSampleBars();
  ASSERT_EQ(rows.size(), days.size());
  const std::vector<DayBar> weeks = WeeklyBars(days);
  std::vector<double> closes;
  for (const DayBar& w : weeks) closes.push_back(w.close);
  const std::vector<double> e12 = Ema(closes, 12), e26 = Ema(closes, 26);
  std::map<long, double> difOfWeek;
  for (size_t i = 0; i < weeks.size(); ++i) difOfWeek[WeekOf(weeks[i].date)] = e12[i] - e26[i];

  int checked = 0;
  for (size_t i = 0; i < days.size(); i += 97) {
    SCOPED_TRACE(days[i].date);
    const auto& row = rows.at(days[i].date);
    EXPECT_NEAR(Cell(row, 0), difOfWeek.at(WeekOf(days[i].date)), 2e-6);
    if (i >= 4) {
      double sum = 0;
      for (size_t k = i - 4; k <= i; ++k) sum += days[k].close;
      EXPECT_NEAR(Cell(row, 1), sum / 5, 2e-6);
    } else {
      EXPECT_TRUE(std::isnan(Cell(row, 1)));  // MA(C,5) has no value on the first four bars
    }
    ++checked;
  }
  EXPECT_GE(checked, 12);
  // Every day of one week carries the same weekly value, also days before the weekly bar's stamp.
  const auto& mon = rows.at(20191223), &fri = rows.at(20191227);
  EXPECT_EQ(mon[0], fri[0]);
  EXPECT_NE(rows.at(20191220)[0], fri[0]);
}

TEST(LumoDataDir, PeriodRegroupsTheGivenDailyBarsIntoWeeks) {
  const auto r = RunLumo("run --bars '" + kSamples + "/bars.csv' --period week --decimals 4 --formula "
                         "'XO:OPEN;XH:HIGH;XL:LOW;XC:CLOSE;XV:VOL;XA:AMOUNT;'");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = Rows(r.out);
  const std::vector<DayBar> weeks = WeeklyBars(ReadSampleBars());
  ASSERT_EQ(rows.size(), weeks.size());
  for (const DayBar& w : weeks) {
    SCOPED_TRACE(w.date);
    ASSERT_EQ(rows.count(w.date), 1u);  // stamped with the week's last trading day
    const auto& row = rows.at(w.date);
    EXPECT_NEAR(Cell(row, 0), w.open, 1e-4);
    EXPECT_NEAR(Cell(row, 1), w.high, 1e-4);
    EXPECT_NEAR(Cell(row, 2), w.low, 1e-4);
    EXPECT_NEAR(Cell(row, 3), w.close, 1e-4);
    EXPECT_NEAR(Cell(row, 4), w.volume, 1e-4);
    EXPECT_NEAR(Cell(row, 5), w.amount, 1e-3);
  }
}

// One-minute bars of two sessions (09:31-11:30, 13:01-15:00) on two days; bar k of a day has
// close 100 + k, high close + 0.5, low close - 0.5, volume 10 + k.
std::string WriteMinuteBars(const TempFolder& dir, const std::string& name) {
  std::ofstream f(dir / name);
  f << "date,time,open,high,low,close,volume,amount\n";
  for (int date : {20240304, 20240305}) {
    int k = 0;
    for (int session = 0; session < 2; ++session) {
      const int startMinute = session == 0 ? 9 * 60 + 31 : 13 * 60 + 1;
      for (int m = 0; m < 120; ++m, ++k) {
        const int t = startMinute + m;
        char line[160];
        std::snprintf(line, sizeof line, "%d,%02d%02d00,%d,%.1f,%.1f,%d,%d,%d\n", date, t / 60, t % 60, 100 + k,
                      100 + k + 0.5, 100 + k - 0.5, 100 + k, 10 + k, 1000);
        f << line;
      }
    }
  }
  return dir / name;
}

TEST(LumoDataDir, MinuteBarsGroupByCountWithinEachDay) {
  TempFolder dir("datadir_minutes");
  const std::string file = WriteMinuteBars(dir, "sh600001.min1.csv");
  struct Case {
    const char* period;
    int per;  // minute bars per group
    std::vector<int> firstTimes;  // hhmmss of the first groups of a day
  };
  const Case cases[] = {{"min5", 5, {93500, 94000, 94500}},
                        {"min15", 15, {94500, 100000, 101500}},
                        {"min60", 60, {103000, 113000, 140000, 150000}},
                        {"min120", 120, {113000, 150000}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    // Through --period on the given bars, and through the folder for a security without a file
    // of that period.
    for (const std::string& source : {"--bars '" + file + "'", "--data-dir '" + dir.path() + "' --code 600001"}) {
      const auto r = RunLumo("run " + source + " --period " + c.period +
                             " --decimals 1 --formula 'XT:TIME;XO:OPEN;XH:HIGH;XL:LOW;XC:CLOSE;XV:VOL;'");
      ASSERT_EQ(r.status, 0) << r.err;
      std::istringstream out(r.out);
      std::string line;
      std::getline(out, line);
      std::vector<std::vector<double>> groups;
      while (std::getline(out, line)) {
        std::vector<double> cells;
        std::stringstream ss(line.substr(20));  // after "yyyy-mm-dd,hh:mm:ss,"
        std::string cell;
        while (std::getline(ss, cell, ',')) cells.push_back(std::stod(cell));
        groups.push_back(cells);
      }
      const int perDay = 240 / c.per;
      ASSERT_EQ(groups.size(), static_cast<size_t>(2 * perDay));
      for (size_t g = 0; g < groups.size(); ++g) {
        const int first = static_cast<int>(g % perDay) * c.per, last = first + c.per - 1;
        if (g % perDay < c.firstTimes.size()) {
          EXPECT_EQ(groups[g][0], c.firstTimes[g % perDay]) << g;
        }
        EXPECT_EQ(groups[g][1], 100 + first) << g;
        EXPECT_EQ(groups[g][2], 100 + last + 0.5) << g;
        EXPECT_EQ(groups[g][3], 100 + first - 0.5) << g;
        EXPECT_EQ(groups[g][4], 100 + last) << g;
        // Volume: the sum of 10 + k over the group.
        EXPECT_EQ(groups[g][5], c.per * 10.0 + (first + last) * c.per / 2.0) << g;
      }
    }
  }
}

TEST(LumoDataDir, FolderAnswersOnlyWhatItHoldsAndRefusesUnsafeCodes) {
  TempFolder dir("datadir_refusals");
  WriteMinuteBars(dir, "sh600001.min1.csv");
  // No daily file for 600001 and days are not built from minutes on request of another period.
  const auto none = RunLumo("run --data-dir '" + dir.path() + "' --code 600002 --formula 'X:C;'");
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("sh600002.day.csv"), std::string::npos) << none.err;
  const auto unsafe = RunLumo("run --data-dir '" + dir.path() + "' --code '../x' --formula 'X:C;'");
  EXPECT_EQ(unsafe.status, 2);
  // A reference to a security the folder does not hold leaves its line empty.
  const auto missing = RunLumo("run --data-dir '" + dir.path() + "' --code 600001 --period min5 --formula "
                               "\"X:C;Y:STKINDI('sh600009','CLOSE');\" --last 1");
  ASSERT_EQ(missing.status, 0) << missing.err;
  EXPECT_NE(missing.out.find(",339.000,\n"), std::string::npos) << missing.out;  // X set, Y empty
  // A bare code is looked for in market 0, then 1.
  const auto bare = RunLumo("run --data-dir '" + dir.path() + "' --code 600001 --period min5 --formula "
                            "\"X:C;Y:STKINDI('600001','CLOSE');\" --last 1");
  ASSERT_EQ(bare.status, 0) << bare.err;
  EXPECT_NE(bare.out.find(",339.000,339.000\n"), std::string::npos) << bare.out;
}

}  // namespace

namespace {

TEST(LumoDataDir, LongerPeriodsAreBuiltThroughDaysFromMinuteBarsAlone) {
  TempFolder dir("datadir_minutes_only");
  WriteMinuteBars(dir, "sh600001.min1.csv");
  // 2024-03-04 and 2024-03-05 lie in one Sunday-to-Saturday week and one month: one bar each,
  // opening at the first minute's 100 and closing at the last minute's 339; the volume is
  // 10 + k summed over k = 0..239 on each of the two days: 2 * (2400 + 28680).
  // Through the folder, and through --period on the given file.
  const std::vector<std::string> oneDay = {"100.0", "339.5", "99.5", "339.0", "31080.0"};
  const std::vector<std::string> bothDays = {"100.0", "339.5", "99.5", "339.0", "62160.0"};
  for (const std::string& source : {"--data-dir '" + dir.path() + "' --code 600001",
                                    "--bars '" + (dir / "sh600001.min1.csv") + "'"}) {
    for (const char* period : {"day", "week", "month", "season", "halfyear", "year"}) {
      SCOPED_TRACE(source + " " + period);
      const auto r = RunLumo("run " + source + " --period " + period +
                             " --decimals 1 --formula 'XO:OPEN;XH:HIGH;XL:LOW;XC:CLOSE;XV:VOL;'");
      ASSERT_EQ(r.status, 0) << r.err;
      const auto rows = Rows(r.out);
      if (std::string(period) == "day") {
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows.at(20240304), oneDay);
        EXPECT_EQ(rows.at(20240305), oneDay);
      } else {
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows.at(20240305), bothDays);  // stamped with the last minute's date
      }
    }
  }
  // A weekly reference from a 5-minute engine of the same security.
  const auto ref = RunLumo("run --data-dir '" + dir.path() + "' --code 600001 --period min5 --formula "
                           "\"X:C;W:STKINDI('','CLOSE#WEEK');\" --decimals 1");
  ASSERT_EQ(ref.status, 0) << ref.err;
  std::istringstream out(ref.out);
  std::string line;
  std::getline(out, line);
  int bars = 0;
  while (std::getline(out, line)) {
    ++bars;
    EXPECT_EQ(line.substr(line.size() - 6), ",339.0") << line;
  }
  EXPECT_EQ(bars, 2 * 48);
}

}  // namespace
