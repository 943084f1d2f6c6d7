#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runtime/CaseFold.h"

namespace {

// 0x82 0x61 is a double-byte character whose trail byte looks like 'a'.
const std::string kTrailA = "\x82\x61";

TEST(RuntimeCaseFold, OnlyAsciiLettersChange) {
  EXPECT_EQ(GbkToUpper("ma5_close;"), "MA5_CLOSE;");
  EXPECT_EQ(GbkToLower("MA5_Close;"), "ma5_close;");
  EXPECT_EQ(GbkAsciiUpper('z'), 'Z');
  EXPECT_EQ(GbkAsciiUpper('{'), '{');
  EXPECT_EQ(GbkAsciiUpper('\xE1'), '\xE1');  // not a Latin-1 fold
}

TEST(RuntimeCaseFold, TrailBytesAreNotFolded) {
  EXPECT_EQ(GbkToUpper("a" + kTrailA + "b"), "A" + kTrailA + "B");
  std::string s = kTrailA + kTrailA + "x";
  GbkToUpperInPlace(s);
  EXPECT_EQ(s, kTrailA + kTrailA + "X");
  // The GBK text of "收盘" keeps its bytes.
  EXPECT_EQ(GbkToUpper("收盘c"), std::string("收盘") + "C");
}

TEST(RuntimeCaseFold, LoneLeadByteAtEndIsKept) {
  EXPECT_EQ(GbkToUpper("ab\x82"), "AB\x82");
}

struct CompareCase {
  std::string a, b;
  int sign;
};

TEST(RuntimeCaseFold, CompareNoCaseTable) {
  const CompareCase cases[] = {
      {"close", "CLOSE", 0},
      {"Ma", "mA", 0},
      {"", "", 0},
      {"a", "", 1},
      {"", "a", -1},
      {"abc", "abd", -1},
      {"ABD", "abc", 1},
      {"ab", "abc", -1},
      // Trail bytes 0x61 and 0x41 differ although they fold alike as ASCII.
      {kTrailA, "\x82\x41", 1},
      // Bytes compare unsigned: 0x82 sorts after ASCII.
      {kTrailA, "a", 1},
      {"x" + kTrailA, "X" + kTrailA, 0},
  };
  for (const auto& c : cases) {
    int r = GbkCompareNoCase(c.a, c.b);
    int sign = (r > 0) - (r < 0);
    EXPECT_EQ(sign, c.sign) << "'" << c.a << "' vs '" << c.b << "'";
    EXPECT_EQ(GbkEqualNoCase(c.a, c.b), c.sign == 0);
    int back = GbkCompareNoCase(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign);
  }
}

}  // namespace

namespace {

// On random byte strings the comparison agrees with comparing the upper-cased texts
// byte-wise (unsigned), and upper-casing keeps every byte that is not an ASCII letter
// outside a double-byte character.
TEST(RuntimeCaseFold, RandomTextsAgreeWithFoldedComparison) {
  uint32_t s = 12345;
  auto next = [&s] {
    s = s * 1103515245u + 12345u;
    return s >> 16;
  };
  const char alphabet[] = {'a', 'A', 'z', 'Z', '0', '\x81', '\x82', '\xFE', '\xFF', '\x80', 'q', 'Q'};
  for (int round = 0; round < 5000; ++round) {
    std::string a, b;
    size_t na = next() % 6, nb = next() % 6;
    for (size_t i = 0; i < na; ++i) a += alphabet[next() % sizeof alphabet];
    // b is often a case variant of a, so equal folds are common.
    if (next() % 2) {
      b = a;
      for (char& c : b)
        if (next() % 2) c = (c >= 'a' && c <= 'z') ? char(c - 32) : (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    } else {
      for (size_t i = 0; i < nb; ++i) b += alphabet[next() % sizeof alphabet];
    }
    int direct = GbkCompareNoCase(a, b);
    int oracle = GbkToUpper(a).compare(GbkToUpper(b));
    ASSERT_EQ((direct > 0) - (direct < 0), (oracle > 0) - (oracle < 0)) << round;
    ASSERT_EQ(GbkToUpper(a).size(), a.size());
  }
}

}  // namespace
