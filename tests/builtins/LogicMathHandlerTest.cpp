// The logic and maths handlers as the dispatcher calls them: payload arrays of series.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ParserBase.h"
#include "builtins/Handlers.h"
#include "runtime/Random.h"
#include "tests/support/SeriesCheck.h"
#include "tests/support/PayloadCall.h"

namespace {

using namespace lumo::testsupport;

// Expected result for arguments outside a function's domain, such as ACOS of 2 or SQRT of -1. It
// differs from N0, which stands for a bar with no input value.
const double NaN = std::nan("");
const double Inf = INFINITY;

// The first series sets the bar count, so args must not be empty. The pointers refer to the
// elements of args, which outlive the call. Giving payloadCount lets a test announce fewer
// arguments than it supplies.
Series Call(BuiltinHandler h, const std::vector<Series>& args, CMyParserBase* parser = nullptr,
            int payloadCount = -1) {
  std::vector<const Series*> series;
  for (const Series& s : args) series.push_back(&s);
  return lumo::testsupport::CallOnPayloads(h, static_cast<int>(args[0].size()), series, {payloadCount, parser});
}

struct Case {
  const char* name;
  BuiltinHandler handler;
  std::vector<Series> args;
  Series want;
};

TEST(LogicMathHandler, EachHandlerComputesItsRule) {
  const Series n3(4, 3.0), n2(4, 2.0), n0(4, 0.0);
  // Each row checks one handler's argument order as well as its rule. LAST with A = 3 and B = 1
  // gives 1 on bar 3, because bars 0 to 2 hold and the bar's own 0 lies outside the window. IF and
  // IFN send a null condition to opposite sides, 22 and 12. SIGN takes 1e-6 as positive, whereas
  // SGN still takes it as 0. RAND is tested with N = 1, where the result does not depend on the
  // sequence.
  const Case cases[] = {
      {"CROSS", Builtin_CROSS, {{1, 3, 1, 3}, {2, 2, 2, 2}}, {0, 1, 0, 1}},
      {"LONGCROSS", Builtin_LONGCROSS, {{1, 1, 1, 3}, {2, 2, 2, 2}, n3}, {N0, N0, N0, 1}},
      {"UPNDAY", Builtin_UPNDAY, {{1, 2, 3, 3}, n2}, {N0, N0, 1, 0}},
      {"DOWNNDAY", Builtin_DOWNNDAY, {{3, 2, 1, 1}, n2}, {N0, N0, 1, 0}},
      {"NDAY", Builtin_NDAY, {{3, 3, 1, 3}, {2, 2, 2, 2}, n2}, {N0, 1, 0, 0}},
      {"EXIST", Builtin_EXIST, {{1, 0, 0, 0}, n3}, {N0, N0, 1, 0}},
      {"EVERY", Builtin_EVERY, {{1, 1, 1, 0}, n3}, {N0, N0, 1, 0}},
      {"ANY", Builtin_ANY, {{1, 0, 1, 0}, n0}, {1, 0, 1, 0}},
      {"ALL", Builtin_ALL, {{1, 1, 0, 1}, n2}, {N0, 1, 0, 0}},
      {"LAST", Builtin_LAST, {{1, 1, 1, 0}, n3, {1, 1, 1, 1}}, {N0, N0, N0, 1}},
      {"IF", Builtin_IF, {{1, 0, N0, 2}, {10, 11, 12, 13}, {20, 21, 22, 23}}, {10, 21, 22, 13}},
      {"IFN", Builtin_IFN, {{1, 0, N0, 2}, {10, 11, 12, 13}, {20, 21, 22, 23}}, {20, 11, 12, 23}},
      {"RANGE", Builtin_RANGE, {{5, 7, 7, N0}, {5, 10, 5, 5}, {10, 5, 10, 10}}, {0, 1, 1, N0}},
      {"BETWEEN", Builtin_BETWEEN, {{5, 7, 7, N0}, {5, 10, 5, 5}, {10, 5, 10, 10}}, {0, 1, 1, N0}},
      {"MAX", Builtin_MAX, {{N0, 3, 1, N0}, {5, N0, 2, N0}}, {5, 3, 2, N0}},
      {"MIN", Builtin_MIN, {{N0, 3, 1, N0}, {5, N0, 2, N0}}, {5, 3, 1, N0}},
      {"ABS", Builtin_ABS, {{-2, N0, 0.5, -Inf}}, {2, N0, 0.5, Inf}},
      {"ACOS", Builtin_ACOS, {{1, N0, 2, -1}}, {0, N0, NaN, M_PI}},
      {"ASIN", Builtin_ASIN, {{0, N0, -2, 1}}, {0, N0, NaN, M_PI / 2}},
      {"ATAN", Builtin_ATAN, {{0, N0, Inf, -Inf}}, {0, N0, M_PI / 2, -M_PI / 2}},
      {"COS", Builtin_COS, {{0, N0, 0, 0}}, {1, N0, 1, 1}},
      {"SIN", Builtin_SIN, {{0, N0, -0.0, 0}}, {0, N0, -0.0, 0}},
      {"TAN", Builtin_TAN, {{0, N0, 0, 0}}, {0, N0, 0, 0}},
      {"EXP", Builtin_EXP, {{0, N0, -Inf, 1e6}}, {1, N0, 0, Inf}},
      {"LN", Builtin_LN, {{1, N0, 0, -1}}, {0, N0, -Inf, NaN}},
      {"LOG", Builtin_LOG, {{1000, N0, 0.01, -1}}, {3, N0, -2, NaN}},
      {"SQRT", Builtin_SQRT, {{16, N0, -1, 2.25}}, {4, N0, NaN, 1.5}},
      {"POW", Builtin_POW, {{2, N0, 2, 9}, {10, 2, N0, 0.5}}, {1024, N0, N0, 3}},
      {"CEILING", Builtin_CEILING, {{-1.5, N0, 1.2, 3}}, {-1, N0, 2, 3}},
      {"FLOOR", Builtin_FLOOR, {{-1.5, N0, 1.8, 3}}, {-2, N0, 1, 3}},
      {"INTPART", Builtin_INTPART, {{-2.5, N0, 3e9, 7.9}}, {-2, N0, 3e9, 7}},
      {"FRACPART", Builtin_FRACPART, {{-2.5, N0, 3e9, 7.75}}, {-0.5, N0, 0, 0.75}},
      {"ROUND", Builtin_ROUND, {{2.5, N0, -2.5, 2.45}}, {3, N0, -3, 2}},
      {"SIGN", Builtin_SIGN, {{1e-6, N0, -3, 1e-17}}, {1, N0, -1, 0}},
      {"SGN", Builtin_SGN, {{1e-6, N0, -3, 2e-6}}, {0, N0, -1, 1}},
      {"RAND(1)", Builtin_RAND, {{1, 1, N0, 0.5}}, {1, 1, N0, N0}},
  };
  for (const Case& c : cases) {
    const Series got = Call(c.handler, c.args);
    // Comparing bits lets an expected NaN match and keeps -0.0 apart from 0, which the SIN row
    // relies on.
    EXPECT_TRUE(SameBits(got, c.want)) << c.name;
  }
}

TEST(LogicMathHandler, MissingPayloadsLeaveTheOutputNull) {
  const Series x = {1, 2, 3}, allNull(3, N0);
  EXPECT_EQ(Call(Builtin_CROSS, {x, x}, nullptr, 1), allNull);
  // IF needs three series and gets two, so it has to leave the output alone.
  EXPECT_EQ(Call(Builtin_IF, {x, x}, nullptr), allNull);
  EXPECT_EQ(Call(Builtin_ABS, {x}, nullptr, 0), allNull);
  Series out(3, N0);
  // The count passed for this array is 2, but its second entry is null. Checking the count alone
  // would not be enough.
  void* payloads[2] = {const_cast<double*>(x.data()), nullptr};
  Builtin_MAX(nullptr, 0, 3, out.data(), nullptr, payloads, 2);
  EXPECT_EQ(out, allNull);
  Builtin_CROSS(nullptr, 0, 0, out.data(), nullptr, payloads, 2);  // zero bars: nothing written
  EXPECT_EQ(out, allNull);
}

TEST(LogicMathHandler, TestSkipSetsTheStopFlagOnAZeroBarOnly) {
  struct SkipCase {
    Series x;
    bool stops;
  };
  // Only a value that passes the zero test stops the formula. Null bars do not, nor does a
  // negative value, but 1e-17 is close enough to 0 to count.
  const SkipCase cases[] = {
      {{1, 1, 0, 1}, true},
      {{N0, N0, N0}, false},
      {{2, N0, -1}, false},
      {{N0, 1e-17}, true},
  };
  for (const SkipCase& c : cases) {
    // A new parser for each case keeps a stop flag set by one case from showing up in the next.
    CMyParserBase parser;
    const Series out = Call(Builtin_TESTSKIP, {c.x}, &parser);
    // The handler acts through the parser's flag alone; its output series stays null whether or
    // not it stops.
    EXPECT_EQ(out, Series(c.x.size(), N0));
    EXPECT_EQ(parser.m_bSkip, c.stops ? 1 : 0);
  }
  // No parser: nothing to stop, nothing written.
  EXPECT_EQ(Call(Builtin_TESTSKIP, {{0, 0}}), Series(2, N0));
}

TEST(LogicMathHandler, RandStaysWithinOneToN) {
  // The seed makes the run repeatable and is the start of the sequence recomputed below.
  SeedRandom(99);
  const Series n(5000, 3.0);
  const Series got = Call(Builtin_RAND, {n});
  bool seen[4] = {};
  for (double v : got) {
    // This has to be fatal, because the value is used as an index into seen on the next line.
    ASSERT_TRUE(v == 1 || v == 2 || v == 3) << v;
    seen[static_cast<int>(v)] = true;
  }
  EXPECT_TRUE(seen[1] && seen[2] && seen[3]);
  // The classic sequence from seed 99, mod 3 plus 1, bar after bar.
  uint32_t s = 99;
  for (int i = 0; i < 50; ++i) {
    // Unsigned arithmetic wraps at 32 bits, as the generator needs. Seed 99 first becomes
    // 23718298; shifted right by 16 that is 361, and 361 % 3 + 1 gives 2 for bar 0. Agreement on
    // 50 bars also shows that each bar draws exactly once.
    s = s * 214013u + 2531011u;
    EXPECT_EQ(got[i], static_cast<double>(((s >> 16) & 0x7FFF) % 3 + 1)) << i;
  }
}

}  // namespace
