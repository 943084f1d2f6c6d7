// The reference and bar-counting handlers as the dispatcher (or another family) calls them:
// payload arrays of series, the output pre-filled with the null value.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "builtins/Handlers.h"

namespace {

// Builds payload arrays from plain series, calls each handler through its function pointer and
// compares the whole output with values worked out by hand. The output starts as null on each bar,
// so a bar the handler leaves alone shows up as DBL_MAX in the comparison.
constexpr double N0 = DBL_MAX;
using Series = std::vector<double>;

Series Call(BuiltinHandler h, int bars, std::vector<const Series*> args, int payloadCount = -1,
            CMyParserBase* parser = nullptr) {
  Series out(bars, N0);
  std::vector<void*> payloads;
  for (const Series* s : args) payloads.push_back(const_cast<double*>(s->data()));
  payloads.push_back(nullptr);  // the end marker that follows the payloads
  // A negative count stands for the number of series; the end marker is in the array but is not
  // counted.
  if (payloadCount < 0) payloadCount = static_cast<int>(args.size());
  void* r = h(parser, 0, bars, out.data(), nullptr, payloads.data(), payloadCount);
  EXPECT_EQ(r, static_cast<void*>(out.data()));
  return out;
}

const Series kX = {4, 9, 2, 7, 7, 1};
const Series kThree(6, 3.0), kOne(6, 1.0);

TEST(ReferenceHandler, EachHandlerRunsItsKernel) {
  struct Case {
    const char* name;
    BuiltinHandler handler;
    std::vector<const Series*> args;
    Series want;
  };
  // With a window of 3, bar 3 sees 9, 2, 7: the highest is 9, two bars back. Bar 4 sees 2, 7, 7,
  // and the tie goes to the newer 7, so HHVBARS gives 0.
  const Case cases[] = {
      {"REF", Builtin_REF, {&kX, &kOne}, {N0, 4, 9, 2, 7, 7}},
      {"HHV", Builtin_HHV, {&kX, &kThree}, {4, 9, 9, 9, 7, 7}},
      {"LLV", Builtin_LLV, {&kX, &kThree}, {4, 4, 2, 2, 2, 1}},
      {"HHVBARS", Builtin_HHVBARS, {&kX, &kThree}, {0, 0, 1, 2, 0, 1}},
      {"LLVBARS", Builtin_LLVBARS, {&kX, &kThree}, {0, 1, 0, 1, 2, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call(c.handler, 6, c.args), c.want) << c.name;
  }
}

TEST(ReferenceHandler, MissingPayloadsOrBarsLeaveTheOutputNull) {
  const Series allNull(6, N0);
  for (BuiltinHandler h : {Builtin_REF, Builtin_HHV, Builtin_LLV, Builtin_HHVBARS,
                           Builtin_LLVBARS}) {
    // Both series are in the array, but a count of 1 must keep the handler from using the second.
    EXPECT_EQ(Call(h, 6, {&kX, &kThree}, 1), allNull);
    Series out(6, N0);
    void* payloads[3] = {const_cast<double*>(kX.data()), nullptr, nullptr};
    h(nullptr, 0, 6, out.data(), nullptr, payloads, 2);
    EXPECT_EQ(out, allNull);
    // With zero bars even a null output is accepted and handed back.
    EXPECT_EQ(h(nullptr, 0, 0, nullptr, nullptr, payloads, 2), nullptr);
    EXPECT_EQ(h(nullptr, 0, 6, out.data(), nullptr, nullptr, 0), out.data());
  }
}

}  // namespace
