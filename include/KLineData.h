// Market data records that cross the host interface, and the period codes.
// Every record is packed, little-endian, with IEEE-754 f32/f64 fields. Read packed fields
// by value (or memcpy); never bind a reference or pointer to a packed member.
#pragma once

#include <cstddef>
#include <cstdint>

#include "LumoExport.h"

#pragma pack(push, 1)

// Date and time of a bar, 7 bytes.
struct KLINE_TIME {
  uint16_t year;  // full year
  uint8_t month;  // 1-12
  uint8_t day;    // 1-31
  uint8_t hour;   // 0-23
  uint8_t minute;
  uint8_t second;
};

// One bar, 43 bytes.
struct KLINE_ITEM {
  KLINE_TIME time;
  float open;
  float high;
  float close;
  float low;
  double amount;
  double volume;     // host's raw unit
  uint16_t advance;  // index bars: rising members
  uint16_t decline;  // index bars: falling members
};

// One capital-structure record, 20 bytes.
struct CAPITAL_ITEM {
  uint16_t year;  // date from which the record applies
  uint8_t month;
  uint8_t day;
  double value1;       // carried, not read
  double floatShares;  // tradable share capital, host's raw unit
};

// One dated value of a per-security finance series, 12 bytes.
struct PFIN_ITEM {
  int32_t date;  // yyyymmdd
  double value;  // the value from that date on
};

// The list header of the host (request 256): a reserved word and three native pointers.
// 16 bytes in the 32-bit layout, 28 with 8-byte pointers.
struct HOST_VECTOR {
  uint32_t reserved;
  void* first;  // first element; null = empty list
  void* last;   // one past the last element
  void* end;    // end of the host's storage; not read
};

// One element of the request-256 list. 24 bytes in the 32-bit layout, 36 here.
struct PFIN_SERIES {
  int32_t id;  // the number a formula names in PFIN(id)
  uint32_t reserved;
  HOST_VECTOR items;  // PFIN_ITEM elements, in any order
};

// The identity of the security, 63 bytes.
struct STOCK_INFO {
  uint8_t securityType;
  uint8_t reserved1[10];
  char code[16];  // zero-terminated GBK
  char name[32];  // zero-terminated GBK
  uint32_t market;
};

// The real-time quote, 1300 bytes; bytes not named here are carried but not read.
struct QUOTE_SNAPSHOT {
  uint8_t reserved0[54];
  float basePrice;  // 54
  uint8_t reserved1[4];
  float rangeHigh;  // 62
  float rangeLow;   // 66
  float movePrice;  // 70
  uint8_t reserved2[112];
  float dyna17;  // 186
  uint8_t reserved3[8];
  int32_t dyna23;  // 198
  int32_t dyna22;  // 202
  uint8_t reserved4[773];
  float dyna4;  // 979
  float dyna5;  // 983
  uint8_t reserved5[4];
  float dyna6;          // 991
  double amount;        // 995
  double volume;        // 1003
  float lastPrice;      // 1011
  float dyna9;          // 1015
  double sellVolume;    // 1019
  double buyVolume;     // 1027
  uint8_t orderSide;    // 1035: 'B' or 'S' (other values occur)
  double dyna57;        // 1036
  double dyna39;        // 1044
  uint8_t reserved6[8];
  double bidPrice[10];     // 1060, level 1 first
  uint32_t bidVolume[10];  // 1140
  double askPrice[10];     // 1180
  uint32_t askVolume[10];  // 1260
};

// The finance block, 304 bytes: values[i] at byte 8 * i.
struct FINANCE_DATA {
  double values[38];
};

#pragma pack(pop)

static_assert(sizeof(KLINE_TIME) == 7);
static_assert(offsetof(KLINE_TIME, month) == 2 && offsetof(KLINE_TIME, day) == 3 &&
              offsetof(KLINE_TIME, hour) == 4 && offsetof(KLINE_TIME, minute) == 5 &&
              offsetof(KLINE_TIME, second) == 6);
static_assert(sizeof(KLINE_ITEM) == 43);
static_assert(offsetof(KLINE_ITEM, open) == 7 && offsetof(KLINE_ITEM, high) == 11 &&
              offsetof(KLINE_ITEM, close) == 15 && offsetof(KLINE_ITEM, low) == 19 &&
              offsetof(KLINE_ITEM, amount) == 23 && offsetof(KLINE_ITEM, volume) == 31 &&
              offsetof(KLINE_ITEM, advance) == 39 && offsetof(KLINE_ITEM, decline) == 41);
static_assert(sizeof(CAPITAL_ITEM) == 20);
static_assert(offsetof(CAPITAL_ITEM, month) == 2 && offsetof(CAPITAL_ITEM, day) == 3 &&
              offsetof(CAPITAL_ITEM, value1) == 4 && offsetof(CAPITAL_ITEM, floatShares) == 12);
static_assert(sizeof(PFIN_ITEM) == 12 && offsetof(PFIN_ITEM, value) == 4);
static_assert(sizeof(void*) == 8, "64-bit layout");
static_assert(sizeof(HOST_VECTOR) == 16 + 3 * 4);
static_assert(offsetof(HOST_VECTOR, first) == 4 && offsetof(HOST_VECTOR, last) == 12 &&
              offsetof(HOST_VECTOR, end) == 20);
static_assert(sizeof(PFIN_SERIES) == 24 + 3 * 4 && offsetof(PFIN_SERIES, items) == 8);
static_assert(sizeof(STOCK_INFO) == 63);
static_assert(offsetof(STOCK_INFO, code) == 11 && offsetof(STOCK_INFO, name) == 27 &&
              offsetof(STOCK_INFO, market) == 59);
static_assert(sizeof(QUOTE_SNAPSHOT) == 1300);
static_assert(offsetof(QUOTE_SNAPSHOT, basePrice) == 54 && offsetof(QUOTE_SNAPSHOT, rangeHigh) == 62 &&
              offsetof(QUOTE_SNAPSHOT, rangeLow) == 66 && offsetof(QUOTE_SNAPSHOT, movePrice) == 70 &&
              offsetof(QUOTE_SNAPSHOT, dyna17) == 186 && offsetof(QUOTE_SNAPSHOT, dyna23) == 198 &&
              offsetof(QUOTE_SNAPSHOT, dyna22) == 202 && offsetof(QUOTE_SNAPSHOT, dyna4) == 979 &&
              offsetof(QUOTE_SNAPSHOT, dyna5) == 983 && offsetof(QUOTE_SNAPSHOT, dyna6) == 991 &&
              offsetof(QUOTE_SNAPSHOT, amount) == 995 && offsetof(QUOTE_SNAPSHOT, volume) == 1003 &&
              offsetof(QUOTE_SNAPSHOT, lastPrice) == 1011 && offsetof(QUOTE_SNAPSHOT, dyna9) == 1015 &&
              offsetof(QUOTE_SNAPSHOT, sellVolume) == 1019 && offsetof(QUOTE_SNAPSHOT, buyVolume) == 1027 &&
              offsetof(QUOTE_SNAPSHOT, orderSide) == 1035 && offsetof(QUOTE_SNAPSHOT, dyna57) == 1036 &&
              offsetof(QUOTE_SNAPSHOT, dyna39) == 1044 && offsetof(QUOTE_SNAPSHOT, bidPrice) == 1060 &&
              offsetof(QUOTE_SNAPSHOT, bidVolume) == 1140 && offsetof(QUOTE_SNAPSHOT, askPrice) == 1180 &&
              offsetof(QUOTE_SNAPSHOT, askVolume) == 1260);
static_assert(sizeof(FINANCE_DATA) == 304);

// The date key (year * 100 + month) * 100 + day; the time of day plays no part.
inline int KLineDateKey(const KLINE_TIME& t) {
  const int year = t.year, month = t.month, day = t.day;
  return (year * 100 + month) * 100 + day;
}
inline int CapitalDateKey(const CAPITAL_ITEM& c) {
  const int year = c.year, month = c.month, day = c.day;
  return (year * 100 + month) * 100 + day;
}

// Orders two times by year, month, day, hour, minute, second: <0, 0, >0.
inline int CompareKLineTime(const KLINE_TIME& a, const KLINE_TIME& b) {
  const long long ka = ((((static_cast<long long>(a.year) * 100 + a.month) * 100 + a.day) * 100 + a.hour) * 100 +
                        a.minute) * 100 + a.second;
  const long long kb = ((((static_cast<long long>(b.year) * 100 + b.month) * 100 + b.day) * 100 + b.hour) * 100 +
                        b.minute) * 100 + b.second;
  return ka < kb ? -1 : (ka > kb ? 1 : 0);
}
inline bool KLineTimeEqual(const KLINE_TIME& a, const KLINE_TIME& b) { return CompareKLineTime(a, b) == 0; }

// Capital records compare by their date alone: <0, 0, >0.
inline int CompareCapitalItem(const CAPITAL_ITEM& a, const CAPITAL_ITEM& b) {
  const int ka = CapitalDateKey(a), kb = CapitalDateKey(b);
  return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

// Element count of a host list: (last - first) / elemSize; 0 for a null first, a last
// before first or a zero element size.
inline size_t HostVectorCount(const HOST_VECTOR& v, size_t elemSize) {
  const void* first = v.first;
  const void* last = v.last;
  if (first == nullptr || last == nullptr || elemSize == 0) return 0;
  const uintptr_t f = reinterpret_cast<uintptr_t>(first), l = reinterpret_cast<uintptr_t>(last);
  return l > f ? (l - f) / elemSize : 0;
}

// Period codes.
enum KLINEPERIOD : int {
  PERIOD_TICK = 0,
  PERIOD_MIN1 = 1,
  PERIOD_MIN3 = 2,
  PERIOD_MIN5 = 3,
  PERIOD_MIN15 = 4,
  PERIOD_MIN30 = 5,
  PERIOD_MIN60 = 6,
  PERIOD_MIN120 = 7,
  PERIOD_ANYMIN = 8,
  PERIOD_DAY = 9,
  PERIOD_WEEK = 10,
  PERIOD_MONTH = 11,
  PERIOD_SEASON = 12,
  PERIOD_HALFYEAR = 13,
  PERIOD_YEAR = 14,
  PERIOD_ANYDAY = 15,
  PERIOD_REALTIME = 16,
};

constexpr int kPeriodCodeCount = 17;
// A formula parameter carries this many per-period values, indexed by period code.
constexpr int kParaPeriodSlots = 20;

struct KLINEPERIOD_INFO {
  int code;
  const char16_t* displayWord;  // UTF-16; empty when the code has none
  const char* keyword;          // period word of formulas; empty when none
  int barMinutes;               // bar length in minutes; 0 for tick and day-based periods
};

inline constexpr KLINEPERIOD_INFO kPeriodTable[kPeriodCodeCount] = {
    {PERIOD_TICK, u"Tick", "", 0},
    {PERIOD_MIN1, u"min1", "MIN1", 1},
    {PERIOD_MIN3, u"min3", "MIN3", 3},
    {PERIOD_MIN5, u"min5", "MIN5", 5},
    {PERIOD_MIN15, u"min15", "MIN15", 15},
    {PERIOD_MIN30, u"min30", "MIN30", 30},
    {PERIOD_MIN60, u"min60", "MIN60", 60},
    {PERIOD_MIN120, u"min120", "MIN120", 120},
    {PERIOD_ANYMIN, u"", "", 0},
    {PERIOD_DAY, u"day", "", 0},
    {PERIOD_WEEK, u"week", "WEEK", 0},
    {PERIOD_MONTH, u"month", "MONTH", 0},
    {PERIOD_SEASON, u"season", "SEASON", 0},
    {PERIOD_HALFYEAR, u"halfyear", "HALFYEAR", 0},
    {PERIOD_YEAR, u"year", "YEAR", 0},
    {PERIOD_ANYDAY, u"", "", 0},
    {PERIOD_REALTIME, u"", "", 1},
};

// The table row of a code, or null outside 0..16.
inline const KLINEPERIOD_INFO* GetPeriodInfo(int code) {
  return (code >= 0 && code < kPeriodCodeCount) ? &kPeriodTable[code] : nullptr;
}
// The display word (empty outside the table and for codes without one).
inline const char16_t* PeriodDisplayWord(int code) {
  const KLINEPERIOD_INFO* p = GetPeriodInfo(code);
  return p != nullptr ? p->displayWord : u"";
}
// Bar length in minutes (0 outside the table).
inline int PeriodBarMinutes(int code) {
  const KLINEPERIOD_INFO* p = GetPeriodInfo(code);
  return p != nullptr ? p->barMinutes : 0;
}
