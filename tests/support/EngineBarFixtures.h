// Small builders of bars and capital records for the engine tests.
#pragma once

#include <cstring>
#include <random>
#include <vector>

#include "KLineData.h"

namespace enginetest {

inline KLINE_TIME MakeTime(int year, int month, int day, int hour = 15, int minute = 0,
                           int second = 0) {
  KLINE_TIME t;
  t.year = static_cast<uint16_t>(year);
  t.month = static_cast<uint8_t>(month);
  t.day = static_cast<uint8_t>(day);
  t.hour = static_cast<uint8_t>(hour);
  t.minute = static_cast<uint8_t>(minute);
  t.second = static_cast<uint8_t>(second);
  return t;
}

// The time of bar i of a synthetic daily series from January of firstYear: 28 days a month,
// twelve months a year.
inline KLINE_TIME SyntheticDay(int firstYear, int i, int hour = 0) {
  return MakeTime(firstYear + i / 336, 1 + i / 28 % 12, 1 + i % 28, hour, 0, 0);
}

// A bar at t with these prices, volume and amount; every other field zero.
inline KLINE_ITEM PriceBar(const KLINE_TIME& t, float open, float high, float low, float close, double volume = 0,
                           double amount = 0) {
  KLINE_ITEM bar;
  std::memset(&bar, 0, sizeof(bar));
  bar.time = t;
  bar.open = open;
  bar.high = high;
  bar.low = low;
  bar.close = close;
  bar.volume = volume;
  bar.amount = amount;
  return bar;
}

// A bar whose close is the given tag, so tests can tell bars apart.
inline KLINE_ITEM MakeBar(const KLINE_TIME& t, float close, double volume = 1000.0) {
  KLINE_ITEM bar;
  std::memset(&bar, 0, sizeof(bar));
  bar.time = t;
  bar.open = close;
  bar.high = close + 1.0f;
  bar.low = close - 1.0f;
  bar.close = close;
  bar.amount = volume * close;
  bar.volume = volume;
  return bar;
}

// Daily bars of January 2015 on the given days, closes = tagBase + day.
inline std::vector<KLINE_ITEM> DailyBars(std::initializer_list<int> days, float tagBase) {
  std::vector<KLINE_ITEM> bars;
  for (int d : days) bars.push_back(MakeBar(MakeTime(2015, 1, d), tagBase + static_cast<float>(d)));
  return bars;
}

inline CAPITAL_ITEM MakeCapital(int year, int month, int day, double floatShares,
                                double value1 = 0.0) {
  CAPITAL_ITEM c;
  std::memset(&c, 0, sizeof(c));
  c.year = static_cast<uint16_t>(year);
  c.month = static_cast<uint8_t>(month);
  c.day = static_cast<uint8_t>(day);
  c.value1 = value1;
  c.floatShares = floatShares;
  return c;
}

// Daily bars from January of firstYear (28 days a month): whole-number opens and closes between
// 10 and 30 (plus a quarter and a half), highs of 31 to 33 and lows of 8 or 9 that hold them,
// volumes of 1,000 to 3,000 and amounts eleven times the volume.
inline std::vector<KLINE_ITEM> RandomBars(std::mt19937& rng, int n, int firstYear) {
  std::uniform_int_distribution<int> price(10, 30);
  std::vector<KLINE_ITEM> bars(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    KLINE_ITEM& b = bars[static_cast<size_t>(i)];
    std::memset(&b, 0, sizeof b);
    b.time = SyntheticDay(firstYear, i);
    b.open = static_cast<float>(price(rng)) + 0.25f;
    b.close = static_cast<float>(price(rng)) + 0.5f;
    b.high = 31.0f + static_cast<float>(i % 3);
    b.low = 9.0f - static_cast<float>(i % 2);
    b.volume = 100.0 * price(rng);
    b.amount = b.volume * 11.0;
  }
  return bars;
}

// A host's vector record over the items (they stay where they are: the record only points).
template <class T>
HOST_VECTOR HostVectorOf(std::vector<T>& items) {
  HOST_VECTOR v;
  std::memset(&v, 0, sizeof(v));
  v.first = items.data();
  v.last = items.data() + items.size();
  v.end = v.last;
  return v;
}

inline float CloseOf(const KLINE_ITEM& bar) { return bar.close; }
inline double SharesOf(const CAPITAL_ITEM& c) { return c.floatShares; }

}  // namespace enginetest
