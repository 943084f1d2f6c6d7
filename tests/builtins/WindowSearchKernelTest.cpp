// Window search kernels: HOD, LOD, FINDHIGH, FINDLOW and the BARS forms, on hand-worked windows
// and against the sort-every-window oracle on random series.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/builtins/WindowSearchOracle.h"
#include "builtins/Handlers.h"
#include "builtins/WindowSearchKernels.h"
#include "tests/support/SeriesCheck.h"
#include "tests/support/PayloadCall.h"

namespace {

namespace k = lumo::kernels;
using namespace lumo::testsupport;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

Series Fill(size_t n, double v) { return Series(n, v); }

bool SameBits(const Series& a, const Series& b, std::string& where) {
  if (a.size() != b.size()) {
    where = "sizes differ";
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0) {
      where = "bar " + std::to_string(i) + ": " + std::to_string(a[i]) + " vs " + std::to_string(b[i]);
      return false;
    }
  }
  return true;
}

#define EXPECT_SAME_BITS(a, b, label)                 \
  do {                                                \
    std::string where_;                               \
    EXPECT_TRUE(SameBits((a), (b), where_)) << label << ": " << where_; \
  } while (0)

Series Rank(void (*kernel)(const double*, const double*, int, double*), const Series& x,
            const Series& n) {
  Series out(x.size(), N0);
  kernel(x.data(), n.data(), static_cast<int>(x.size()), out.data());
  return out;
}

using FindFn = void (*)(const double*, const double*, const double*, const double*, int, double*);
Series Find(FindFn kernel, const Series& x, const Series& n, double m, double t) {
  Series out(x.size(), N0);
  const Series ms = Fill(x.size(), m), ts = Fill(x.size(), t);
  kernel(x.data(), n.data(), ms.data(), ts.data(), static_cast<int>(x.size()), out.data());
  return out;
}

// Bars 0-7; bar 6 is null.
const Series kX = {3, 7, 5, 7, 2, 9, N0, 4};

TEST(WindowSearchKernel, RanksOfHandWorkedWindows) {
  struct Case {
    const char* name;
    void (*kernel)(const double*, const double*, int, double*);
    Series n;
    Series want;
  };
  const size_t bars = kX.size();
  const Case cases[] = {
      // Ties rank together below a higher value; the null of bar 6 counts above 4 on bar 7.
      {"HOD 5", k::RankFromTop, Fill(bars, 5), {1, 1, 2, 2, 5, 1, N0, 4}},
      // The whole history of non-null values: 9 on bar 5 is a new high.
      {"HOD 0", k::RankFromTop, Fill(bars, 0), {1, 1, 2, 2, 5, 1, N0, 5}},
      {"HOD 1", k::RankFromTop, Fill(bars, 1), {1, 1, 1, 1, 1, 1, N0, 1}},
      // N is read on bar 0 only.
      {"HOD reads N on bar 0", k::RankFromTop, {5, 0, 0, 0, -1, 1, 1, 1}, {1, 1, 2, 2, 5, 1, N0, 4}},
      {"HOD negative", k::RankFromTop, Fill(bars, -1), Fill(bars, N0)},
      {"HOD null N", k::RankFromTop, Fill(bars, N0), Fill(bars, N0)},
      {"HOD beyond int32", k::RankFromTop, Fill(bars, 3e9), Fill(bars, N0)},
      {"HOD longer than the bars", k::RankFromTop, Fill(bars, 1e9), {1, 1, 2, 2, 5, 1, N0, 6}},
      // Strictly lower or null earlier values; ties do not count.
      {"LOD 5", k::RankFromBottom, Fill(bars, 5), {1, 2, 2, 3, 1, 5, N0, 3}},
      {"LOD 1", k::RankFromBottom, Fill(bars, 1), {1, 1, 1, 1, 1, 1, N0, 1}},
      {"LOD 0", k::RankFromBottom, Fill(bars, 0), {1, 1, 1, 1, 1, 1, N0, 1}},
      {"LOD negative", k::RankFromBottom, Fill(bars, -7), {1, 1, 1, 1, 1, 1, N0, 1}},
      // Read on every bar: 2 on bar 3 looks at bar 2 only; a null N leaves its bar null.
      {"LOD per bar", k::RankFromBottom, {5, 5, 5, 2, N0, 9, 5, 100}, {1, 2, 2, 2, N0, 6, N0, 4}},
      {"LOD whole history", k::RankFromBottom, Fill(bars, 2147483647.0), {1, 2, 2, 3, 1, 6, N0, 4}},
  };
  for (const Case& c : cases) EXPECT_SAME_BITS(Rank(c.kernel, kX, c.n), c.want, c.name);
}

TEST(WindowSearchKernel, SelectionsOfHandWorkedWindows) {
  struct Case {
    const char* name;
    FindFn kernel;
    Series n;
    double m, t;
    Series want;
  };
  const size_t bars = kX.size();
  const Series zero = Fill(bars, 0), one = Fill(bars, 1), two = Fill(bars, 2);
  const Case cases[] = {
      // The highest of five bars, the current one included, skipping the null.
      {"FINDHIGH 0,5,1", k::FindHigh, zero, 5, 1, {3, 7, 7, 7, 7, 9, N0, 9}},
      // Three bars ending two back: bars 0 and 1 have no such window.
      {"FINDHIGH 2,3,1", k::FindHigh, two, 3, 1, {N0, N0, 3, 7, 7, 7, N0, 9}},
      // Third highest; a window of fewer than three values gives its lowest.
      {"FINDHIGH 0,5,3", k::FindHigh, zero, 5, 3, {3, 3, 3, 5, 5, 7, N0, 4}},
      // Second lowest; a single value is its own highest.
      {"FINDLOW 0,5,2", k::FindLow, zero, 5, 2, {3, 7, 5, 5, 3, 5, N0, 4}},
      {"FINDHIGH T > M", k::FindHigh, zero, 3, 4, Fill(bars, N0)},
      {"FINDHIGH T < 1", k::FindHigh, zero, 3, 0, Fill(bars, N0)},
      {"FINDLOW null M", k::FindLow, zero, N0, 1, Fill(bars, N0)},
      // The nearer of the two sevens is the highest.
      {"FINDHIGHBARS 0,5,1", k::FindHighBars, zero, 5, 1, {0, 0, 1, 0, 1, 0, N0, 2}},
      {"FINDLOWBARS 0,10,1", k::FindLowBars, zero, 10, 1, {0, 1, 2, 3, 0, 1, N0, 3}},
      // Second lowest of three bars ending one back; on bar 4 the nearer seven ranks lower.
      {"FINDLOWBARS 1,3,2", k::FindLowBars, one, 3, 2, {N0, 1, 1, 1, 1, 3, N0, 2}},
      // Offsets per bar: a negative one, one beyond the bar and a null leave the bar null.
      {"FINDHIGH per-bar N", k::FindHigh, {0, 1, -1, 3, 5, 0, 0, N0}, 2, 1, {3, 3, N0, 3, N0, 9, N0, N0}},
      {"FINDHIGHBARS per-bar N", k::FindHighBars, {0, 1, -1, 3, 4, 0, 0, 1}, 2, 1, {0, 1, N0, 3, 4, 0, N0, 2}},
  };
  for (const Case& c : cases) EXPECT_SAME_BITS(Find(c.kernel, kX, c.n, c.m, c.t), c.want, c.name);
}

TEST(WindowSearchKernel, HugeOffsetsAndLengthsNeverWrapIntoTheSeries) {
  const size_t bars = kX.size();
  const Series allNull = Fill(bars, N0);
  // Offsets beyond the 32-bit range truncate to the sentinel; the largest int32 is beyond
  // every bar; neither may wrap around into a valid index.
  for (double d : {3e9, -3e9, 2147483647.0, -2147483648.0, 1e300, kNaN}) {
    EXPECT_SAME_BITS(Find(k::FindHigh, kX, Fill(bars, d), 5, 1), allNull, "N " << d);
    EXPECT_SAME_BITS(Find(k::FindLowBars, kX, Fill(bars, d), 5, 1), allNull, "N " << d);
  }
  // A window as long as int32 allows reaches back to bar 0.
  const Series want = {3, 3, 3, 3, 2, 2, N0, 2};
  EXPECT_SAME_BITS(Find(k::FindLow, kX, Fill(bars, 0), 2147483647.0, 1), want, "M int32 max");
  EXPECT_SAME_BITS(Find(k::FindLow, kX, Fill(bars, 0), 2147483647.0, 2147483647.0), Find(k::FindHigh, kX, Fill(bars, 0), 9, 1),
                   "T = M = int32 max gives the highest");
}

TEST(WindowSearchKernel, NaNHasOnePlaceInEveryWindow) {
  // Bar 2 is NaN: it ranks above every number, the null value included.
  const Series x = {1, N0, kNaN, 4, 2, kNaN};
  const Series five = Fill(x.size(), 5), zero = Fill(x.size(), 0);
  EXPECT_SAME_BITS(Rank(k::RankFromTop, x, five), (Series{1, N0, 1, 3, 4, 2}), "HOD 5");
  EXPECT_SAME_BITS(Rank(k::RankFromTop, x, zero), (Series{1, N0, 1, 2, 3, 2}), "HOD 0");
  // Nothing is lower than NaN, and NaN is never lower: only the null counts.
  EXPECT_SAME_BITS(Rank(k::RankFromBottom, x, five), (Series{1, N0, 2, 3, 3, 2}), "LOD 5");
  const Series hi = Find(k::FindHigh, x, zero, 3, 1);
  EXPECT_TRUE(std::isnan(hi[2]) && std::isnan(hi[3]) && std::isnan(hi[4]));
  EXPECT_EQ(hi[0], 1);
  EXPECT_SAME_BITS(Find(k::FindLow, x, zero, 3, 1), (Series{1, N0, 1, 4, 2, 2}), "FINDLOW");
  EXPECT_SAME_BITS(Find(k::FindHighBars, x, zero, 3, 1), (Series{0, N0, 0, 1, 2, 0}), "FINDHIGHBARS");
  EXPECT_SAME_BITS(Find(k::FindHighBars, x, zero, 3, 2), (Series{0, N0, 2, 0, 1, 2}), "FINDHIGHBARS 2nd");
}

TEST(WindowSearchKernel, SignedZerosTieInRanksAndAreOrderedInSelections) {
  const Series x = {0.0, -0.0, 0.0, -0.0};
  EXPECT_SAME_BITS(Rank(k::RankFromTop, x, Fill(4, 3)), (Series{1, 2, 3, 3}), "HOD");
  EXPECT_SAME_BITS(Rank(k::RankFromBottom, x, Fill(4, 3)), (Series{1, 1, 1, 1}), "LOD");
  const Series hi = Find(k::FindHigh, x, Fill(4, 0), 2, 1);
  const Series lo = Find(k::FindLow, x, Fill(4, 0), 2, 1);
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_FALSE(std::signbit(hi[i])) << i;
    EXPECT_TRUE(std::signbit(lo[i])) << i;
  }
}

TEST(WindowSearchKernel, NoBarsNoWork) {
  double out = 42;
  const double one = 1;
  k::RankFromTop(&one, &one, 0, &out);
  k::RankFromBottom(&one, &one, 0, &out);
  k::FindHigh(&one, &one, &one, &one, 0, &out);
  k::FindLowBars(&one, &one, &one, &one, -3, &out);
  EXPECT_EQ(out, 42);
}

// Random series with nulls, NaN, signed zeros and many ties; window lengths per bar.
struct RandomSeries {
  explicit RandomSeries(uint32_t seed) : rng(seed) {}
  Series Values(size_t n) {
    Series x(n);
    std::uniform_int_distribution<int> kind(0, 99), small(0, 9);
    std::uniform_real_distribution<double> real(-50, 50);
    for (double& v : x) {
      const int c = kind(rng);
      v = c < 8 ? N0 : c < 12 ? kNaN : c < 15 ? -0.0 : c < 18 ? 0.0 : c < 70 ? small(rng) : real(rng);
    }
    return x;
  }
  Series Lengths(size_t n, int hi) {
    Series w(n);
    std::uniform_int_distribution<int> kind(0, 99), len(-2, hi);
    for (double& v : w) {
      const int c = kind(rng);
      v = c < 4 ? N0 : c < 6 ? 3e9 : c < 8 ? 2147483647.0 : c < 10 ? 0.5 * len(rng) : len(rng);
    }
    return w;
  }
  std::mt19937 rng;
};

TEST(WindowSearchKernel, RanksMatchTheOracleOnRandomSeries) {
  RandomSeries r(20150105);
  for (int round = 0; round < 40; ++round) {
    const size_t n = 1 + r.rng() % 400;
    const Series x = r.Values(n);
    const Series perBar = r.Lengths(n, round % 2 == 0 ? 12 : 120);
    EXPECT_SAME_BITS(Rank(k::RankFromBottom, x, perBar), oracle::Lod(x, perBar), "LOD round " << round);
    for (double len : {0.0, 1.0, 7.0, 48.0, 49.0, 100.0, 2147483647.0, -1.0, N0}) {
      const Series w = Fill(n, len);
      EXPECT_SAME_BITS(Rank(k::RankFromTop, x, w), oracle::Hod(x, w), "HOD " << len << " round " << round);
      EXPECT_SAME_BITS(Rank(k::RankFromBottom, x, w), oracle::Lod(x, w), "LOD " << len << " round " << round);
    }
    // HOD reads N on bar 0 only: the rest of a per-bar N changes nothing.
    EXPECT_SAME_BITS(Rank(k::RankFromTop, x, perBar), oracle::Hod(x, perBar), "HOD per bar round " << round);
  }
}

// Longer series of every kind the ranks sort and count differently: single-precision prices
// (their low mantissa bits zero) with and without nulls, NaN and infinities, prices of both
// signs, a few distinct values (with both zeros; with nulls, NaN and infinities), full-precision
// values spanning every bit, one repeated value and nothing but nulls; lengths around the word
// and block sizes of the counting structures.
TEST(WindowSearchKernel, RanksMatchTheOracleOnLongSeriesOfEveryKind) {
  std::mt19937 rng(20160104);
  const auto price = [&rng](double sign) {
    return sign * static_cast<float>(std::exp(std::uniform_real_distribution<double>(0, 7)(rng)));
  };
  struct Kind {
    const char* name;
    std::function<double()> value;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Kind kinds[] = {
      {"prices", [&] { return price(1); }},
      {"prices with gaps", [&] {
         const int c = static_cast<int>(rng() % 100);
         return c < 6 ? N0 : c < 9 ? kNaN : c < 11 ? inf : c < 13 ? -inf : price(1);
       }},
      {"prices of both signs", [&] { return rng() % 50 == 0 ? N0 : price(rng() % 2 == 0 ? 1 : -1); }},
      {"small integers", [&] {
         const int c = static_cast<int>(rng() % 100);
         return c < 5 ? -0.0 : c < 10 ? 0.0 : c < 14 ? N0 : static_cast<double>(static_cast<int>(rng() % 9) - 4);
       }},
      {"few values with gaps", [&] {
         const int c = static_cast<int>(rng() % 100);
         return c < 5 ? N0 : c < 8 ? kNaN : c < 10 ? inf : c < 12 ? -inf : c < 15 ? -0.0 : static_cast<double>(rng() % 6);
       }},
      {"full precision", [&] {
         const int c = static_cast<int>(rng() % 100);
         return c < 4 ? kNaN : c < 8 ? N0 : std::uniform_real_distribution<double>(-1e6, 1e6)(rng);
       }},
      {"one value", [] { return 12.5; }},
      {"only nulls", [] { return N0; }},
  };
  for (const Kind& kind : kinds) {
    for (size_t n : {1, 2, 65, 257, 1300}) {
      Series x(n);
      for (double& v : x) v = kind.value();
      Series perBar(n);
      for (double& v : perBar) v = static_cast<double>(static_cast<int>(rng() % 900) - 5);
      EXPECT_SAME_BITS(Rank(k::RankFromBottom, x, perBar), oracle::Lod(x, perBar), kind.name << " LOD per bar " << n);
      for (double len : {0.0, 50.0, 700.0, 2147483647.0}) {
        const Series w = Fill(n, len);
        EXPECT_SAME_BITS(Rank(k::RankFromTop, x, w), oracle::Hod(x, w), kind.name << " HOD " << len << " " << n);
        EXPECT_SAME_BITS(Rank(k::RankFromBottom, x, w), oracle::Lod(x, w), kind.name << " LOD " << len << " " << n);
      }
    }
  }
}

TEST(WindowSearchKernel, SelectionsMatchTheOracleOnRandomSeries) {
  RandomSeries r(19491001);
  struct Kernel {
    const char* name;
    FindFn fn;
    bool high, bars;
  };
  const Kernel kernels[] = {{"FINDHIGH", k::FindHigh, true, false},
                            {"FINDLOW", k::FindLow, false, false},
                            {"FINDHIGHBARS", k::FindHighBars, true, true},
                            {"FINDLOWBARS", k::FindLowBars, false, true}};
  for (int round = 0; round < 30; ++round) {
    const size_t n = 1 + r.rng() % 200;
    const Series x = r.Values(n);
    const Series offsets = r.Lengths(n, 15);
    const double mts[][2] = {{1, 1}, {5, 1}, {5, 3}, {12, 12}, {30, 2}, {3, 4}, {2147483647.0, 5}, {N0, 1}};
    for (const auto& mt : mts) {
      const Series m = Fill(n, mt[0]), t = Fill(n, mt[1]);
      for (const Kernel& kn : kernels) {
        Series out(n, N0);
        kn.fn(x.data(), offsets.data(), m.data(), t.data(), static_cast<int>(n), out.data());
        EXPECT_SAME_BITS(out, oracle::Find(x, offsets, m, t, kn.high, kn.bars),
                         kn.name << " M " << mt[0] << " T " << mt[1] << " round " << round);
      }
    }
  }
}

TEST(WindowSearchHandler, HandlersRunTheirKernelsAndRefuseMissingPayloads) {
  const Series five = Fill(kX.size(), 5), zero = Fill(kX.size(), 0), one = Fill(kX.size(), 1);
  using Case = HandlerCase;
  const Case cases[] = {
      {"HOD", Builtin_HOD, {&kX, &five}, {1, 1, 2, 2, 5, 1, N0, 4}},
      {"LOD", Builtin_LOD, {&kX, &five}, {1, 2, 2, 3, 1, 5, N0, 3}},
      {"FINDHIGH", Builtin_FINDHIGH, {&kX, &zero, &five, &one}, {3, 7, 7, 7, 7, 9, N0, 9}},
      {"FINDLOW", Builtin_FINDLOW, {&kX, &zero, &five, &one}, {3, 3, 3, 3, 2, 2, N0, 2}},
      {"FINDHIGHBARS", Builtin_FINDHIGHBARS, {&kX, &zero, &five, &one}, {0, 0, 1, 0, 1, 0, N0, 2}},
      {"FINDLOWBARS", Builtin_FINDLOWBARS, {&kX, &zero, &five, &one}, {0, 1, 2, 3, 0, 1, N0, 3}},
  };
  for (const Case& c : cases) {
    const int bars = static_cast<int>(kX.size());
    EXPECT_SAME_BITS(CallOnPayloads(c.handler, bars, c.args), c.want, c.name);
    Series cut = CallOnPayloads(c.handler, bars, c.args, {static_cast<int>(c.args.size()) - 1});
    EXPECT_SAME_BITS(cut, Fill(kX.size(), N0), c.name << " with a payload missing");
    std::vector<void*> payloads;
    for (const Series* s : c.args) payloads.push_back(const_cast<double*>(s->data()));
    payloads.back() = nullptr;
    c.handler(nullptr, 0, static_cast<int>(kX.size()), cut.data(), nullptr, payloads.data(),
              static_cast<int>(payloads.size()));
    EXPECT_SAME_BITS(cut, Fill(kX.size(), N0), c.name << " with a null payload");
  }
}

}  // namespace
