/*
 * Pins the edge results of the number helpers: truncation to 32 bits, index clamping, and
 * formatting and parsing that keep the decimal point under any locale tried here. The locale test
 * changes process-wide state and puts it back at its end.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cmath>
#include <limits>

#include "runtime/BoundedFormat.h"
#include "runtime/Numbers.h"

namespace {

// Fractions are dropped toward zero, so 2147483647.9 still fits, while 2147483648.0 does not and
// gives INT32_MIN. NaN and the infinities give the same value, so a result of INT32_MIN alone does
// not tell an overflow from a true -2147483648.
TEST(RuntimeNumbers, TruncToInt32Table) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double v;
    int want;
  } cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {2.9, 2},
      {-2.9, -2},
      {2147483647.0, INT32_MAX},
      {2147483647.9, INT32_MAX},
      {2147483648.0, INT32_MIN},
      {-2147483648.0, INT32_MIN},
      {-2147483648.9, INT32_MIN},
      {-2147483649.0, INT32_MIN},
      {DBL_MAX, INT32_MIN},
      {std::nextafter(DBL_MAX, 0.0), INT32_MIN},
      {-DBL_MAX, INT32_MIN},
      {inf, INT32_MIN},
      {-inf, INT32_MIN},
      {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
      {DBL_EPSILON, 0},
      {1e-300, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TruncToInt32(c.v), c.want) << c.v;
}

TEST(RuntimeNumbers, ClampIndex) {
  EXPECT_EQ(ClampIndex(5, 0, 9), 5);
  EXPECT_EQ(ClampIndex(-1, 0, 9), 0);
  EXPECT_EQ(ClampIndex(INT64_MAX, 0, 9), 9);
  // The value needs 64 bits: narrowed to 32 it would wrap to 2147483638 and clamp to 3 instead of
  // -3.
  EXPECT_EQ(ClampIndex(static_cast<int64_t>(INT32_MIN) - 10, -3, 3), -3);
}

TEST(RuntimeNumbers, FormatAndParseIgnoreTheLocale) {
  // A locale with a decimal comma, if installed, must not change the results.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // A later setlocale call may overwrite the returned text, so it is copied first.
  std::string saved = old != nullptr ? old : "C";
  bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  if (switched) {
    char plain[16];
    std::snprintf(plain, sizeof plain, "%.2f", 3.14159);
    EXPECT_STREQ(plain, "3,14");  // the C library itself now writes a comma
    char bounded[16];
    FormatBounded(bounded, sizeof bounded, "%.2f", 3.14159);
    EXPECT_STREQ(bounded, "3.14");
    // 0.25 is exact in binary, and the tie rounds to the even digit.
    EXPECT_EQ(FormatString("%.1f", 0.25), "0.2");
  }
  EXPECT_EQ(FormatFixed(3.14159, 2), "3.14");
  EXPECT_EQ(FormatFixed(-0.5, 0), "-0");
  EXPECT_EQ(FormatFixed(2.5, 3), "2.500");
  EXPECT_EQ(ParseDouble("  12.75abc"), 12.75);
  EXPECT_EQ(ParseLong("  -42.9"), -42);
  std::setlocale(LC_NUMERIC, saved.c_str());
  if (!switched) GTEST_LOG_(INFO) << "de_DE.UTF-8 not installed; checked in the C locale only";
}

TEST(RuntimeNumbers, ParseWithoutNumberGivesZero) {
  EXPECT_EQ(ParseDouble(""), 0.0);
  EXPECT_EQ(ParseDouble("abc"), 0.0);
  EXPECT_EQ(ParseLong("x1"), 0);
  EXPECT_EQ(ParseLong("99999999999999999999999"), LONG_MAX);
  // The view is not read past its end.
  std::string_view part("123456", 3);
  EXPECT_EQ(ParseLong(part), 123);
  EXPECT_EQ(ParseDouble(std::string_view("1.55", 3)), 1.5);
}

TEST(RuntimeNumbers, FormatHugeValuesWhole) {
  std::string s = FormatFixed(DBL_MAX, 2);
  // DBL_MAX has 309 digits before the point; the other three characters are ".00".
  EXPECT_EQ(s.size(), 309u + 3u);
  EXPECT_EQ(s.substr(s.size() - 3), ".00");
}

}  // namespace
