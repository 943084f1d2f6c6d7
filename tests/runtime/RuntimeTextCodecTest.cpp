#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/TextCodec.h"

namespace {

// 数值 in GBK and UTF-8.
const std::string kGbkShuZhi = "\xCA\xFD\xD6\xB5";
const std::string kUtf8ShuZhi = "\xE6\x95\xB0\xE5\x80\xBC";
const std::string kUtf8Replacement = "\xEF\xBF\xBD";

TEST(RuntimeTextCodec, SourceLiteralsAreGbk) { EXPECT_EQ(std::string("数值"), kGbkShuZhi); }

TEST(RuntimeTextCodec, GbkToUtf8KnownText) {
  std::string utf8 = "stale";
  GbkToUtf8(kGbkShuZhi, utf8);
  EXPECT_EQ(utf8, kUtf8ShuZhi);
  EXPECT_EQ(GbkToUtf8(std::string_view("MA5:" + kGbkShuZhi)), "MA5:" + kUtf8ShuZhi);
}

TEST(RuntimeTextCodec, GbkToWideCountsUnits) {
  std::u16string wide;
  EXPECT_EQ(GbkToWide(std::string("a") + kGbkShuZhi, wide), 3);
  EXPECT_EQ(wide, u"a\u6570\u503C");
  std::string utf8;
  EXPECT_EQ(WideToUtf8(wide, utf8), 7);
  EXPECT_EQ(utf8, "a" + kUtf8ShuZhi);
}

TEST(RuntimeTextCodec, EmptyTextsGiveEmptyResults) {
  std::u16string wide = u"old";
  EXPECT_EQ(GbkToWide(std::string(), wide), 0);
  EXPECT_TRUE(wide.empty());
  std::string utf8 = "old";
  EXPECT_EQ(WideToUtf8(std::u16string(), utf8), 0);
  EXPECT_TRUE(utf8.empty());
  GbkToUtf8(std::string(), utf8);
  EXPECT_TRUE(utf8.empty());
}

TEST(RuntimeTextCodec, ResultStopsAtFirstZero) {
  std::u16string wide;
  EXPECT_EQ(GbkToWide(std::string("ab\0cd", 5), wide), 2);
  EXPECT_EQ(wide, u"ab");
}

struct InvalidCase {
  const char* name;
  std::string gbk;
  std::string utf8;
};

void PrintTo(const InvalidCase& c, std::ostream* os) { *os << c.name; }

class RuntimeTextCodecInvalid : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(RuntimeTextCodecInvalid, InvalidBytesBecomeReplacementCharacters) {
  const InvalidCase& c = GetParam();
  std::string utf8;
  GbkToUtf8(c.gbk, utf8);
  EXPECT_EQ(utf8, c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RuntimeTextCodecInvalid,
    ::testing::Values(
        // A lead byte at the very end.
        InvalidCase{"TruncatedLead", "ab\xCA", "ab" + kUtf8Replacement},
        // 0xFF is never valid; the text around it survives.
        InvalidCase{"InvalidByte", "a\xFF" "b", "a" + kUtf8Replacement + "b"},
        // A lead byte followed by a byte that cannot trail: the ASCII byte survives.
        InvalidCase{"BadTrail", "\xCA\x20" "c", kUtf8Replacement + " c"},
        // A well-formed pair without a mapping is one character.
        InvalidCase{"UnmappedPair", "\xAA\xA1x", kUtf8Replacement + "x"},
        // Valid characters on both sides of invalid ones.
        InvalidCase{"Mixed", kGbkShuZhi + "\xFF\xFF" + kGbkShuZhi,
                    kUtf8ShuZhi + kUtf8Replacement + kUtf8Replacement + kUtf8ShuZhi}),
    [](const ::testing::TestParamInfo<InvalidCase>& i) { return std::string(i.param.name); });

TEST(RuntimeTextCodec, LoneSurrogateBecomesReplacement) {
  std::u16string wide = u"x";
  wide += static_cast<char16_t>(0xD800);
  wide += u"y";
  std::string utf8;
  WideToUtf8(wide, utf8);
  EXPECT_EQ(utf8, "x" + kUtf8Replacement + "y");
}

TEST(RuntimeTextCodec, SurrogatePairEncodesAsFourBytes) {
  std::u16string wide = u"\U0001F600";
  std::string utf8;
  EXPECT_EQ(WideToUtf8(wide, utf8), 4);
  EXPECT_EQ(utf8, "\xF0\x9F\x98\x80");
}

TEST(RuntimeTextCodec, Utf8ToGbkRoundTripAndUnrepresentable) {
  EXPECT_EQ(Utf8ToGbk(kUtf8ShuZhi), kGbkShuZhi);
  // An emoji has no GBK form; invalid UTF-8 is replaced too.
  EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80" "b"), "a?b");
  EXPECT_EQ(Utf8ToGbk("a\xC3" "b"), "a?b");
  EXPECT_EQ(WideToGbk(u"\u6570\u503C"), kGbkShuZhi);
  EXPECT_EQ(Utf8ToWide(kUtf8ShuZhi), u"\u6570\u503C");
}

TEST(RuntimeTextCodec, LongTextCrossesConversionBuffers) {
  std::string gbk;
  for (int i = 0; i < 3000; ++i) gbk += kGbkShuZhi;
  gbk += "\xFF";
  std::string utf8 = GbkToUtf8(std::string_view(gbk));
  ASSERT_EQ(utf8.size(), 3000 * kUtf8ShuZhi.size() + 3);
  EXPECT_EQ(utf8.substr(utf8.size() - 3), kUtf8Replacement);
  EXPECT_EQ(Utf8ToGbk(utf8.substr(0, utf8.size() - 3)), gbk.substr(0, gbk.size() - 1));
}

}  // namespace

namespace {

// Every thread has converters of its own: concurrent conversions never mix their state.
TEST(RuntimeTextCodec, ConcurrentConversionsStayIndependent) {
  std::vector<std::thread> threads;
  std::vector<int> bad(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &bad] {
      for (int i = 0; i < 2000; ++i) {
        // Threads 0 and 2 leave an incomplete sequence at the end, 1 and 3 do not.
        std::string gbk = kGbkShuZhi + std::to_string(i) + ((t % 2) ? "" : "\xCA");
        std::string want = kUtf8ShuZhi + std::to_string(i) + ((t % 2) ? "" : kUtf8Replacement);
        if (GbkToUtf8(std::string_view(gbk)) != want) ++bad[t];
        if (Utf8ToGbk(kUtf8ShuZhi + std::to_string(i)) != kGbkShuZhi + std::to_string(i)) ++bad[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(bad[t], 0) << t;
}

}  // namespace
