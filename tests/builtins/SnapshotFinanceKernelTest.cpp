// Kernels of the quote snapshot and finance built-ins: every DYNAINFO and FINANCE index as a
// table of cases over a snapshot and a finance block whose fields all differ, the ratios'
// zero divisors, the order-book levels, CAPITAL and PFIN over records shorter than the bars.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "builtins/SnapshotFinanceKernels.h"

namespace k = lumo::kernels;

namespace {

// The null marker. Every output buffer is prefilled with it, so a bar expected to be null passes
// whether the kernel writes null or leaves the slot untouched.
constexpr double kNull = DBL_MAX;
constexpr int kBars = 4;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The memset gives each field not assigned here a defined zero. The float fields hold values exact
// in binary, such as 9.5 and 1.25, so widening them to double loses nothing and expectations can
// be compared with ==.
QUOTE_SNAPSHOT Snapshot() {
  QUOTE_SNAPSHOT q;
  std::memset(&q, 0, sizeof q);
  q.basePrice = 10.0f;
  q.rangeHigh = 11.0f;
  q.rangeLow = 9.5f;
  q.movePrice = 10.5f;
  q.dyna17 = 1.25f;
  // A negative count checks that the sign survives the division by 100: index 23 expects -2.5.
  q.dyna23 = -250;
  q.dyna22 = 12345;
  q.dyna4 = 4.5f;
  q.dyna5 = 5.5f;
  q.dyna6 = 6.5f;
  q.amount = 2.5e7;
  q.volume = 2.0e6;
  q.lastPrice = 12.5f;
  q.dyna9 = 900.0f;
  q.sellVolume = 3000.0;
  q.buyVolume = 1500.0;
  q.orderSide = 'S';
  q.dyna57 = 57.25;
  q.dyna39 = 39.5;
  const double bid[10] = {9.99, 9.98, 9.97, 9.96, 9.95, 9.94, 9.93, 9.92, 9.91, 9.90};
  const double ask[10] = {10.01, 10.02, 10.03, 10.04, 10.05, 10.06, 10.07, 10.08, 10.09, 10.10};
  // 4000000000 fits uint32_t but not a signed 32-bit int, so a kernel that narrows it to int fails
  // on indexes 15 and 16 and on BIDVOL level 10.
  const uint32_t bidVol[10] = {300, 250, 125, 0, 0, 0, 0, 0, 0, 4000000000u};
  // Volumes that are not multiples of 100 separate the two roundings: DYNAINFO keeps the fraction
  // (12345 gives 123.45), while ASKVOL truncates to 123.
  const uint32_t askVol[10] = {12345, 50, 7, 0, 0, 0, 0, 0, 0, 199};
  std::memcpy(q.bidPrice, bid, sizeof bid);
  std::memcpy(q.askPrice, ask, sizeof ask);
  std::memcpy(q.bidVolume, bidVol, sizeof bidVol);
  std::memcpy(q.askVolume, askVol, sizeof askVol);
  return q;
}

// Four bars, closes 10, 11, 12, 13; the last bar's volume 4200.
std::vector<KLINE_ITEM> Bars() {
  std::vector<KLINE_ITEM> bars(kBars);
  for (int i = 0; i < kBars; ++i) {
    std::memset(&bars[static_cast<size_t>(i)], 0, sizeof(KLINE_ITEM));
    bars[static_cast<size_t>(i)].close = 10.0f + static_cast<float>(i);
    // Volumes are 1000, 2000, 3000 and 4000 + 200 = 4200, so index 8 gives 42 only if it reads the
    // last record.
    bars[static_cast<size_t>(i)].volume = 1000.0 * (i + 1) + (i == kBars - 1 ? 200.0 : 0.0);
  }
  return bars;
}

CAPITAL_ITEM Capital(double floatShares) {
  CAPITAL_ITEM c;
  std::memset(&c, 0, sizeof c);
  c.floatShares = floatShares;
  return c;
}

// Three records for four bars: 2.5e8, the null value, 0; the fourth bar has none.
const std::vector<CAPITAL_ITEM> kCapital = {Capital(2.5e8), Capital(kNull), Capital(0.0)};

// Exact comparison with no tolerance. NaN needs its own test because it never equals itself; the
// null marker is an ordinary finite double and compares with ==.
bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

struct IndexCase {
  // A double, because the kernels take the index as a series of doubles and fractional, huge and
  // NaN indexes are tested too.
  double index;
  double bar[kBars];
};

// Expects at least kBars values in got. EXPECT rather than ASSERT lets the remaining bars be
// reported after a mismatch.
void ExpectBars(const std::vector<double>& got, const IndexCase& c, const char* what) {
  for (int i = 0; i < kBars; ++i)
    EXPECT_TRUE(Same(got[static_cast<size_t>(i)], c.bar[i]))
        << what << "(" << c.index << ") bar " << i << ": " << got[static_cast<size_t>(i)] << " expected " << c.bar[i];
}

// Written for four bars. If kBars grew, the missing elements of each expected row would silently
// become 0, so this macro must change with it.
#define ALL(v) {v, v, v, v}

}  // namespace

TEST(SnapshotFinanceKernel, DynaInfoEveryIndex) {
  const QUOTE_SNAPSHOT q = Snapshot();
  const std::vector<KLINE_ITEM> bars = Bars();
  // B is 4000000675 and A is 12601. The 4000000000.0 literal makes the bid sum a double, so it
  // cannot overflow int.
  const double B = 300 + 250 + 125 + 4000000000.0, A = 12345 + 50 + 7 + 199;
  // Fractions truncate toward zero, so 3.99 reads index 3 and 57.5 reads 57. For index 12 the
  // first bar has no previous close, which counts as 0 and gives the full 12.5; bar 1 gives 12.5 -
  // 10 = 2.5.
  const IndexCase cases[] = {
      {3, ALL(10.0)},
      {4, ALL(4.5)},
      {5, ALL(5.5)},
      {6, ALL(6.5)},
      {7, ALL(12.5)},
      {8, ALL(42.0)},  // the last bar's volume / 100 on every bar
      {9, ALL(9.0)},
      {10, ALL(2.5e7)},
      {11, ALL(12.5)},                   // 2.5e7 / 2e6
      {12, {12.5, 2.5, 1.5, 0.5}},       // last price minus the previous close
      {13, ALL(0.15)},                   // (11 - 9.5) / 10
      {14, ALL(0.05)},                   // (10.5 - 10) / 10
      {15, ALL((B - A) / (B + A))},
      {16, ALL(B - A)},
      {17, ALL(1.25)},
      {20, ALL(9.99)}, {28, ALL(9.99)},
      {21, ALL(10.01)}, {34, ALL(10.01)},
      {22, ALL(123.45)},
      {23, ALL(-2.5)},
      {25, ALL(3.0)}, {26, ALL(2.5)}, {27, ALL(1.25)},
      {29, ALL(9.98)}, {30, ALL(9.97)},
      {31, ALL(123.45)}, {32, ALL(0.5)}, {33, ALL(0.07)},
      {35, ALL(10.02)}, {36, ALL(10.03)},
      {37, {2.0e6 / 2.5e8, 0.0, 0.0, 0.0}},  // null, zero and missing float shares give 0
      {39, ALL(39.5)},
      {40, ALL(-1.0)},
      {51, ALL(2.0)},                        // 3000 / 1500
      {50, ALL(0.0)}, {52, ALL(0.0)}, {53, ALL(0.0)}, {54, ALL(0.0)}, {55, ALL(0.0)}, {56, ALL(0.0)},
      {57, ALL(57.25)},
      {3.99, ALL(10.0)}, {57.5, ALL(57.25)}, {-3.5, ALL(kNull)},
  };
  for (const IndexCase& c : cases) {
    std::vector<double> N(kBars, c.index), out(kBars, kNull);
    // Three capital records are passed for four bars, so index 37 meets a missing record on the
    // last bar.
    k::DynaInfo(q, kCapital.data(), static_cast<int>(kCapital.size()), bars.data(), kBars, N.data(), kBars,
                out.data());
    ExpectBars(out, c, "DYNAINFO");
  }
  // Every other index stays null.
  const double nulls[] = {0, 1, 2, 18, 19, 24, 38, 41, 42, 43, 44, 45, 46, 47, 48, 49, 58, 100, -1,
                          3e9, -3e9, kNull, kNaN};
  // 3e9, -3e9, the null value and NaN do not fit an int, and converting them would be undefined
  // behaviour, so the range has to be checked on the double first.
  for (double index : nulls) {
    std::vector<double> N(kBars, index), out(kBars, kNull);
    k::DynaInfo(q, kCapital.data(), static_cast<int>(kCapital.size()), bars.data(), kBars, N.data(), kBars,
                out.data());
    ExpectBars(out, IndexCase{index, ALL(kNull)}, "DYNAINFO");
  }
}

TEST(SnapshotFinanceKernel, DynaInfoZeroAndNaNDivisors) {
  struct Case {
    const char* label;
    // A plain function pointer: the lambdas below convert to it because they capture nothing.
    void (*change)(QUOTE_SNAPSHOT&);
    // Float shares of the single capital record. They enter the expected value of the index 37
    // cases; elsewhere 1e8 is just an ordinary filler.
    double capital;
    double index;
    double expected;
  } cases[] = {
      {"volume 0", [](QUOTE_SNAPSHOT& q) { q.volume = 0.0; }, 1e8, 11, 0.0},
      {"base price 0 (range)", [](QUOTE_SNAPSHOT& q) { q.basePrice = 0.0f; }, 1e8, 13, 0.0},
      {"base price 0 (move)", [](QUOTE_SNAPSHOT& q) { q.basePrice = 0.0f; }, 1e8, 14, 0.0},
      {"no book volume",
       [](QUOTE_SNAPSHOT& q) {
         std::memset(q.bidVolume, 0, sizeof q.bidVolume);
         std::memset(q.askVolume, 0, sizeof q.askVolume);
       },
       1e8, 15, 0.0},
      {"buy volume below 0.00001", [](QUOTE_SNAPSHOT& q) { q.buyVolume = 0.000009; }, 1e8, 51, 0.0},
      {"buy volume 0.00001", [](QUOTE_SNAPSHOT& q) { q.buyVolume = 0.00001; }, 1e8, 51, 3000.0 / 0.00001},
      {"buy volume NaN", [](QUOTE_SNAPSHOT& q) { q.buyVolume = std::nan(""); }, 1e8, 51, kNaN},
      {"float shares below 0.00001", [](QUOTE_SNAPSHOT&) {}, 0.000009, 37, 0.0},
      {"float shares negative", [](QUOTE_SNAPSHOT&) {}, -5.0, 37, 0.0},
      {"float shares NaN", [](QUOTE_SNAPSHOT&) {}, kNaN, 37, kNaN},
      {"bid side", [](QUOTE_SNAPSHOT& q) { q.orderSide = 'B'; }, 1e8, 40, 1.0},
      {"no side", [](QUOTE_SNAPSHOT& q) { q.orderSide = 0; }, 1e8, 40, 0.0},
      {"lower-case side", [](QUOTE_SNAPSHOT& q) { q.orderSide = 'b'; }, 1e8, 40, 0.0},
  };
  for (const Case& c : cases) {
    // A fresh snapshot for each case keeps one change from leaking into the next.
    QUOTE_SNAPSHOT q = Snapshot();
    c.change(q);
    const CAPITAL_ITEM capital[1] = {Capital(c.capital)};
    const double N[1] = {c.index};
    double out[1] = {kNull};
    // No bar records are passed, as none of these indexes needs a close or a bar volume.
    k::DynaInfo(q, capital, 1, nullptr, 0, N, 1, out);
    EXPECT_TRUE(Same(out[0], c.expected)) << c.label << ": " << out[0];
  }
  // A zeroed snapshot (none loaded): every ratio is 0, not a division by zero.
  QUOTE_SNAPSHOT zero;
  std::memset(&zero, 0, sizeof zero);
  for (double index : {11.0, 13.0, 14.0, 15.0, 37.0, 51.0}) {
    const double N[1] = {index};
    double out[1] = {kNull};
    // Null pointers come with counts of 0, so index 37 must give 0 without reading a capital
    // record.
    k::DynaInfo(zero, nullptr, 0, nullptr, 0, N, 1, out);
    EXPECT_EQ(out[0], 0.0) << index;
  }
}

TEST(SnapshotFinanceKernel, DynaInfoPerBarIndexesAndShortBars) {
  const QUOTE_SNAPSHOT q = Snapshot();
  const std::vector<KLINE_ITEM> bars = Bars();
  // Every bar asks for another field.
  const double N[kBars] = {7, 8, 12, 40};
  std::vector<double> out(kBars, kNull);
  k::DynaInfo(q, kCapital.data(), 3, bars.data(), kBars, N, kBars, out.data());
  // Bar 2 asks for index 12 and takes the close of bar 1: 12.5 - 11 = 1.5.
  EXPECT_EQ(out, (std::vector<double>{12.5, 42.0, 1.5, -1.0}));
  // Fewer bar records than bars: the last bar's volume and previous closes that are not there
  // give null, never a read past the records.
  const double M[kBars] = {12, 12, 12, 8};
  std::vector<double> shortOut(kBars, kNull);
  k::DynaInfo(q, kCapital.data(), 3, bars.data(), 2, M, kBars, shortOut.data());
  // With two records, bar 2 can still use the close of record 1. Bar 3 asks for the last bar's
  // volume, whose record is absent, and gets null.
  EXPECT_EQ(shortOut, (std::vector<double>{12.5, 2.5, 1.5, kNull}));
  const double L[kBars] = {12, 12, 12, 12};
  std::vector<double> oneBar(kBars, kNull);
  k::DynaInfo(q, kCapital.data(), 3, bars.data(), 1, L, kBars, oneBar.data());
  EXPECT_EQ(oneBar, (std::vector<double>{12.5, 2.5, kNull, kNull}));
}

TEST(SnapshotFinanceKernel, FinanceEveryIndex) {
  FINANCE_DATA fin;
  // Each value is 100 plus its slot number, so a wrong result shows which slot was read.
  for (int i = 0; i < 38; ++i) fin.values[i] = 100.0 + i;
  fin.values[37] = 1150815;  // 2015-08-15: third quarter
  // Unlike CAPITAL, index 7 passes a null record through as null; a bar without a record gives 0.
  const std::vector<double> floats = {2.5e8, kNull, 0.0, 0.0};  // the fourth bar has no record
  for (int index = -2; index <= 45; ++index) {
    // Indexes with no branch below, such as 0, 8, 9, 38, 39 and 43, keep this null expectation.
    IndexCase c{static_cast<double>(index), ALL(kNull)};
    if (index >= 1 && index <= 6) {
      for (double& v : c.bar) v = 100.0 + (index - 1);
    } else if (index == 7) {
      for (int i = 0; i < kBars; ++i) c.bar[i] = floats[static_cast<size_t>(i)];
    } else if (index >= 10 && index <= 36) {
      // Indexes 10 to 36 read slots 7 to 33, so index 10 expects 107.
      for (double& v : c.bar) v = 100.0 + (index - 3);
    } else if (index == 37) {
      for (double& v : c.bar) v = 3.0;
    } else if (index >= 40 && index <= 42) {
      // Indexes 40 to 42 continue with slots 34 to 36. Slot 37, the report date, is reached
      // through index 37 as a quarter.
      for (double& v : c.bar) v = 134.0 + (index - 40);
    }
    std::vector<double> N(kBars, index), out(kBars, kNull);
    k::Finance(fin, kCapital.data(), static_cast<int>(kCapital.size()), N.data(), kBars, out.data());
    ExpectBars(out, c, "FINANCE");
  }
  // values[6] is never returned; fractional and out-of-range indexes.
  const IndexCase odd[] = {{36.9, ALL(133.0)}, {1.5, ALL(100.0)}, {0.5, ALL(kNull)},
                           {kNull, ALL(kNull)}, {kNaN, ALL(kNull)}, {4e9, ALL(kNull)}};
  for (const IndexCase& c : odd) {
    std::vector<double> N(kBars, c.index), out(kBars, kNull);
    k::Finance(fin, kCapital.data(), 3, N.data(), kBars, out.data());
    ExpectBars(out, c, "FINANCE");
  }
  // The quarter of the report date, month by month (the Part's date numbers).
  for (int month = 1; month <= 12; ++month) {
    fin.values[37] = 1150000 + month * 100 + 1;
    const double N[1] = {37};
    double out[1] = {kNull};
    k::Finance(fin, nullptr, 0, N, 1, out);
    // Integer division groups the months in threes: month 3 gives 2 / 3 + 1 = 1, month 4 gives 2
    // and month 12 gives 4.
    EXPECT_EQ(out[0], static_cast<double>((month - 1) / 3 + 1)) << month;
  }
}

TEST(SnapshotFinanceKernel, OrderBookLevels) {
  const QUOTE_SNAPSHOT q = Snapshot();
  // Levels count from 1 and truncate, so 2.9 reads level 2 and 10.99 still reads level 10, while 0
  // and 11 are null. The expected lists below follow this order.
  const double K[] = {1, 0, 11, 2.9, kNull, -1, 10, kNaN, 10.99, 3e9};
  const int n = static_cast<int>(sizeof K / sizeof K[0]);
  struct Case {
    const char* name;
    void (*kernel)(const QUOTE_SNAPSHOT&, const double*, int, double*);
    std::vector<double> expected;
  } cases[] = {
      {"ASKPRICE", k::AskPrice, {10.01, kNull, kNull, 10.02, kNull, kNull, 10.10, kNull, 10.10, kNull}},
      {"BIDPRICE", k::BidPrice, {9.99, kNull, kNull, 9.98, kNull, kNull, 9.90, kNull, 9.90, kNull}},
      // Whole hundreds: 12345 -> 123, 50 -> 0, 199 -> 1.
      {"ASKVOL", k::AskVolume, {123, kNull, kNull, 0, kNull, kNull, 1, kNull, 1, kNull}},
      {"BIDVOL", k::BidVolume, {3, kNull, kNull, 2, kNull, kNull, 40000000, kNull, 40000000, kNull}},
  };
  for (const Case& c : cases) {
    std::vector<double> out(static_cast<size_t>(n), kNull);
    c.kernel(q, K, n, out.data());
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(SnapshotFinanceKernel, CapitalAndPfinOverShortRecords) {
  std::vector<double> out(kBars, kNull);
  // The k:: prefix matters: an unqualified Capital is the record-building helper above.
  k::Capital(kCapital.data(), static_cast<int>(kCapital.size()), kBars, out.data());
  // Float shares come out in hundreds: 2.5e8 / 100 = 2.5e6. Null, zero and missing records all
  // become 0.
  EXPECT_EQ(out, (std::vector<double>{2.5e6, 0.0, 0.0, 0.0}));
  std::vector<double> none(kBars, kNull);
  k::Capital(nullptr, 0, kBars, none.data());
  EXPECT_EQ(none, (std::vector<double>(kBars, 0.0)));

  PFIN_ITEM series[3];
  for (int i = 0; i < 3; ++i) {
    // PfinSeries receives no bar dates, so values land on bars by position.
    series[i].date = 20150101 + i;
    series[i].value = 1.5 * (i + 1);
  }
  std::vector<double> pfin(kBars, kNull);
  k::PfinSeries(series, 3, kBars, pfin.data());
  // A bar past the last record stays null here, where CAPITAL gives 0.
  EXPECT_EQ(pfin, (std::vector<double>{1.5, 3.0, 4.5, kNull}));
  std::vector<double> longer(2, kNull);
  // More records than bars: the output holds two slots, so the bar count, not the record count,
  // must end the copy.
  k::PfinSeries(series, 3, 2, longer.data());
  EXPECT_EQ(longer, (std::vector<double>{1.5, 3.0}));

  std::vector<double> constant(kBars, kNull);
  k::Constant(-7.5, kBars, constant.data());
  EXPECT_EQ(constant, (std::vector<double>(kBars, -7.5)));
}
