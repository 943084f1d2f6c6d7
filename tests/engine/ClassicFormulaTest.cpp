// The classic indicators of samples/formulas/ (KDJ, RSI, BOLL, DMI, WR, BIAS, CCI) run on the
// bundled sample bars, checked bar by bar against plain loops over the same bars. The loops
// follow the textbook definitions with the averages as a terminal computes them: SMA starts
// from its first value and shows from bar N - 1 on, MA and STD over complete windows, HHV/LLV
// over the bars so far on the first bars, MAX ignoring a missing operand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/EngineLineRunner.h"
#include "FormulaCore.h"

namespace {

using Series = std::vector<double>;
// The null marker. Results are compared with it by ==, so it has to be the same value the engine
// writes for a missing bar.
constexpr double N0 = DBL_MAX;
const std::string kSamples = std::string(LUMO_SOURCE_DIR) + "/samples";

using enginetest::NoData;
using enginetest::NoFree;

// Binary mode keeps the bytes as stored, line ends included. A file that cannot be opened gives an
// empty string, which RunSample reports.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// samples/bars.csv: date,time,open,high,low,close,volume,amount,advance,decline.
std::vector<KLINE_ITEM> SampleBars() {
  // A missing file is not reported here: it yields no bars, and the size check in SetUp then
  // fails.
  std::ifstream in(kSamples + "/bars.csv");
  std::string line;
  std::getline(in, line);  // header
  std::vector<KLINE_ITEM> bars;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream fields(line);
    std::string cell;
    while (std::getline(fields, cell, ',')) cells.push_back(cell);
    // Skips blank and cut-off rows. Eight cells are enough because the advance and decline columns
    // are not read.
    if (cells.size() < 8) continue;
    KLINE_ITEM b;
    // Zeroes the members the CSV does not fill, so the engine never sees indeterminate values.
    std::memset(&b, 0, sizeof b);
    const long date = std::strtol(cells[0].c_str(), nullptr, 10);
    const long time = std::strtol(cells[1].c_str(), nullptr, 10);
    // Dates are packed as YYYYMMDD and times as HHMMSS: 20150107 splits into 2015, 1 and 7, and
    // 93100 into 9, 31 and 0.
    b.time.year = static_cast<uint16_t>(date / 10000);
    b.time.month = static_cast<uint8_t>(date / 100 % 100);
    b.time.day = static_cast<uint8_t>(date % 100);
    b.time.hour = static_cast<uint8_t>(time / 10000);
    b.time.minute = static_cast<uint8_t>(time / 100 % 100);
    b.time.second = static_cast<uint8_t>(time % 100);
    // Prices are parsed at float precision and the reference series are copied from these same
    // members, so both sides start from identical numbers.
    b.open = std::strtof(cells[2].c_str(), nullptr);
    b.high = std::strtof(cells[3].c_str(), nullptr);
    b.low = std::strtof(cells[4].c_str(), nullptr);
    b.close = std::strtof(cells[5].c_str(), nullptr);
    b.volume = std::strtod(cells[6].c_str(), nullptr);
    b.amount = std::strtod(cells[7].c_str(), nullptr);
    bars.push_back(b);
  }
  return bars;
}

// ---- plain definitions ----

Series Ma(const Series& x, int n) {
  // Bars before n - 1 stay null, and so does the whole result when x is shorter than n. Each
  // window is summed afresh, so no rounding error builds up along the series. x must hold no
  // nulls, because a null would be added as a huge number.
  Series out(x.size(), N0);
  for (size_t i = n - 1; i < x.size(); ++i) {
    double s = 0;
    for (size_t j = i + 1 - n; j <= i; ++j) s += x[j];
    out[i] = s / n;
  }
  return out;
}

// Divides by n - 1, so n must be at least 2. For the window 1, 2, 3 the mean is 2, the squares add
// up to 2 and the result is sqrt(2 / 2) = 1.
Series SampleStd(const Series& x, int n) {
  Series out(x.size(), N0);
  const Series m = Ma(x, n);
  for (size_t i = n - 1; i < x.size(); ++i) {
    double s = 0;
    for (size_t j = i + 1 - n; j <= i; ++j) s += (x[j] - m[i]) * (x[j] - m[i]);
    out[i] = std::sqrt(s / (n - 1));
  }
  return out;
}

// Every distance in a window is taken from the mean at that window's last bar, not from each bar's
// own mean. The window 1, 2, 3 gives (1 + 0 + 1) / 3.
Series MeanDeviation(const Series& x, int n) {
  Series out(x.size(), N0);
  const Series m = Ma(x, n);
  for (size_t i = n - 1; i < x.size(); ++i) {
    double s = 0;
    for (size_t j = i + 1 - n; j <= i; ++j) s += std::fabs(x[j] - m[i]);
    out[i] = s / n;
  }
  return out;
}

// Y = (M * X + (N - M) * Y') / N from the first non-null X (Y = X there); shown from bar N - 1.
Series Sma(const Series& x, int n, int m) {
  Series out(x.size(), N0);
  // Null here means the average has not started. A null input puts it back to that state, so the
  // next value seeds it again.
  double y = N0;
  for (size_t i = 0; i < x.size(); ++i) {
    if (x[i] == N0) {
      y = N0;
      continue;
    }
    // With n = 3 and m = 1, a previous 50 and a new 80 give (80 + 2 * 50) / 3 = 60.
    y = (y == N0) ? x[i] : (m * x[i] + (n - m) * y) / n;
    // The warm-up is counted from bar 0 of the series, not from the first non-null input. An input
    // that starts at bar n - 1 or later is therefore shown at once, with its own first value.
    if (i + 1 >= static_cast<size_t>(n)) out[i] = y;
  }
  return out;
}

// Highest / lowest of the last n bars, over the bars so far on the first ones.
Series Highest(const Series& x, int n) {
  Series out(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    // The test comes before the subtraction because size_t cannot go negative. With n = 9, bar 3
    // looks at bars 0 to 3 and bar 10 at bars 2 to 10.
    const size_t from = i + 1 >= static_cast<size_t>(n) ? i + 1 - n : 0;
    out[i] = *std::max_element(x.begin() + from, x.begin() + i + 1);
  }
  return out;
}
Series Lowest(const Series& x, int n) {
  Series out(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    const size_t from = i + 1 >= static_cast<size_t>(n) ? i + 1 - n : 0;
    out[i] = *std::min_element(x.begin() + from, x.begin() + i + 1);
  }
  return out;
}

// Shows nothing until a window is complete, unlike the engine's SUM, so callers may compare only
// from bar n - 1 on.
Series WindowSum(const Series& x, int n) {
  Series out(x.size(), N0);
  for (size_t i = n - 1; i < x.size(); ++i) {
    double s = 0;
    for (size_t j = i + 1 - n; j <= i; ++j) s += x[j];
    out[i] = s;
  }
  return out;
}

// Gives each test its own engine core over the sample bars, plus the same prices as plain series
// for the reference loops. A test builds its expected lines, runs the formula file through
// RunSample and compares the two with ExpectClose. bars_ outlives core_, which TearDown destroys
// first, so the buffer handed over at creation stays valid throughout.
class ClassicFormula : public ::testing::Test {
 protected:
  void SetUp() override {
    bars_ = SampleBars();
    // Has to come before front() and back() below, which need a non-empty vector. A fatal failure
    // here also keeps the test body from running.
    ASSERT_GT(bars_.size(), 1000u);
    for (const KLINE_ITEM& b : bars_) {
      close_.push_back(b.close);
      high_.push_back(b.high);
      low_.push_back(b.low);
    }
    core_ = FORMULA_CORE_Create_Use_KLine_Data(NoData, NoFree, "", 0, 9, 1, "600000",
                                               bars_.front().time, bars_.back().time,
                                               bars_.data(), static_cast<int>(bars_.size()));
    ASSERT_NE(core_, nullptr);
  }
  void TearDown() override { FORMULA_CORE_Destroy(core_); }

  // Runs samples/formulas/<file> and returns its output lines by name.
  std::map<std::string, Series> RunSample(const std::string& file, std::vector<std::string> names) {
    const std::string source = ReadFile(kSamples + "/formulas/" + file);
    EXPECT_FALSE(source.empty()) << file;
    char err[1024] = "";
    int barCount = 0;
    OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core_, source.c_str(), &barCount, err);
    // Failures are recorded with EXPECT because the ASSERT macros return without a value and
    // cannot be used in a function that returns a map.
    EXPECT_NE(cursor, nullptr) << file << ": " << err;
    EXPECT_EQ(barCount, static_cast<int>(bars_.size()));
    std::map<std::string, Series> lines;
    for (const std::string& name : names) {
      const double* v = cursor ? FORMULA_CORE_GetResult(core_, cursor, name.c_str()) : nullptr;
      EXPECT_NE(v, nullptr) << file << " " << name;
      // Copies the line out of the engine's memory. A missing line becomes a full-length null
      // series, so callers can still index it and the test fails on the comparison instead of
      // reading out of range.
      lines[name] = v != nullptr ? Series(v, v + barCount) : Series(bars_.size(), N0);
    }
    return lines;
  }

  // got and want agree to 1e-9 (relative above 1) on bars from..end; with warmUpNull, the
  // bars before from that want as null are null too.
  static void ExpectClose(const Series& got, const Series& want, size_t from, const char* what,
                          bool warmUpNull = true) {
    // An ASSERT here leaves only this helper, so the caller goes on to its next line. The sizes
    // must match before the loop indexes both series.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
      if (i < from) {
        if (warmUpNull && want[i] == N0) {
          EXPECT_EQ(got[i], N0) << what << " bar " << i;
        }
        continue;
      }
      // Catches a from that is set too early for the reference itself.
      ASSERT_NE(want[i], N0) << what << " bar " << i;
      // The tolerance is 1e-9 for values up to 1 in size and grows beyond that: 2000 allows 2e-6.
      // A NaN in got fails, as no comparison with it holds.
      EXPECT_NEAR(got[i], want[i], 1e-9 * std::max(1.0, std::fabs(want[i])))
          << what << " bar " << i;
    }
  }

  std::vector<KLINE_ITEM> bars_;
  Series close_, high_, low_;
  CFormulaCore* core_ = nullptr;
};

TEST_F(ClassicFormula, Kdj) {
  const size_t n = close_.size();
  const Series hh = Highest(high_, 9), ll = Lowest(low_, 9);
  Series rsv(n);
  // Position of the close within the nine-bar range: a close of 11 between 10 and 12 gives 50. The
  // range must not be zero.
  for (size_t i = 0; i < n; ++i) rsv[i] = (close_[i] - ll[i]) / (hh[i] - ll[i]) * 100;
  const Series k = Sma(rsv, 3, 1);
  const Series d = Sma(k, 3, 1);  // over K as shown: it starts on bar 2
  Series j(n, N0);
  // Starts at bar 2, where both inputs are first shown. J may leave 0 to 100, since K = 90 and D =
  // 60 give 150, so the range check below covers K alone.
  for (size_t i = 2; i < n; ++i) j[i] = 3 * k[i] - 2 * d[i];
  auto got = RunSample("KDJ.txt", {"K", "D", "J"});
  ExpectClose(got["K"], k, 2, "K");
  ExpectClose(got["D"], d, 2, "D");
  ExpectClose(got["J"], j, 2, "J");
  EXPECT_EQ(got["K"][1], N0);
  // K is a stochastic percentage.
  for (size_t i = 2; i < n; ++i) ASSERT_TRUE(got["K"][i] >= 0 && got["K"][i] <= 100) << i;
}

TEST_F(ClassicFormula, Rsi) {
  const size_t n = close_.size();
  // Bar 0 has no previous close: MAX(null, 0) is 0, ABS(null) is null.
  Series up(n), move(n, N0);
  // The zero seeds the average of the rises at bar 0, while the null in move delays the other
  // average to bar 1. This offset affects the early RSI values, so the two series must not be
  // started alike. Closes 10, 12, 11 give up = 0, 2, 0 and move = null, 2, 1.
  up[0] = 0;
  for (size_t i = 1; i < n; ++i) {
    up[i] = std::max(close_[i] - close_[i - 1], 0.0);
    move[i] = std::fabs(close_[i] - close_[i - 1]);
  }
  auto got = RunSample("RSI.txt", {"RSI1", "RSI2", "RSI3"});
  const int periods[] = {6, 12, 24};
  const char* names[] = {"RSI1", "RSI2", "RSI3"};
  for (int p = 0; p < 3; ++p) {
    const Series su = Sma(up, periods[p], 1), sd = Sma(move, periods[p], 1);
    Series rsi(n, N0);
    for (size_t i = periods[p] - 1; i < n; ++i) rsi[i] = su[i] / sd[i] * 100;
    ExpectClose(got[names[p]], rsi, periods[p] - 1, names[p]);
  }
}

TEST_F(ClassicFormula, Boll) {
  const size_t n = close_.size();
  const Series mid = Ma(close_, 20), sd = SampleStd(close_, 20);
  Series ub(n, N0), lb(n, N0);
  // Starting earlier would do arithmetic on the DBL_MAX marker, and the result would no longer be
  // recognised as null.
  for (size_t i = 19; i < n; ++i) {
    ub[i] = mid[i] + 2 * sd[i];
    lb[i] = mid[i] - 2 * sd[i];
  }
  auto got = RunSample("BOLL.txt", {"BOLL", "UB", "LB"});
  ExpectClose(got["BOLL"], mid, 19, "BOLL");
  ExpectClose(got["UB"], ub, 19, "UB");
  ExpectClose(got["LB"], lb, 19, "LB");
  EXPECT_EQ(got["UB"][18], N0);
}

TEST_F(ClassicFormula, Dmi) {
  const size_t n = close_.size();
  Series tr(n), plus(n), minus(n);
  // Bar 0 has no previous bar, so its true range is just high minus low and neither direction has
  // moved.
  tr[0] = high_[0] - low_[0];
  plus[0] = minus[0] = 0;
  for (size_t i = 1; i < n; ++i) {
    // Taking the previous close into account covers gaps: high 12, low 11 and a previous close of
    // 10 give max(1, 2, 1) = 2.
    tr[i] = std::max({high_[i] - low_[i], std::fabs(high_[i] - close_[i - 1]),
                      std::fabs(close_[i - 1] - low_[i])});
    const double hd = high_[i] - high_[i - 1], ld = low_[i - 1] - low_[i];
    // Only the larger move counts, and only if positive. Moves of 2 up and 1 down give plus 2 and
    // minus 0, and equal moves give 0 for both.
    plus[i] = (hd > 0 && hd > ld) ? hd : 0;
    minus[i] = (ld > 0 && ld > hd) ? ld : 0;
  }
  const Series mtr = WindowSum(tr, 14), dmp = WindowSum(plus, 14), dmm = WindowSum(minus, 14);
  Series pdi(n, N0), mdi(n, N0), dx(n, N0);
  for (size_t i = 13; i < n; ++i) {
    pdi[i] = dmp[i] * 100 / mtr[i];
    mdi[i] = dmm[i] * 100 / mtr[i];
    dx[i] = std::fabs(mdi[i] - pdi[i]) / (mdi[i] + pdi[i]) * 100;
  }
  Series adx(n, N0), adxr(n, N0);
  // dx starts at bar 13, so bar 18 is the first with six values to average.
  for (size_t i = 18; i < n; ++i) {
    double s = 0;
    for (size_t j = i - 5; j <= i; ++j) s += dx[j];
    adx[i] = s / 6;
  }
  // Needs adx six bars back, so the first value falls on bar 18 + 6 = 24.
  for (size_t i = 24; i < n; ++i) adxr[i] = (adx[i] + adx[i - 6]) / 2;
  auto got = RunSample("DMI.txt", {"PDI", "MDI", "ADX", "ADXR"});
  // The engine's SUM shows running totals on the first 13 bars; from bar 13 on every window is
  // complete and the lines are the textbook ones.
  ExpectClose(got["PDI"], pdi, 13, "PDI", false);
  ExpectClose(got["MDI"], mdi, 13, "MDI", false);
  ExpectClose(got["ADX"], adx, 18, "ADX", false);
  ExpectClose(got["ADXR"], adxr, 24, "ADXR", false);
}

TEST_F(ClassicFormula, Wr) {
  const size_t n = close_.size();
  auto got = RunSample("WR.txt", {"WR1", "WR2"});
  const int periods[] = {10, 6};
  const char* names[] = {"WR1", "WR2"};
  for (int p = 0; p < 2; ++p) {
    const Series hh = Highest(high_, periods[p]), ll = Lowest(low_, periods[p]);
    Series wr(n);
    for (size_t i = 0; i < n; ++i) wr[i] = 100 * (hh[i] - close_[i]) / (hh[i] - ll[i]);
    // Compared from bar 0, because Highest and Lowest already work over the bars so far and leave
    // no warm-up.
    ExpectClose(got[names[p]], wr, 0, names[p]);
  }
}

TEST_F(ClassicFormula, Bias) {
  const size_t n = close_.size();
  auto got = RunSample("BIAS.txt", {"BIAS1", "BIAS2", "BIAS3"});
  const int periods[] = {6, 12, 24};
  const char* names[] = {"BIAS1", "BIAS2", "BIAS3"};
  for (int p = 0; p < 3; ++p) {
    const Series m = Ma(close_, periods[p]);
    Series bias(n, N0);
    // Distance of the close from its average in percent: 10.5 against 10 gives 5.
    for (size_t i = periods[p] - 1; i < n; ++i) bias[i] = (close_[i] - m[i]) / m[i] * 100;
    ExpectClose(got[names[p]], bias, periods[p] - 1, names[p]);
  }
}

TEST_F(ClassicFormula, Cci) {
  const size_t n = close_.size();
  Series typ(n);
  for (size_t i = 0; i < n; ++i) typ[i] = (high_[i] + low_[i] + close_[i]) / 3;
  const Series m = Ma(typ, 14), md = MeanDeviation(typ, 14);
  Series cci(n, N0);
  // With typ 11, average 10 and mean deviation 0.5 this is 1 / 0.0075, about 133.3.
  for (size_t i = 13; i < n; ++i) cci[i] = (typ[i] - m[i]) / (0.015 * md[i]);
  auto got = RunSample("CCI.txt", {"CCI"});
  ExpectClose(got["CCI"], cci, 13, "CCI");
}

}  // namespace
