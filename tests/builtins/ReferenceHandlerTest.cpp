// The reference and bar-counting handlers as the dispatcher (or another family) calls them:
// payload arrays of series, the output pre-filled with the null value.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "ParserBase.h"
#include "builtins/Handlers.h"
#include "tests/support/PayloadCall.h"

namespace {

// The null value, which the output holds before a handler runs.
constexpr double N0 = DBL_MAX;
using Series = std::vector<double>;

// With the end marker that follows the payloads.
Series Call(BuiltinHandler h, int bars, std::vector<const Series*> args, int payloadCount = -1,
            CMyParserBase* parser = nullptr) {
  // A payloadCount below the number of args hides the trailing payloads from the handler; the test
  // of missing payloads relies on this.
  return lumo::testsupport::CallOnPayloads(h, bars, args, {payloadCount, parser, true});
}

// The equal 7s at bars 3 and 4 pin down the ties: HHVBARS gives 0 at bar 4, so the later bar wins,
// and TOPRANGE gives 0 there, so an equal value ends the count.
const Series kX = {4, 9, 2, 7, 7, 1};
const Series kThree(6, 3.0), kOne(6, 1.0), kMinusOne(6, -1.0), kTen(6, 10.0);
const Series kCond = {0, 1, 0, 0, 1, 0};

TEST(ReferenceHandler, EachHandlerRunsItsKernel) {
  using Case = lumo::testsupport::HandlerCase;
  // SUMBAR counts bars backwards until the sum reaches 10: at bar 3, 7 + 2 = 9 is too little and
  // adding 9 makes 18, hence 3. Bar 0 has only 4 and stays null. Where no earlier bar exists, REF
  // gives null, REFV the bar's own value and REFXV with -1 gives 0.
  const Case cases[] = {
      {"REF", Builtin_REF, {&kX, &kOne}, {N0, 4, 9, 2, 7, 7}},
      {"HHV", Builtin_HHV, {&kX, &kThree}, {4, 9, 9, 9, 7, 7}},
      {"LLV", Builtin_LLV, {&kX, &kThree}, {4, 4, 2, 2, 2, 1}},
      {"HHVBARS", Builtin_HHVBARS, {&kX, &kThree}, {0, 0, 1, 2, 0, 1}},
      {"LLVBARS", Builtin_LLVBARS, {&kX, &kThree}, {0, 1, 0, 1, 2, 0}},
      {"REFV", Builtin_REFV, {&kX, &kOne}, {4, 4, 9, 2, 7, 7}},
      {"REFX", Builtin_REFX, {&kX, &kOne}, {9, 2, 7, 7, 1, N0}},
      {"REFXV", Builtin_REFXV, {&kX, &kMinusOne}, {0, 4, 9, 2, 7, 7}},
      {"CONST", Builtin_CONST, {&kX}, Series(6, 1.0)},
      {"REVERSE", Builtin_REVERSE, {&kX}, {-4, -9, -2, -7, -7, -1}},
      {"DRAWNULL", Builtin_DRAWNULL, {}, Series(6, N0)},
      {"BARPOS", Builtin_BARPOS, {}, {1, 2, 3, 4, 5, 6}},
      {"CURRBARSCOUNT", Builtin_CURRBARSCOUNT, {}, {5, 4, 3, 2, 1, 0}},
      {"TOTALBARSCOUNT", Builtin_TOTALBARSCOUNT, {}, Series(6, 6.0)},
      {"ISLASTBAR", Builtin_ISLASTBAR, {}, {0, 0, 0, 0, 0, 1}},
      {"BARSCOUNT", Builtin_BARSCOUNT, {&kX}, {1, 2, 3, 4, 5, 6}},
      {"BARSLAST", Builtin_BARSLAST, {&kCond}, {N0, 0, 1, 2, 0, 1}},
      {"BARSSINCE", Builtin_BARSSINCE, {&kCond}, {N0, 0, 1, 2, 3, 4}},
      {"BARSSINCEN", Builtin_BARSSINCEN, {&kCond, &kThree}, {N0, 0, 1, 2, 0, 1}},
      {"BARSNEXT", Builtin_BARSNEXT, {&kCond}, {1, 0, 2, 1, 0, 1}},
      {"BARSLASTCOUNT", Builtin_BARSLASTCOUNT, {&kCond}, {0, 1, 0, 0, 1, 0}},
      {"COUNT", Builtin_COUNT, {&kCond, &kThree}, {0, 1, 1, 1, 1, 1}},
      {"SUMBAR", Builtin_SUMBAR, {&kX, &kTen}, {N0, 2, 2, 3, 2, 3}},
      {"TOPRANGE", Builtin_TOPRANGE, {&kX}, {0, 1, 0, 1, 0, 0}},
      {"LOWRANGE", Builtin_LOWRANGE, {&kX}, {0, 0, 2, 0, 0, 5}},
      {"VALUEWHEN", Builtin_VALUEWHEN, {&kCond, &kX}, {4, 9, 9, 9, 7, 7}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call(c.handler, 6, c.args), c.want) << c.name;
  }
}

// REFDATE reads the dates of the engine's K-line records (full year, month, day).
TEST(ReferenceHandler, RefdateReadsTheBarDates) {
  CMyParserBase parser;
  const KLINE_TIME times[3] = {{2024, 3, 4, 15, 0, 0}, {2024, 3, 5, 15, 0, 0}, {2024, 3, 6, 15, 0, 0}};
  for (const KLINE_TIME& t : times) {
    // Zeroes the whole record, so the time is the only field that carries data.
    KLINE_ITEM bar{};
    bar.time = t;
    parser.m_vecKLine.push_back(bar);
  }
  // A date number is year * 10000 + month * 100 + day, so 5 March 2024 is 20240305. The last
  // series counts the year from 1900: 124 * 10000 + 305 = 1240305.
  const Series x = {1, 2, 3}, day(3, 20240305.0), missing(3, 20240307.0), yy(3, 1240305.0);
  // The match is bar 1, and its value 2 is given on every bar, including the one before it.
  EXPECT_EQ(Call(Builtin_REFDATE, 3, {&x, &day}, -1, &parser), Series(3, 2.0));
  // A date that no bar has gives 0, not null.
  EXPECT_EQ(Call(Builtin_REFDATE, 3, {&x, &missing}, -1, &parser), Series(3, 0.0));
  // The date number of the year 1900 form is not the bar's date.
  EXPECT_EQ(Call(Builtin_REFDATE, 3, {&x, &yy}, -1, &parser), Series(3, 0.0));
  // More bars than records: the bars without a record never match.
  const Series x4 = {1, 2, 3, 4}, d4(4, 20240306.0);
  // The date is that of the third record, so all four bars get x4[2] = 3, including the bar that
  // has no record.
  EXPECT_EQ(Call(Builtin_REFDATE, 4, {&x4, &d4}, -1, &parser), Series(4, 3.0));
  // An engine without bars: nothing is read.
  CMyParserBase empty;
  EXPECT_EQ(Call(Builtin_REFDATE, 0, {&x, &day}, -1, &empty), Series());
}

TEST(ReferenceHandler, MissingPayloadsOrBarsLeaveTheOutputNull) {
  const Series allNull(6, N0);
  for (BuiltinHandler h : {Builtin_REF, Builtin_HHV, Builtin_LLV, Builtin_HHVBARS,
                           Builtin_LLVBARS, Builtin_REFV, Builtin_REFX, Builtin_REFXV,
                           Builtin_REFDATE, Builtin_BARSSINCEN, Builtin_COUNT, Builtin_SUMBAR,
                           Builtin_VALUEWHEN}) {
    // The second series exists, but the count says one, so a handler has to go by the count before
    // it reads a payload.
    EXPECT_EQ(Call(h, 6, {&kX, &kThree}, 1), allNull);
    Series out(6, N0);
    // Here the count of two is met but the second pointer is null, so checking the count alone is
    // not enough.
    void* payloads[3] = {const_cast<double*>(kX.data()), nullptr, nullptr};
    h(nullptr, 0, 6, out.data(), nullptr, payloads, 2);
    EXPECT_EQ(out, allNull);
    // With no bars and no buffer, the null output pointer comes back as it was passed.
    EXPECT_EQ(h(nullptr, 0, 0, nullptr, nullptr, payloads, 2), nullptr);
    // The payload array itself may be null when the count is 0.
    EXPECT_EQ(h(nullptr, 0, 6, out.data(), nullptr, nullptr, 0), out.data());
    EXPECT_EQ(out, allNull);
  }
  for (BuiltinHandler h : {Builtin_CONST, Builtin_REVERSE, Builtin_BARSCOUNT, Builtin_BARSLAST,
                           Builtin_BARSSINCE, Builtin_BARSNEXT, Builtin_BARSLASTCOUNT,
                           Builtin_TOPRANGE, Builtin_LOWRANGE}) {
    // These handlers take a single series, so a count of 0 is their case of a missing payload.
    EXPECT_EQ(Call(h, 6, {&kX}, 0), allNull);
    Series out(6, N0);
    // Zero bars with a real buffer: the pointer is returned and none of the six nulls is
    // overwritten.
    EXPECT_EQ(h(nullptr, 0, 0, out.data(), nullptr, nullptr, 0), out.data());
    EXPECT_EQ(out, allNull);
  }
}

}  // namespace
