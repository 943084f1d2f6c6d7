// The moving-average handlers as the dispatcher calls them: payload arrays of series.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "builtins/Handlers.h"
#include "builtins/MovingAverageKernels.h"
#include "tests/support/PayloadCall.h"

namespace {

constexpr double N0 = DBL_MAX;
using Series = std::vector<double>;

// The first series sets the bar count, so args must not be empty. An explicit payloadCount lets a
// test declare fewer payloads than it supplies.
Series Call(BuiltinHandler h, std::vector<const Series*> args, int payloadCount = -1) {
  return lumo::testsupport::CallOnPayloads(h, static_cast<int>(args[0]->size()), args, {payloadCount});
}

const Series kX = {1, 2, 3, 4, 5, 6};
const Series kThree(6, 3.0), kHalf(6, 0.5), kOne(6, 1.0);

TEST(MovingAverageHandler, EachHandlerRunsItsKernel) {
  using Case = lumo::testsupport::HandlerCase;
  // A window or weight of 1 makes the averages return X itself, so most rows expect kX. DMA does
  // so with 3 because weights above 1 are limited to 1. TMA computes 0.5 * previous + X: 1, 2.5,
  // 4.25.
  const Case cases[] = {
      {"MA", Builtin_MA, {&kX, &kThree}, {N0, N0, 2, 3, 4, 5}},
      {"SUM", Builtin_SUM, {&kX, &kThree}, {1, 3, 6, 9, 12, 15}},
      {"MULAR", Builtin_MULAR, {&kX, &kThree}, {N0, N0, 6, 24, 60, 120}},
      {"EMA", Builtin_EMA, {&kX, &kOne}, kX},
      {"EXPMA", Builtin_EXPMA, {&kX, &kOne}, kX},
      {"EXPMEMA", Builtin_EXPMEMA, {&kX, &kOne}, kX},
      {"SMA", Builtin_SMA, {&kX, &kOne, &kOne}, kX},
      {"MEMA", Builtin_MEMA, {&kX, &kOne}, kX},
      {"DMA", Builtin_DMA, {&kX, &kThree}, kX},
      {"WMA", Builtin_WMA, {&kX, &kOne}, kX},
      {"TMA", Builtin_TMA, {&kX, &kHalf, &kOne}, {1, 2.5, 4.25, 6.125, 8.0625, 10.03125}},
      {"XMA", Builtin_XMA, {&kX, &kOne}, kX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call(c.handler, c.args), c.want) << c.name;
  }
}

TEST(MovingAverageHandler, MissingPayloadsLeaveTheOutputNull) {
  const Series allNull(6, N0);
  EXPECT_EQ(Call(Builtin_MA, {&kX, &kThree}, 1), allNull);
  // SMA takes three series; here the weight is absent.
  EXPECT_EQ(Call(Builtin_SMA, {&kX, &kThree}), allNull);
  Series out(6, N0);
  // The count says two but the second pointer is null, so checking the count alone would not pass
  // this case.
  void* payloads[2] = {const_cast<double*>(kX.data()), nullptr};
  Builtin_WMA(nullptr, 0, 6, out.data(), nullptr, payloads, 2);
  EXPECT_EQ(out, allNull);
}

TEST(MovingAverageHandler, ParserFormKernels) {
  Series out(6, N0);
  // The final 1 asks for SUM's running total, which fills warm-up bars 0 and 1 with 1 and 3.
  RollingSum(nullptr, kX.data(), 6, out.data(), kThree.data(), 1);
  EXPECT_EQ(out, (Series{1, 3, 6, 9, 12, 15}));
  EXPECT_EQ(WeightedWindowSum(nullptr, 2, kX.data(), 6, kThree.data()), 1 + 4 + 9);
  // Bar 9 lies beyond the six bars, so the result is null.
  EXPECT_EQ(WeightedWindowSum(nullptr, 9, kX.data(), 6, kThree.data()), N0);
  EXPECT_EQ(WeightTotal(nullptr, 3.0), 6);
}

}  // namespace
