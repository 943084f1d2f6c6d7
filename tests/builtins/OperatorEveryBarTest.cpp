// The operators write every bar of their output, so the evaluator hands them a series it did
// not fill with the null value first: garbage in the output before the call changes nothing.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "ParserBase.h"
#include "builtins/BarOnlyHandlers.h"
#include "builtins/Handlers.h"

namespace {

struct Operator {
  const char* name;
  BuiltinHandler handler;
  int operands;
};

const Operator kOperators[] = {
    {"+", Builtin_OP_ADD, 2}, {"-", Builtin_OP_SUB, 2},  {"*", Builtin_OP_MUL, 2},   {"/", Builtin_OP_DIV, 2},
    {"%", Builtin_MOD, 2},    {"<=", Builtin_OP_LE, 2},  {">=", Builtin_OP_GE, 2},   {"=", Builtin_OP_EQ, 2},
    {"<>", Builtin_OP_NE, 2}, {">", Builtin_OP_G, 2},    {"<", Builtin_OP_L, 2},     {"AND", Builtin_OP_AND, 2},
    {"OR", Builtin_OP_OR, 2}, {"NEG", Builtin_OP_NEG, 1}, {"NOT", Builtin_NOT, 1},
};

std::vector<double> Operand(std::mt19937& rng, int n) {
  const double pool[] = {DBL_MAX, DBL_MAX, 0.0, -0.0, DBL_EPSILON, -DBL_EPSILON, 1e-300, 3.0, -2.5, 7.25,
                         std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
  std::vector<double> x(static_cast<size_t>(n));
  for (double& v : x) v = pool[rng() % (sizeof pool / sizeof pool[0])];
  return x;
}

// The output of op over a and b when it starts as `start` on every bar.
std::vector<double> Apply(const Operator& op, std::vector<double>& a, std::vector<double>& b, double start,
                          int payloadCount) {
  std::vector<double> out(a.size(), start);
  void* payloads[2] = {a.data(), b.data()};
  op.handler(nullptr, 0, static_cast<int>(a.size()), out.data(), nullptr, payloads, payloadCount);
  return out;
}

TEST(OperatorsEveryBar, GarbageInTheOutputChangesNothing) {
  std::mt19937 rng(42);
  const double garbage[] = {123456.789, std::numeric_limits<double>::quiet_NaN(), -0.0, 1.0};
  for (int n : {1, 2, 64, 1000}) {
    std::vector<double> a = Operand(rng, n);
    std::vector<double> b = Operand(rng, n);
    for (const Operator& op : kOperators) {
      SCOPED_TRACE(testing::Message() << op.name << " over " << n << " bars");
      const std::vector<double> want = Apply(op, a, b, DBL_MAX, op.operands);
      for (double g : garbage) {
        const std::vector<double> got = Apply(op, a, b, g, op.operands);
        EXPECT_EQ(std::memcmp(got.data(), want.data(), sizeof(double) * want.size()), 0) << g;
      }
    }
  }
}

TEST(OperatorsEveryBar, WithoutOperandsEveryBarIsNull) {
  for (const Operator& op : kOperators) {
    SCOPED_TRACE(op.name);
    std::vector<double> a(5, 1.0), b(5, 2.0);
    const std::vector<double> out = Apply(op, a, b, 99.0, op.operands - 1);
    for (double v : out) EXPECT_EQ(v, DBL_MAX);
  }
}

TEST(OperatorsEveryBar, TheEvaluatorSkipsTheirNullFill) {
  CMyParserBase parser;
  for (const Operator& op : kOperators) EXPECT_TRUE(WritesEveryBar(parser, op.handler)) << op.name;
  // Kernels that leave bars to the null fill keep it.
  EXPECT_FALSE(WritesEveryBar(parser, Builtin_MA));
  EXPECT_FALSE(WritesEveryBar(parser, Builtin_REF));
  EXPECT_FALSE(WritesEveryBar(parser, Builtin_HHV));
}

}  // namespace
