// The string built-ins: number texts, byte cuts that keep whole GBK characters, the
// character-aware search, and the handlers as the evaluator calls them.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/HandlerCallFixture.h"
#include "builtins/Handlers.h"
#include "builtins/StringText.h"

namespace {

namespace t = lumo::text;
constexpr double N0 = DBL_MAX;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// "A", the two characters of "中文" (D6 D0, CE C4) and "B": six bytes, character starts 0, 1,
// 3, 5.
const std::string kMixed = "A\xD6\xD0\xCE\xC4" "B";

TEST(StringText, NumberText) {
  struct Case {
    double v;
    int64_t decimals;
    const char* want;
  };
  const Case cases[] = {
      {12.5, 2, "12.5"},    {12.46, 1, "12.5"},  {100, 0, "100"},   {0, 0, "0"},
      {0, 3, "0."},         {2, 3, "2."},        {1.5, 3, "1.5"},   {-3.27, 1, "-3.3"},
      {1.26, 1, "1.3"},     {3, 0, "3"},         {0.5, 3, "0.5"},   {1.7, -2, "2"},
      {1.0 / 3, 25, "0.33333333333333331483"},  // decimals limited to 20
      {1.0 / 3, INT64_MIN, "0"},
      {250, 2, "250."},     {1e21, 0, "1000000000000000000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t::NumberText(c.v, c.decimals), c.want) << c.v << " with " << c.decimals;
  }
  // The largest double prints in full: 309 digits and the point (its decimals were zeros).
  const std::string big = t::NumberText(DBL_MAX, 2);
  EXPECT_EQ(big.size(), 310u);
  EXPECT_EQ(big.rfind("17976931348623157", 0), 0u);
  EXPECT_EQ(big.back(), '.');
  EXPECT_EQ(t::NumberText(-INFINITY, 2), "-inf");
}

// Like the 32-bit count rule, in 64 bits: a value outside the int64 range, the null value,
// an infinity and NaN all become INT64_MIN.
TEST(StringText, TruncToInt64MapsOutOfRangeToTheMinimum) {
  EXPECT_EQ(t::TruncToInt64(3e9), 3000000000LL);
  EXPECT_EQ(t::TruncToInt64(-2.9), -2);
  EXPECT_EQ(t::TruncToInt64(N0), INT64_MIN);
  EXPECT_EQ(t::TruncToInt64(-N0), INT64_MIN);
  EXPECT_EQ(t::TruncToInt64(kNaN), INT64_MIN);
  EXPECT_EQ(t::TruncToInt64(INFINITY), INT64_MIN);
  EXPECT_EQ(t::TruncToInt64(9223372036854775808.0), INT64_MIN);  // 2^63
  EXPECT_EQ(t::TruncToInt64(9223372036854774784.0), 9223372036854774784LL);  // 2^63 - 1024
  EXPECT_EQ(t::TruncToInt64(-9223372036854775808.0), INT64_MIN);
}

TEST(StringText, LeftAndRightCutWholeCharacters) {
  struct Case {
    bool left;
    std::string s;
    double n;
    std::string want;
  };
  const Case cases[] = {
      {true, "ABCDE", 2, "AB"},         {true, "ABCDE", 5, "ABCDE"},
      {true, "ABCDE", 9, "ABCDE"},      {true, "ABCDE", 0, ""},
      {true, "ABCDE", -1, ""},          {false, "ABCDE", 2, "DE"},
      {true, "ABCDE", 2.9, "AB"},       {true, "ABCDE", N0, "ABCDE"},
      {true, "ABCDE", 3e9, "ABCDE"},    {true, "ABCDE", kNaN, ""},
      {false, "ABCDE", kNaN, ""},       {false, "ABCDE", N0, "ABCDE"},
      // Inside a double-byte character the cut moves to the character's edge.
      {true, kMixed, 2, "A"},           {true, kMixed, 3, "A\xD6\xD0"},
      {true, kMixed, 4, "A\xD6\xD0"},   {true, "\xD6\xD0", 1, ""},
      {false, kMixed, 2, "B"},          {false, kMixed, 3, "\xCE\xC4" "B"},
      {false, kMixed, 4, "\xCE\xC4" "B"}, {false, kMixed, 5, "\xD6\xD0\xCE\xC4" "B"},
      {false, "\xD6\xD0", 1, ""},
      // A trail byte that looks like ASCII belongs to its character.
      {true, "\x81\x41Z", 1, ""},       {false, "Z\x81\x41", 1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.left ? t::LeftBytes(c.s, c.n) : t::RightBytes(c.s, c.n), c.want)
        << (c.left ? "left " : "right ") << c.n << " of " << c.s;
  }
}

TEST(StringText, MidClampsOffsetsAndCountsToTheText) {
  struct Case {
    std::string s;
    double n, m;
    std::string want;
  };
  const Case cases[] = {
      {"ABCDE", 2, 3, "BCD"},   {"ABCDE", 0, 2, "AB"},    {"ABCDE", 4, 10, "DE"},
      {"ABCDE", 7, 1, ""},      {"ABCDE", 2, -1, ""},     {"ABCDE", 6, 1, ""},
      {"ABCDE", -5, 2, "AB"},   {"ABCDE", 3e9, 2, ""},    {"ABCDE", 1, 3e9, "ABCDE"},
      // A null (or otherwise out-of-range) start counts from the first byte, a null count is 0.
      {"ABCDE", N0, 2, "AB"},   {"ABCDE", 2, N0, ""},     {"ABCDE", -N0, 2, "AB"},
      {"ABCDE", INFINITY, 2, "AB"}, {"ABCDE", 2, INFINITY, ""}, {"ABCDE", 1e19, 3, "ABC"},
      {"ABCDE", 1e18, 1, ""},   {"ABCDE", 3, 1e18, "CDE"},
      {"ABCDE", 2, kNaN, ""},   {"ABCDE", kNaN, 2, "AB"}, {"", 1, 1, ""},
      {"ABCDE", 5, 1, "E"},     {"ABCDE", -3e9, 3e9, "ABCDE"},
      // Only the characters wholly inside the byte range.
      {kMixed, 2, 2, "\xD6\xD0"},  {kMixed, 3, 2, ""},  {kMixed, 3, 3, "\xCE\xC4"},
      {kMixed, 2, 3, "\xD6\xD0"},  {kMixed, 1, 6, kMixed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t::MidBytes(c.s, c.n, c.m), c.want) << c.s << " " << c.n << " " << c.m;
  }
}

TEST(StringText, FindMatchesAtCharacterStartsOnly) {
  struct Case {
    std::string s, needle;
    double n;
    int64_t want;
  };
  const Case cases[] = {
      {"ABCABC", "BC", 1, 1},   {"ABCABC", "BC", 3, 4},  {"ABCABC", "BC", 7, -1},
      {"ABCABC", "X", 1, -1},   {"ABCABC", "BC", 0, -1}, {"ABCABC", "", 2, 1},
      {"ABCABC", "", 7, 6},     {"ABCABC", "BC", N0, -1}, {"ABCABC", "BC", 3e9, -1},
      {"ABCABC", "BC", -3e9, -1}, {"ABCABC", "BC", kNaN, -1}, {"ABCABC", "ABCABCA", 1, -1},
      {"\x81\x41" "A", "A", 1, 2},     // the 0x41 at byte 1 is a trail byte
      {"\x81\x41" "A", "A", 2, 2},     // a start inside a character moves to the next one
      {kMixed, "\xD0\xCE", 1, -1},     // the tail of one character and the head of the next
      {kMixed, "\xCE\xC4", 1, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t::FindFrom(c.s, c.needle, c.n), c.want) << c.s << " / " << c.needle << " " << c.n;
  }
}

// ---- Handlers -------------------------------------------------------------------------

TEST(StringBuiltins, CutsReadTheirNumbersOnTheFirstBar) {
  EXPECT_EQ(HandlerCall(3).Text("ABCDE").Number({2, 4, 4}).String(Builtin_STRLEFT), "AB");
  EXPECT_EQ(HandlerCall(3).Text("ABCDE").Number({2, 4, 4}).String(Builtin_STRRIGHT), "DE");
  EXPECT_EQ(HandlerCall(3).Text("ABCDE").Number({2, 1, 1}).Number({3, 1, 1}).String(Builtin_STRMID),
            "BCD");
  EXPECT_EQ(HandlerCall(3).Text("ABCABC").Text("BC").Number({3, 1, 1}).Numbers(Builtin_STRFIND),
            (std::vector<double>{4, 4, 4}));
  // No bars: the result stays as it came.
  EXPECT_EQ(HandlerCall(0).Text("ABCDE").Number({}).String(Builtin_STRLEFT), "");
  EXPECT_TRUE(HandlerCall(0).Text("ABC").Text("B").Number({}).Numbers(Builtin_STRFIND).empty());
}

TEST(StringBuiltins, TextsAndComparisons) {
  EXPECT_EQ(HandlerCall(2).Text("ab").Text("\xD6\xD0").Text("c").String(Builtin_STRCAT, true),
            "ab\xD6\xD0" "c");
  EXPECT_EQ(HandlerCall(2).Text("aB\x81\x61z").String(Builtin_UPPERSTR), "AB\x81\x61Z");
  EXPECT_EQ(HandlerCall(2).Text("aB\x81\x41Z").String(Builtin_LOWERSTR), "ab\x81\x41z");
  struct Cmp {
    const char *a, *b;
    double want;
  };
  const Cmp cmps[] = {{"abc", "ABD", -1}, {"ABC", "abc", 0}, {"abd", "ABC", 1}, {"ab", "abc", -1}};
  for (const Cmp& c : cmps) {
    EXPECT_EQ(HandlerCall(2).Text(c.a).Text(c.b).Numbers(Builtin_STRCMP),
              (std::vector<double>{c.want, c.want}))
        << c.a << " " << c.b;
  }
  struct Num {
    const char* s;
    double want;
  };
  const Num nums[] = {{"12.5abc", 12.5}, {"abc", 0}, {"  -3e2", -300}, {"", 0}};
  for (const Num& c : nums) {
    EXPECT_EQ(HandlerCall(2).Text(c.s).Numbers(Builtin_STR2CON), (std::vector<double>{c.want, c.want}));
    EXPECT_EQ(HandlerCall(2).Text(c.s).Numbers(Builtin_STRTONUM), (std::vector<double>{c.want, c.want}));
  }
}

// The comparison folds letters to lower case before comparing bytes, so the six characters
// between 'Z' and 'a' ([ \\ ] ^ _ `) sort before every letter.
TEST(StringBuiltins, StrcmpOrdersLikeALowerCaseFold) {
  struct Cmp {
    const char *a, *b;
    double want;
  };
  const Cmp cmps[] = {
      {"_", "a", -1},      {"a", "_", 1},      {"_", "A", -1},       {"A_B", "AAB", -1},
      {"[", "b", -1},      {"`", "Z", -1},     {"Z", "`", 1},        {"^x", "Bx", -1},
      {"@", "a", -1},      {"{", "Z", 1},      {"\xD6\xD0", "z", 1}, {"a\xD6\xD0", "A\xD6\xD0", 0},
  };
  for (const Cmp& c : cmps) {
    EXPECT_EQ(HandlerCall(1).Text(c.a).Text(c.b).Numbers(Builtin_STRCMP), (std::vector<double>{c.want}))
        << c.a << " " << c.b;
  }
}

// Only a decimal number is read: no hexadecimal, no infinity or NaN words.
TEST(StringBuiltins, Str2ConReadsTheLeadingDecimalNumberOnly) {
  struct Num {
    const char* s;
    double want;
  };
  const Num nums[] = {
      {"0x1A", 0},        {"0X10", 0},      {"inf", 0},         {"-INFINITY", 0},
      {"nan", 0},         {"NaN(1)", 0},    {" \t\n+.5e1x", 5}, {"1e", 1},
      {"1e+", 1},         {"2E-1", 0.2},    {"-", 0},           {".", 0},
      {"-.e1", 0},        {"5.", 5},        {"1,5", 1},         {"007", 7},
      {"\v\f\r-12.25abc", -12.25},       {"1.5e+2.7", 150},  {"0x", 0},
  };
  for (const Num& c : nums) {
    EXPECT_EQ(HandlerCall(1).Text(c.s).Numbers(Builtin_STR2CON), (std::vector<double>{c.want})) << c.s;
    EXPECT_EQ(HandlerCall(1).Text(c.s).Numbers(Builtin_STRTONUM), (std::vector<double>{c.want})) << c.s;
  }
  // Beyond the range of a double: the runtime's overflow value, as atof gives it.
  EXPECT_EQ(HandlerCall(1).Text("1e999").Numbers(Builtin_STR2CON), (std::vector<double>{HUGE_VAL}));
}

TEST(StringBuiltins, NumberToTextReadsTheLastBar) {
  struct Case {
    BuiltinHandler h;
    std::vector<double> x, n;  // n empty: the one-argument forms
    const char* want;
  };
  const Case cases[] = {
      {Builtin_CON2STR, {7, 12.5}, {0, 2}, "12.5"},
      {Builtin_CON2STR, {N0, 12.46}, {N0, 1}, "12.5"},
      {Builtin_CON2STR, {1, 100}, {1, 0}, "100"},
      {Builtin_CON2STR, {1, 0}, {1, 3}, "0."},
      {Builtin_CON2STR, {5, N0}, {2, 2}, ""},
      {Builtin_CON2STR, {5, 5}, {2, N0}, ""},
      {Builtin_CON2STR, {5, 1.25}, {2, -4}, "1"},
      {Builtin_CON2STR, {5, DBL_MIN}, {2, 1e10}, "0."},  // 20 decimals, all zero
      {Builtin_NUMTOSTRN, {0, 2.5}, {0, 0}, "2"},
      {Builtin_NUMTOSTR, {9, 1.5}, {}, "1.5"},
      {Builtin_NUMTOSTR, {9, 2}, {}, "2."},
      {Builtin_STR, {9, 0}, {}, "0."},  // "0.000" trimmed, as CON2STR(0, 3)
      {Builtin_STR, {9, N0}, {}, ""},
      {Builtin_STR, {9, 1.23456}, {}, "1.235"},
  };
  for (const Case& c : cases) {
    HandlerCall call(2);
    call.Number(c.x);
    if (!c.n.empty()) call.Number(c.n);
    EXPECT_EQ(call.String(c.h), c.want) << c.want;
  }
}

TEST(StringBuiltins, Var2StrFormatsEveryBar) {
  EXPECT_EQ(HandlerCall(3).Number({1.26, N0, 3}).Same(1).Strings(Builtin_VAR2STR),
            (std::vector<std::string>{"1.3", "", "3."}));
  EXPECT_EQ(HandlerCall(3).Number({1.26, N0, 3}).Same(0).Strings(Builtin_VAR2STR),
            (std::vector<std::string>{"1", "", "3"}));
  // Decimals bar by bar, a null count, and a value far wider than any fixed buffer.
  const auto got = HandlerCall(3).Number({2.5, 2.5, -DBL_MAX}).Number({1, N0, 25}).Strings(Builtin_VAR2STR);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], "2.5");
  EXPECT_EQ(got[1], "");
  EXPECT_EQ(got[2].size(), 311u);  // '-', 309 digits, '.'
  EXPECT_TRUE(HandlerCall(0).Number({}).Number({}).Strings(Builtin_VAR2STR).empty());
}

TEST(StringBuiltins, VarcatJoinsEachBar) {
  EXPECT_EQ(HandlerCall(2).Text("A=").Number({1, N0}).Strings(Builtin_VARCAT, true),
            (std::vector<std::string>{"A=1.", "A=null"}));
  EXPECT_EQ(HandlerCall(1).Same(0.5).Strings(Builtin_VARCAT, true), (std::vector<std::string>{"0.5"}));
  // A list gives its entry of the bar; past the end of a short list, nothing.
  EXPECT_EQ(HandlerCall(3).List({"x", "y"}).Text("|").Number({1.25, 2, 1234.5678}).Strings(Builtin_VARCAT, true),
            (std::vector<std::string>{"x|1.25", "y|2.", "|1234.568"}));
  EXPECT_TRUE(HandlerCall(3).Strings(Builtin_VARCAT, true).empty());
}

TEST(StringBuiltins, ArgumentsOfAnotherTypeAreNeverReadAsTheExpectedOne) {
  // A number where a text belongs, a text where a number belongs: the result stays as it came.
  EXPECT_EQ(HandlerCall(2).Same(5).Same(2).String(Builtin_STRLEFT), "");
  EXPECT_EQ(HandlerCall(2).Text("ABC").Text("2").String(Builtin_STRLEFT), "");
  EXPECT_EQ(HandlerCall(2).List({"a", "b"}).Same(1).String(Builtin_STRRIGHT), "");
  EXPECT_EQ(HandlerCall(2).Text("1").Same(2).String(Builtin_CON2STR), "");
  EXPECT_EQ(HandlerCall(2).Text("AB").Same(1).Text("C").String(Builtin_STRCAT, true), "ABC");
  EXPECT_EQ(HandlerCall(2).Same(1).Numbers(Builtin_STRCMP), (std::vector<double>{N0, N0}));
  EXPECT_TRUE(HandlerCall(2).List({"1"}).Same(1).Strings(Builtin_VAR2STR).empty());
}

}  // namespace
