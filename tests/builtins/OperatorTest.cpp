/*
 * Checks the operator handlers and RoundToDecimals against tables of expected values and, for the
 * rounding, against a plain reference computation. Handler cases mostly go through RunOp, which
 * builds the payload array and a null output, calls the handler and returns the series. Single-bar
 * tables cover nulls, tolerance and non-finite values, while longer series show what division
 * carries from bar to bar. Comparisons are bitwise where the sign of zero matters, with separate
 * allowance for NaN where its bits are not fixed.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "builtins/Handlers.h"
#include "builtins/Operators.h"

namespace {

// Null is an ordinary finite double, so it can be compared with == and turn up as an arithmetic
// result.
const double NUL = DBL_MAX;

// Runs a handler the way the dispatcher does: output preset to null, one payload per operand.
std::vector<double> RunOp(BuiltinHandler h, std::vector<std::vector<double>> operands) {
  // The first operand sets the bar count. The list must not be empty, and the other operands must
  // be at least as long, since the handler gets bare pointers without lengths.
  const int n = static_cast<int>(operands.front().size());
  std::vector<double> out(n, NUL);
  std::vector<void*> payloads;
  // Iterating by reference matters: the payloads point into operands, which lives until the call
  // is over, whereas a loop copy would leave them dangling.
  for (auto& s : operands) payloads.push_back(s.data());
  void* ret = h(nullptr, 0, n, out.data(), nullptr, payloads.data(), static_cast<int>(payloads.size()));
  EXPECT_EQ(ret, out.data());
  return out;
}

// Tells 0.0 from -0.0, which == does not, and matches a NaN only if its bits are identical.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct BinaryCase {
  const char* name;
  BuiltinHandler handler;
  double a, b, expected;
};

// The gap between 1 and the next larger double, so 1 + EPS is exact and differs from 1 by exactly
// the tolerance.
const double EPS = DBL_EPSILON;

// EQ, NE, LE and GE accept a difference of up to EPS, while G and L compare exactly. So 1 + EPS
// against 1 is both equal and greater. 0.1 + 0.2 exceeds 0.3 by about 5.6e-17, less than EPS
// (about 2.2e-16), and counts as equal; 1 + 1e-17 already rounds to 1 before the call. MOD takes
// the sign of the dividend: -5 and 3 give -2.
const BinaryCase kBinary[] = {
    {"ADD", Builtin_OP_ADD, 1, 2, 3},
    {"ADD null left", Builtin_OP_ADD, NUL, 2, NUL},
    {"ADD null right", Builtin_OP_ADD, 1, NUL, NUL},
    {"SUB", Builtin_OP_SUB, 5, 7, -2},
    {"SUB null null", Builtin_OP_SUB, NUL, NUL, NUL},
    {"MUL", Builtin_OP_MUL, 1.5, -4, -6},
    {"MUL null", Builtin_OP_MUL, NUL, 0, NUL},
    {"MOD", Builtin_MOD, 5, 3, 2},
    {"MOD negative dividend", Builtin_MOD, -5, 3, -2},
    {"MOD negative divisor", Builtin_MOD, 5, -3, 2},
    {"MOD fraction", Builtin_MOD, 5.5, 2, 1.5},
    {"MOD zero divisor", Builtin_MOD, 5, 0, NUL},
    {"MOD tiny divisor", Builtin_MOD, 5, EPS, NUL},
    {"MOD null", Builtin_MOD, NUL, 3, NUL},
    {"LE less", Builtin_OP_LE, 1, 2, 1},
    {"LE greater", Builtin_OP_LE, 2, 1, 0},
    {"LE 0.1+0.2 vs 0.3", Builtin_OP_LE, 0.1 + 0.2, 0.3, 1},
    {"LE null", Builtin_OP_LE, NUL, 1, NUL},
    {"GE greater", Builtin_OP_GE, 2, 1, 1},
    {"GE less", Builtin_OP_GE, 1, 2, 0},
    {"GE 0.3 vs 0.1+0.2", Builtin_OP_GE, 0.3, 0.1 + 0.2, 1},
    {"GE within eps", Builtin_OP_GE, 1, 1 + EPS, 1},
    {"EQ 0.1+0.2", Builtin_OP_EQ, 0.1 + 0.2, 0.3, 1},
    {"EQ diff exactly eps", Builtin_OP_EQ, 1 + EPS, 1, 1},
    {"EQ diff 2 eps", Builtin_OP_EQ, 1 + 2 * EPS, 1, 0},
    {"EQ different", Builtin_OP_EQ, 1, 2, 0},
    {"EQ null", Builtin_OP_EQ, NUL, NUL, NUL},
    {"NE equal", Builtin_OP_NE, 0.1 + 0.2, 0.3, 0},
    {"NE diff 2 eps", Builtin_OP_NE, 1 + 2 * EPS, 1, 1},
    {"NE null", Builtin_OP_NE, 1, NUL, NUL},
    {"G exact", Builtin_OP_G, 1 + EPS, 1, 1},
    {"G 1+1e-17 is 1", Builtin_OP_G, 1 + 1e-17, 1, 0},
    {"G less", Builtin_OP_G, 0, 1, 0},
    {"G null", Builtin_OP_G, NUL, 1, NUL},
    {"L exact", Builtin_OP_L, 1, 1 + EPS, 1},
    {"L equal", Builtin_OP_L, 1, 1, 0},
    {"L null", Builtin_OP_L, 1, NUL, NUL},
    {"AND both", Builtin_OP_AND, 2, -1, 1},
    {"AND one zero", Builtin_OP_AND, 2, 0, 0},
    {"AND tiny is zero", Builtin_OP_AND, 1, 1e-17, 0},
    {"AND null", Builtin_OP_AND, NUL, 1, NUL},
    {"OR one", Builtin_OP_OR, 0, 3, 1},
    {"OR both zero", Builtin_OP_OR, 0, -EPS, 0},
    {"OR null", Builtin_OP_OR, NUL, 0, NUL},
    {"DIV", Builtin_OP_DIV, 6, 4, 1.5},
    {"DIV null dividend", Builtin_OP_DIV, NUL, 4, NUL},
    {"DIV null divisor", Builtin_OP_DIV, 4, NUL, NUL},
    {"DIV zero on bar 0", Builtin_OP_DIV, 10, 0, NUL},
};

TEST(OperatorHandlers, BinaryTable) {
  for (const auto& c : kBinary) {
    // One-element series put each case on bar 0, where DIV has no earlier quotient to carry and a
    // zero divisor gives null.
    const auto out = RunOp(c.handler, {{c.a}, {c.b}});
    EXPECT_TRUE(SameBits(out[0], c.expected)) << c.name << ": got " << out[0];
  }
}

// NaN and infinities are ordinary operands: only DBL_MAX is the null value, and a NaN
// difference or operand passes the zero test (it is written as two exclusions).
TEST(OperatorHandlers, NonFiniteOperands) {
  const double NaN = std::nan("");
  const double INF = HUGE_VAL;
  // Infinity minus infinity is NaN, so two infinities compare equal through the same zero test.
  // The ADD case sums two values of 0.75 * DBL_MAX, which overflows to infinity and not to null.
  const BinaryCase cases[] = {
      {"EQ NaN", Builtin_OP_EQ, NaN, 1, 1},
      {"NE NaN", Builtin_OP_NE, NaN, 1, 0},
      {"LE NaN", Builtin_OP_LE, NaN, 1, 1},
      {"GE NaN", Builtin_OP_GE, 1, NaN, 1},
      {"G NaN", Builtin_OP_G, NaN, 1, 0},
      {"L NaN", Builtin_OP_L, 1, NaN, 0},
      {"AND NaN is zero", Builtin_OP_AND, NaN, 1, 0},
      {"OR NaN NaN", Builtin_OP_OR, NaN, NaN, 0},
      {"EQ inf inf", Builtin_OP_EQ, INF, INF, 1},
      {"G inf max", Builtin_OP_G, INF, -DBL_MAX, 1},
      {"L -inf", Builtin_OP_L, -INF, -DBL_MAX, 1},
      {"MOD NaN divisor", Builtin_MOD, 5, NaN, NUL},
      {"MOD inf dividend", Builtin_MOD, INF, 3, std::fmod(INF, 3.0)},
      {"DIV by inf", Builtin_OP_DIV, 1, INF, 0},
      {"DIV NaN divisor on bar 0", Builtin_OP_DIV, 1, NaN, NUL},
      {"SUB -max from -max", Builtin_OP_SUB, -DBL_MAX, -DBL_MAX, 0},
      {"ADD overflows to inf", Builtin_OP_ADD, DBL_MAX / 2 * 1.5, DBL_MAX / 2 * 1.5, INF},
  };
  for (const auto& c : cases) {
    const auto out = RunOp(c.handler, {{c.a}, {c.b}});
    EXPECT_TRUE(SameBits(out[0], c.expected) || (std::isnan(out[0]) && std::isnan(c.expected)))
        << c.name << ": got " << out[0];
  }
  // -(-DBL_MAX) is the null value itself; a NaN divisor carries like a zero one.
  EXPECT_TRUE(SameBits(RunOp(Builtin_OP_NEG, {{-DBL_MAX}})[0], NUL));
  // 1 / 2 = 0.5 is carried over the divisors 0, NaN and 1e-300, the last being within EPS of zero;
  // 5 / 5 = 1 ends the run.
  EXPECT_EQ(RunOp(Builtin_OP_DIV, {{1, 2, 3, 4, 5}, {2, 0, NaN, 1e-300, 5}}),
            (std::vector<double>{0.5, 0.5, 0.5, 0.5, 1}));
}

TEST(OperatorHandlers, BarsAreIndependentAndNullsStayNull) {
  // A null on either side spoils its own bar only: bars 1 and 2 are null, yet bar 3 still gives 4
  // + 40 = 44.
  const auto out = RunOp(Builtin_OP_ADD, {{1, NUL, 3, 4}, {10, 20, NUL, 40}});
  const std::vector<double> expected = {11, NUL, NUL, 44};
  EXPECT_EQ(out, expected);
}

TEST(OperatorHandlers, DivisionByZeroCarriesThePreviousQuotient) {
  struct Case {
    std::vector<double> a, b, expected;
  };
  // A zero divisor repeats the previous output whatever the dividend is, so in the second case the
  // null on bar 1 still yields 3. Leading zero divisors have nothing to repeat and stay null until
  // 8 / 2 = 4.
  const Case cases[] = {
      {{6, 8, 9}, {2, 0, 0}, {3, 3, 3}},
      {{6, NUL, 9}, {2, 0, 3}, {3, 3, 3}},
      {{1, 2, 3, 8}, {0, 0, 0, 2}, {NUL, NUL, NUL, 4}},
      // a null quotient is carried as null
      {{NUL, 5, 6}, {2, 0, 1e-17}, {NUL, NUL, NUL}},
      // a null divisor is not zero
      {{4, 4, 4}, {2, NUL, 0}, {2, NUL, NUL}},
  };
  for (const auto& c : cases) EXPECT_EQ(RunOp(Builtin_OP_DIV, {c.a, c.b}), c.expected);
}

TEST(OperatorHandlers, UnaryTable) {
  struct Case {
    const char* name;
    BuiltinHandler handler;
    double x, expected;
  };
  // NOT uses the same tolerance as the comparisons, edge included: -EPS counts as zero and gives
  // 1. The NEG zero row depends on the bitwise check, since 0.0 == -0.0.
  const Case cases[] = {
      {"NEG", Builtin_OP_NEG, 2.5, -2.5},
      {"NEG zero", Builtin_OP_NEG, 0.0, -0.0},
      {"NEG null", Builtin_OP_NEG, NUL, NUL},
      {"NOT zero", Builtin_NOT, 0, 1},
      {"NOT tiny", Builtin_NOT, 1e-17, 1},
      {"NOT eps", Builtin_NOT, -EPS, 1},
      {"NOT one", Builtin_NOT, 1, 0},
      {"NOT NaN counts as zero", Builtin_NOT, std::nan(""), 1},
      {"NOT null", Builtin_NOT, NUL, NUL},
  };
  for (const auto& c : cases) {
    const auto out = RunOp(c.handler, {{c.x}});
    EXPECT_TRUE(SameBits(out[0], c.expected)) << c.name << ": got " << out[0];
  }
}

TEST(OperatorHandlers, MissingOperandsLeaveTheOutputNull) {
  std::vector<double> out(3, NUL);
  std::vector<double> a = {1, 2, 3};
  // Three ways to lack an operand follow: too small a count, a null pointer among the payloads,
  // and no payload array at all.
  void* one[] = {a.data()};
  Builtin_OP_ADD(nullptr, 0, 3, out.data(), nullptr, one, 1);
  EXPECT_EQ(out, std::vector<double>(3, NUL));
  void* withNull[] = {a.data(), nullptr};
  Builtin_OP_DIV(nullptr, 0, 3, out.data(), nullptr, withNull, 2);
  EXPECT_EQ(out, std::vector<double>(3, NUL));
  Builtin_NOT(nullptr, 0, 3, out.data(), nullptr, nullptr, 0);
  EXPECT_EQ(out, std::vector<double>(3, NUL));
  // no output: nothing to write, no crash
  EXPECT_EQ(Builtin_OP_MUL(nullptr, 0, 3, nullptr, nullptr, withNull, 2), nullptr);
}

TEST(RoundToDecimals, Table) {
  struct Case {
    double x;
    int n;
    double expected;
  };
  // Halves round away from zero on both sides, 2.5 to 3 and -2.5 to -3. A negative decimal count
  // acts like 0, so 7.25 with -3 gives 7.
  const Case cases[] = {
      {2.345, 2, 2.35}, {-2.345, 2, -2.35}, {1.23456, 3, 1.235}, {2.5, 0, 3},
      {-2.5, 0, -3},    {0, 2, 0},          {2.4, 0, 2},         {7.25, -3, 7},
      {1.0049, 2, 1.0}, {123.456, 1, 123.5},
  };
  for (const auto& c : cases) {
    double v = c.x;
    RoundToDecimals(&v, c.n);
    EXPECT_NEAR(v, c.expected, 1e-12) << c.x << " to " << c.n;
  }
}

// The rounding step written out as its definition: n divisions of a unit step, one after
// the other, never stopping early.
double RoundByDefinition(double x, int n) {
  // The step takes the sign of x, so adding half a step moves away from zero. Zero and NaN get -1;
  // for zero, v is then smaller than one step, fmod returns it whole and the result is 0.
  double step = x > 0 ? 1.0 : -1.0;
  for (int i = 0; i < n; ++i) step /= 10.0;
  // For 2.345 and n = 2 the step is 0.01, v is about 2.350001, and removing the remainder 0.000001
  // leaves 2.35. The order of the additions must stay, as the results are compared bit for bit.
  const double v = 0.5 * step + x + step / 10000;
  return v - std::fmod(v, step);
}

bool SameResult(double a, double b) { return SameBits(a, b) || (std::isnan(a) && std::isnan(b)); }

// Bit for bit against the definition, also where the step becomes subnormal and then zero
// (the implementation stops dividing once the step is zero).
TEST(RoundToDecimals, MatchesTheDefinitionBitForBit) {
  const double values[] = {0.0,     -0.0,   2.345,   -2.345,   1.23456,  2.5,      -2.5,
                           0.125,   1e-300, -1e-300, 5e-324,   123456.789, -987.654321,
                           1e15,    DBL_MAX, -DBL_MAX, 1.0 / 3, -2.0 / 3, 0.5,      -0.5,
                           std::nan(""), HUGE_VAL, -HUGE_VAL};
  // The counts straddle two limits: the step is still normal at 307 and subnormal at 308, still
  // nonzero at 323 and zero from 324 on, where fmod gives NaN.
  const int decimals[] = {-7, -1, 0, 1, 2, 3, 4, 6, 9, 12, 15, 17, 20, 300, 307, 308, 309,
                          320, 322, 323, 324, 325, 330, 400, 1000};
  unsigned seed = 12345;
  auto next = [&seed]() {
    // The fixed seed and unsigned wraparound give the same values on every run.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFF;
  };
  std::vector<double> xs(std::begin(values), std::end(values));
  for (int k = 0; k < 200; ++k) {
    // The draw of 0 to 65535 is centred to give both signs, about -32.9 to 32.9, and ldexp then
    // scales it by 2^-30 to 2^29.
    const double mantissa = (static_cast<double>(next()) - 32768.0) / 997.0;
    xs.push_back(std::ldexp(mantissa, static_cast<int>(next() % 60) - 30));
  }
  for (double x : xs) {
    for (int n : decimals) {
      // Rounding works in place, so each count starts from a fresh copy of x.
      double v = x;
      RoundToDecimals(&v, n);
      const double want = RoundByDefinition(x, n);
      EXPECT_TRUE(SameResult(v, want)) << x << " to " << n << ": got " << v << ", want " << want;
    }
  }
}

TEST(RoundToDecimals, HugeDecimalCountEnds) {
  double v = 1.5;
  // RoundByDefinition would make all two billion divisions here, so the NaN is checked directly.
  RoundToDecimals(&v, 2000000000);  // the step underflows to 0; fmod by 0 gives NaN
  EXPECT_TRUE(std::isnan(v));
  RoundToDecimals(nullptr, 2);  // ignored
}

}  // namespace
