/*
 * Pins the byte layout of the records a host hands over as raw memory, and the small helpers that
 * compare, count and look them up. Most tests go one of two ways: fill a byte buffer at fixed
 * offsets, copy it into the record and read the fields, or fill the fields and read the bytes
 * back. A field that moves, grows or gains padding shifts what lies behind it and fails a test
 * here. The tests share no state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "KLineData.h"

namespace {

// Copies the value out with memcpy because the offsets are often not aligned for T, where reading
// through a cast pointer would be undefined. The caller keeps offset + sizeof(T) inside the
// buffer.
template <class T>
T ReadAt(const unsigned char* bytes, size_t offset) {
  T v;
  std::memcpy(&v, bytes + offset, sizeof v);
  return v;
}

TEST(RecordsLayout, SecondBarCloseIsTheFloatAtByte58) {
  KLINE_ITEM bars[2];
  std::memset(bars, 0, sizeof bars);
  bars[0].close = 1.5f;
  bars[1].close = 10.25f;
  bars[1].decline = 0xBEEF;
  const auto* bytes = reinterpret_cast<const unsigned char*>(bars);
  // A bar takes 43 bytes and close starts at byte 15 of it, so the second bar's close is at 43 +
  // 15 = 58. The first bar holds another close, so a wrong stride can't pass.
  EXPECT_EQ(ReadAt<float>(bytes, 58), 10.25f);
  // decline fills the last two bytes of a bar: 41 + 2 = 43, hence 84 + 2 = 86 for the pair.
  EXPECT_EQ(ReadAt<uint16_t>(bytes, 43 + 41), 0xBEEF);
  EXPECT_EQ(sizeof bars, 86u);
}

TEST(RecordsLayout, BarFromRawBytes) {
  // A bar built byte by byte the way a host writes it.
  unsigned char raw[43] = {};
  const uint16_t year = 2015;
  std::memcpy(raw, &year, 2);
  raw[2] = 6;
  raw[3] = 30;
  raw[4] = 14;
  raw[5] = 59;
  raw[6] = 1;
  const float open = 3.0f, high = 4.0f, close = 3.5f, low = 2.5f;
  const double amount = 1e9, volume = 12345.0;
  std::memcpy(raw + 7, &open, 4);
  std::memcpy(raw + 11, &high, 4);
  std::memcpy(raw + 15, &close, 4);
  std::memcpy(raw + 19, &low, 4);
  std::memcpy(raw + 23, &amount, 8);
  std::memcpy(raw + 31, &volume, 8);
  KLINE_ITEM bar;
  // Relies on sizeof bar being 43; a larger record would read past the end of raw.
  std::memcpy(&bar, raw, sizeof bar);
  // Packed fields are read by value.
  const int y = bar.time.year, sec = bar.time.second;
  const float h = bar.high, l = bar.low;
  const double vol = bar.volume;
  EXPECT_EQ(y, 2015);
  EXPECT_EQ(sec, 1);
  EXPECT_EQ(h, 4.0f);
  EXPECT_EQ(l, 2.5f);
  EXPECT_EQ(vol, 12345.0);
  // The key is year * 10000 + month * 100 + day, here 20150000 + 600 + 30; the time of day plays
  // no part.
  EXPECT_EQ(KLineDateKey(bar.time), 20150630);
}

TEST(RecordsLayout, QuoteVolumesAreUnsigned) {
  std::vector<unsigned char> raw(sizeof(QUOTE_SNAPSHOT), 0);
  std::memset(raw.data() + 1140, 0xFF, 4);
  const double ask3 = 9.87;
  // Ask prices are consecutive doubles from byte 1180, so index 2 lies 2 * 8 = 16 bytes further
  // on.
  std::memcpy(raw.data() + 1180 + 16, &ask3, 8);
  raw[1035] = 'B';
  QUOTE_SNAPSHOT q;
  std::memcpy(&q, raw.data(), sizeof q);
  const uint32_t bidVol1 = q.bidVolume[0];
  EXPECT_EQ(static_cast<double>(bidVol1), 4294967295.0);
  const double a3 = q.askPrice[2];
  EXPECT_EQ(a3, 9.87);
  const char side = static_cast<char>(q.orderSide);
  EXPECT_EQ(side, 'B');
}

TEST(RecordsLayout, TimesOrderedFieldByField) {
  const KLINE_TIME a{2015, 6, 30, 14, 59, 0};
  KLINE_TIME b = a;
  b.second = 1;
  EXPECT_FALSE(KLineTimeEqual(a, b));
  EXPECT_LT(CompareKLineTime(a, b), 0);
  EXPECT_GT(CompareKLineTime(b, a), 0);
  // Month and day are both smaller than in b, so only a comparison that settles the year first
  // gives the right sign.
  const KLINE_TIME nextYear{2016, 1, 1, 0, 0, 0};
  EXPECT_LT(CompareKLineTime(b, nextYear), 0);
  // The same one level down: day 1 is below day 30, but July must win over June.
  const KLINE_TIME laterMonthEarlierDay{2015, 7, 1, 0, 0, 0};
  EXPECT_LT(CompareKLineTime(a, laterMonthEarlierDay), 0);
  EXPECT_EQ(KLineDateKey(a), KLineDateKey(b));
  EXPECT_EQ(CompareKLineTime(a, a), 0);
}

TEST(RecordsLayout, CapitalRecordsCompareByDateAlone) {
  const CAPITAL_ITEM a{2014, 3, 5, 1.0, 100.0};
  const CAPITAL_ITEM b{2014, 3, 5, 2.0, 999.0};
  const CAPITAL_ITEM c{2014, 3, 6, 1.0, 100.0};
  // Equal dates give 0 although the amounts differ, so 0 does not mean the records are identical.
  EXPECT_EQ(CompareCapitalItem(a, b), 0);
  EXPECT_LT(CompareCapitalItem(a, c), 0);
  EXPECT_EQ(CapitalDateKey(c), 20140306);
  unsigned char raw[20];
  std::memcpy(raw, &b, 20);
  EXPECT_EQ(ReadAt<double>(raw, 12), 999.0);
}

TEST(RecordsLayout, HostVectorCounts) {
  PFIN_ITEM items[3] = {{20150101, 1.0}, {20150201, 2.0}, {20150301, 3.0}};
  PFIN_SERIES series{};
  series.id = 7;
  series.items.first = items;
  // last points one past the final item, so the count is the byte distance divided by the item
  // size: 36 / 12 = 3.
  series.items.last = items + 3;
  series.items.end = items + 3;
  HOST_VECTOR v = series.items;
  EXPECT_EQ(HostVectorCount(v, sizeof(PFIN_ITEM)), 3u);
  // A null first counts as empty even while last is still set.
  v.first = nullptr;
  EXPECT_EQ(HostVectorCount(v, sizeof(PFIN_ITEM)), 0u);
  v.first = items + 3;
  // With the ends reversed the distance is negative; the count must be 0 and not wrap to a huge
  // unsigned number.
  v.last = items;
  EXPECT_EQ(HostVectorCount(v, sizeof(PFIN_ITEM)), 0u);
  unsigned char raw[12];
  std::memcpy(raw, &items[1], 12);
  EXPECT_EQ(ReadAt<int32_t>(raw, 0), 20150201);
  // The double follows the 4-byte date directly, without padding up to 8.
  EXPECT_EQ(ReadAt<double>(raw, 4), 2.0);
}

TEST(RecordsLayout, StockInfoFields) {
  unsigned char raw[63] = {};
  raw[0] = 3;
  std::memcpy(raw + 11, "600000", 7);
  std::memcpy(raw + 27, "浦发银行", sizeof("浦发银行"));
  const uint32_t market = 1;
  std::memcpy(raw + 59, &market, 4);
  STOCK_INFO s;
  std::memcpy(&s, raw, sizeof s);
  const int type = s.securityType;
  const uint32_t m = s.market;
  EXPECT_EQ(type, 3);
  EXPECT_STREQ(s.code, "600000");
  EXPECT_STREQ(s.name, "浦发银行");
  EXPECT_EQ(m, 1u);
}

TEST(RecordsLayout, FinanceValuesEveryEightBytes) {
  FINANCE_DATA f{};
  f.values[36] = 19990101.0;
  unsigned char raw[304];
  std::memcpy(raw, &f, sizeof raw);
  // Item 36 starts at byte 288, inside the 304 bytes copied.
  EXPECT_EQ(ReadAt<double>(raw, 8 * 36), 19990101.0);
}

TEST(RecordsLayout, PeriodTable) {
  const struct {
    int code;
    std::u16string word;
    int minutes;
  } cases[] = {
      {0, u"Tick", 0},  {1, u"min1", 1},   {2, u"min3", 3},       {3, u"min5", 5},
      {4, u"min15", 15}, {5, u"min30", 30}, {6, u"min60", 60},     {7, u"min120", 120},
      {8, u"", 0},       {9, u"day", 0},    {10, u"week", 0},      {11, u"month", 0},
      {12, u"season", 0}, {13, u"halfyear", 0}, {14, u"year", 0}, {15, u"", 0},
      {16, u"", 1},
  };
  // Codes 0 to 16 all have an entry, even those with an empty word, and each entry's code equals
  // the one asked for.
  for (const auto& c : cases) {
    EXPECT_EQ(std::u16string(PeriodDisplayWord(c.code)), c.word) << c.code;
    EXPECT_EQ(PeriodBarMinutes(c.code), c.minutes) << c.code;
    ASSERT_NE(GetPeriodInfo(c.code), nullptr);
    EXPECT_EQ(GetPeriodInfo(c.code)->code, c.code);
  }
  EXPECT_EQ(GetPeriodInfo(17), nullptr);
  EXPECT_EQ(GetPeriodInfo(-1), nullptr);
  // Outside the table the word is an empty string and the minutes are 0, so callers of these two
  // need no null check, unlike those of GetPeriodInfo.
  EXPECT_EQ(std::u16string(PeriodDisplayWord(99)), u"");
  EXPECT_EQ(PeriodBarMinutes(-5), 0);
  EXPECT_STREQ(GetPeriodInfo(PERIOD_HALFYEAR)->keyword, "HALFYEAR");
  EXPECT_STREQ(GetPeriodInfo(PERIOD_DAY)->keyword, "");
}

}  // namespace
