// COST(50), WINNER(C), SAR(10,2,20) and ZIG(3,5) from the lumo command on the bundled sample with
// its capital file, against values worked out here from the sample's own numbers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LumoProcess.h"

namespace {

using lumo_test::kSamples;
using lumo_test::SplitCells;

// The rows of CSV text after its header, one vector of cells a row.
std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  const std::vector<std::string> lines = lumo_test::Lines(text);
  std::vector<std::vector<std::string>> rows;
  for (size_t i = 1; i < lines.size(); ++i) rows.push_back(SplitCells(lines[i]));
  return rows;
}

std::vector<std::vector<std::string>> ReadCsv(const std::string& path) { return CsvRows(lumo_test::Slurp(path)); }

struct Sample {
  std::vector<int> date;
  std::vector<double> open, high, low, close, volume, amount, shares;
  int size() const { return static_cast<int>(close.size()); }
};

double Float(const std::string& s) { return static_cast<double>(std::strtof(s.c_str(), nullptr)); }

Sample LoadSample() {
  Sample s;
  for (const auto& r : ReadCsv(kSamples + "/bars.csv")) {
    s.date.push_back(std::atoi(r[0].c_str()));
    s.open.push_back(Float(r[2]));
    s.high.push_back(Float(r[3]));
    s.low.push_back(Float(r[4]));
    s.close.push_back(Float(r[5]));
    s.volume.push_back(std::strtod(r[6].c_str(), nullptr));
    s.amount.push_back(std::strtod(r[7].c_str(), nullptr));
  }
  const auto capital = ReadCsv(kSamples + "/capital.csv");
  for (int d : s.date) {  // the latest record dated on or before the bar
    double shares = 0;
    for (const auto& c : capital) {
      if (std::atoi(c[0].c_str()) <= d) shares = std::strtod(c[2].c_str(), nullptr);
    }
    s.shares.push_back(shares);
  }
  return s;
}

// Runs lumo on the sample; one vector of cells per bar.
std::vector<std::vector<std::string>> RunSample(const std::string& formula) {
  const lumo_test::LumoResult r = lumo_test::RunLumoWords(
      {"run", "--bars", kSamples + "/bars.csv", "--capital", kSamples + "/capital.csv", "--code", "600000",
       "--market", "1", "--period", "day", "--decimals", "10", "--formula", formula});
  EXPECT_EQ(r.status, 0);
  return CsvRows(r.out + r.err);  // anything on standard error shows among the rows
}

int64_t Bin(double p) { return static_cast<int64_t>((p + 0.005) * 100); }

// COST(50) on the first bars: prices divided by lastClose / 20, the range of all bars, the
// distribution of the first bars, the read-out mapped onto the range and scaled back.
std::vector<double> Cost50(const Sample& s, int bars) {
  const int n = s.size();
  const float last = static_cast<float>(s.close[n - 1]);
  const float scale = last > 20.0f ? static_cast<float>(last / 20.0) : 1.0f;
  auto sc = [&](double p) { return scale == 1.0f ? p : static_cast<double>(static_cast<float>(p / scale)); };
  double maxHigh = 0, minLow = DBL_MAX;
  for (int i = 0; i < n; ++i) maxHigh = std::max(maxHigh, sc(s.high[i])), minLow = std::min(minLow, sc(s.low[i]));
  const int64_t minBin = Bin(minLow), cells = Bin(maxHigh) - minBin + 1;
  std::vector<double> d(cells, 0.0), out;
  for (int i = 0; i < bars; ++i) {
    const double t = s.volume[i] / s.shares[i];
    for (double& c : d) c *= 1 - t;
    const int64_t lo = Bin(sc(s.low[i])) - minBin, hi = Bin(sc(s.high[i])) - minBin;
    const int64_t c = Bin(sc(s.close[i])) - minBin, a = (lo + hi + 2 * c) / 4;  // all >= 0
    const double q = s.amount[i] / scale;
    if (a == lo || a == hi) {
      d[a] += q;
    } else {
      for (int64_t k = lo; k < a; ++k) d[k] += (k - lo) * (q / ((a - lo) * (a - lo)));
      for (int64_t k = a; k < hi; ++k) d[k] += (k - hi) * (q / ((a - lo) * (a - hi)));
    }
    double total = 0, run = 0;
    for (double v : d) total += v;
    int64_t k = 0;
    while (k < cells && (run += d[k]) < 50 * static_cast<double>(0.01f) * total) ++k;
    out.push_back((k * (maxHigh - minLow) / cells + minLow) * scale);
  }
  return out;
}

// WINNER(C) on the first bars: prices divided by |trunc(last close)| / 20, a unit seeded at the
// first open, each bar's turnover spread evenly over its cells, the share up to the close's cell.
std::vector<double> WinnerOfClose(const Sample& s, int bars) {
  const int n = s.size();
  const float scale = static_cast<float>(std::fabs(std::trunc(s.close[n - 1])) / 20.0);
  auto sc = [&](double p) { return scale > 1.0f ? static_cast<double>(static_cast<float>(p / scale)) : p; };
  auto scp = [&](double p) { return scale > 1.0f ? p / scale : p; };
  double lowest = 100000.0, highest = 0.0;
  for (int i = 0; i < n; ++i) {
    lowest = std::min({lowest, sc(s.low[i]), scp(s.close[i])});
    highest = std::max({highest, sc(s.high[i]), scp(s.close[i])});
  }
  const int64_t minBin = Bin(lowest);
  std::vector<double> d(Bin(highest) - minBin + 1, 0.0), out;
  d[Bin(sc(s.open[0])) - minBin] = 1.0;
  for (int i = 0; i < bars; ++i) {
    const double t = static_cast<float>(s.volume[i] / s.shares[i]);
    for (double& c : d) c *= 1 - t;
    const int64_t lo = Bin(sc(s.low[i])), hi = Bin(sc(s.high[i]));
    for (int64_t k = lo; k <= hi; ++k) d[k - minBin] += t / (hi - lo + 1);
    double share = 0;
    for (int64_t k = 0; k <= Bin(scp(s.close[i])) - minBin; ++k) share += d[k];
    out.push_back(share);
  }
  return out;
}

// SAR(10, 2, 20) from its start on bar 9 (rising when close 9 is above close 0) for a few bars.
std::vector<double> Sar(const Sample& s, int bars) {
  auto hh = [&](int i) { double e = s.high[i]; for (int j = std::max(0, i - 9); j <= i; ++j) e = std::max(e, s.high[j]); return e; };
  auto ll = [&](int i) { double e = s.low[i]; for (int j = std::max(0, i - 9); j <= i; ++j) e = std::min(e, s.low[j]); return e; };
  std::vector<double> out(9, DBL_MAX);
  bool up = s.close[9] > s.close[0];
  double stop = up ? ll(8) : hh(8), af = 0.02;
  for (int i = 9; i < bars; ++i) {
    if (up && stop > s.low[i]) {
      af = 0.02, stop = hh(i), up = false;
    } else if (!up && stop < s.high[i]) {
      af = 0.02, stop = ll(i), up = true;
    } else if (up) {
      if (s.high[i] > s.high[i - 1]) af += 0.02;
      stop = std::min({stop + std::min(af, 0.2) * (s.high[i - 1] - stop), s.low[i - 1], s.low[i]});
    } else {
      if (s.low[i] < s.low[i - 1]) af += 0.02;
      stop = std::max({stop + std::min(af, 0.2) * (s.low[i - 1] - stop), s.high[i - 1], s.high[i]});
    }
    out.push_back(stop);
  }
  return out;
}

// ZIG(3, 5) over the closes: turning points once the close comes back 5 percent from its
// running extreme, the two ends, straight lines between.
std::vector<double> Zig(const std::vector<double>& c) {
  const int n = static_cast<int>(c.size());
  std::vector<double> v(n, DBL_MAX);
  int state = 0, a = 0, b = 0;
  for (int i = 1; i < n; ++i) {
    if (state == 0) {
      if (c[i] < c[b]) { if (c[i] <= 0.95 * c[a]) state = -1; v[i] = c[i]; b = i; }
      else if (c[i] > c[a]) { if (c[i] >= 1.05 * c[b]) state = 1; v[i] = c[i]; a = i; }
    } else if (state == 1) {
      if (c[i] > c[a]) { v[a] = DBL_MAX; v[i] = c[i]; a = i; }
      else if (c[i] <= 0.95 * c[a]) { v[a] = c[a]; b = i; state = -1; }
    } else {
      if (c[i] < c[b]) { v[b] = DBL_MAX; v[i] = c[i]; b = i; }
      else if (c[i] >= 1.05 * c[b]) { v[b] = c[b]; a = i; state = 1; }
    }
  }
  if (v[0] == DBL_MAX) v[0] = c[0];
  if (v[n - 1] == DBL_MAX) v[n - 1] = c[n - 1];
  for (int i = 0, prev = 0; i < n; ++i) {
    if (v[i] == DBL_MAX) continue;
    for (int j = prev + 1; j < i; ++j) v[j] = (j - prev) * (v[i] - v[prev]) / (i - prev) + v[prev];
    prev = i;
  }
  return v;
}

TEST(LumoChips, CostWinnerSarAndZigOnTheSample) {
  const Sample s = LoadSample();
  ASSERT_GT(s.size(), 100);
  ASSERT_GT(s.close.back(), 21.0);  // the sample exercises both price scales
  const auto rows = RunSample("A:COST(50);B:WINNER(C);S:SAR(10,2,20);Z:ZIG(3,5);");
  ASSERT_EQ(static_cast<int>(rows.size()), s.size());
  auto cell = [&](int bar, int col) { return std::strtod(rows[bar][col].c_str(), nullptr); };
  const int few = 14;
  const std::vector<double> cost = Cost50(s, few), winner = WinnerOfClose(s, few), sar = Sar(s, few);
  const std::vector<double> zig = Zig(s.close);
  for (int i = 0; i < few; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(rows[i].size(), 6u);
    EXPECT_NEAR(cell(i, 2), cost[i], 1e-9);
    EXPECT_NEAR(cell(i, 3), winner[i], 1e-9);
    if (i < 9) {
      EXPECT_EQ(rows[i][4], "");  // before SAR's first full window
    } else {
      EXPECT_NEAR(cell(i, 4), sar[i], 1e-9);
    }
  }
  for (int i : {0, 1, 2, 10, 100, 500, s.size() - 2, s.size() - 1}) {
    EXPECT_NEAR(cell(i, 5), zig[i], 1e-9) << "bar " << i;
  }
}

}  // namespace
