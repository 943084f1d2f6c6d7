/*
 * Checks text output into fixed buffers for GBK, where a cut must not split a double-byte
 * character. Bounded formatting and copying drop a trailing half character and still terminate the
 * result; the cut-length function gives that boundary as a number.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/BoundedFormat.h"

namespace {

TEST(RuntimeBoundedFormat, FitsWhole) {
  char buf[64];
  EXPECT_EQ(FormatBounded(buf, sizeof buf, "line:%d;col:%d;%s", 3, 7, "x"), 14);
  EXPECT_STREQ(buf, "line:3;col:7;x");
}

TEST(RuntimeBoundedFormat, CutsAtCharacterBoundary) {
  // "ab" then two double-byte characters: a 5-byte buffer holds "ab" + one character.
  const std::string text = "ab\xCA\xFD\xD6\xB5";
  char buf[6];
  std::memset(buf, 'Z', sizeof buf);
  // The terminator takes one byte, so size 6 leaves five for text; the fifth would be the lone
  // lead byte 0xD6 and is dropped. The result counts bytes kept, not the full 6 that snprintf
  // would return.
  EXPECT_EQ(FormatBounded(buf, 6, "%s", text.c_str()), 4);
  EXPECT_STREQ(buf, "ab\xCA\xFD");
  // Five bytes: room for "ab" and one and a half characters; the half is dropped.
  char small[5];
  EXPECT_EQ(FormatBounded(small, sizeof small, "%s", text.c_str()), 4);
  EXPECT_STREQ(small, "ab\xCA\xFD");
  char tiny[4];
  EXPECT_EQ(FormatBounded(tiny, sizeof tiny, "%s", text.c_str()), 2);
  EXPECT_STREQ(tiny, "ab");
}

TEST(RuntimeBoundedFormat, DegenerateBuffers) {
  EXPECT_EQ(FormatBounded(nullptr, 10, "x"), 0);
  char one[1] = {'Q'};
  EXPECT_EQ(FormatBounded(one, 1, "%s", "abc"), 0);
  EXPECT_EQ(one[0], '\0');
  char zero[1] = {'Q'};
  EXPECT_EQ(FormatBounded(zero, 0, "%s", "abc"), 0);
  EXPECT_EQ(zero[0], 'Q');
}

TEST(RuntimeBoundedFormat, CopyBoundedSameRule) {
  char buf[4];
  CopyBounded(buf, sizeof buf, "a\xCA\xFD\xD6\xB5");
  EXPECT_STREQ(buf, "a\xCA\xFD");
  CopyBounded(buf, sizeof buf, "");
  EXPECT_STREQ(buf, "");
  // The view ends after two bytes with 'z' next in memory, so the copy must go by length, not by
  // terminator.
  CopyBounded(buf, sizeof buf, std::string_view("xyz\0w", 5).substr(0, 2));
  EXPECT_STREQ(buf, "xy");
}

TEST(RuntimeBoundedFormat, GbkCutLengthTable) {
  const std::string s = "a\xCA\xFD" "b";
  EXPECT_EQ(GbkCutLength(s, 10), 4u);
  EXPECT_EQ(GbkCutLength(s, 4), 4u);
  EXPECT_EQ(GbkCutLength(s, 3), 3u);
  EXPECT_EQ(GbkCutLength(s, 2), 1u);
  EXPECT_EQ(GbkCutLength(s, 0), 0u);
  EXPECT_EQ(GbkCutLength("", 0), 0u);
}

TEST(RuntimeBoundedFormat, FormatStringHasNoLimit) {
  std::string big(5000, 'x');
  EXPECT_EQ(FormatString("<%s>", big.c_str()), "<" + big + ">");
  // The double nearest 1.005 lies slightly below it, hence 1.00 and not 1.01.
  EXPECT_EQ(FormatString("%.2f", 1.005), "1.00");
}

}  // namespace
