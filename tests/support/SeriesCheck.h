// What the kernel tests share: the series type, the awkward values, bit-for-bit comparison of
// series and a runner that hands a kernel its argument series and a null-filled output.
#pragma once

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <initializer_list>
#include <vector>

namespace lumo::testsupport {

using Series = std::vector<double>;

inline constexpr double N0 = DBL_MAX;  // the null value
inline const double NaN = std::numeric_limits<double>::quiet_NaN();
inline const double Inf = std::numeric_limits<double>::infinity();

inline uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// {1.000000 null 2.500000 ...}: a series as a failure message shows it.
inline std::string Show(const Series& s) {
  std::string t = "{";
  for (size_t i = 0; i < s.size(); ++i) {
    if (i) t += ' ';
    t += s[i] == N0 ? std::string("null") : std::to_string(s[i]);
  }
  return t + "}";
}

// Equal in length and bit for bit, except that any NaN matches any NaN.
inline ::testing::AssertionResult SameBits(const Series& got, const Series& want) {
  if (got.size() != want.size()) {
    return ::testing::AssertionFailure() << "sizes differ: " << got.size() << " and " << want.size();
  }
  for (size_t i = 0; i < got.size(); ++i) {
    if (std::isnan(got[i]) && std::isnan(want[i])) continue;
    if (Bits(got[i]) != Bits(want[i])) {
      return ::testing::AssertionFailure() << "bar " << i << ": got " << got[i] << ", want " << want[i]
                                           << "\n  got  " << Show(got) << "\n  want " << Show(want);
    }
  }
  return ::testing::AssertionSuccess();
}

// Equal in length and in every bit, NaN payloads included.
inline ::testing::AssertionResult IdenticalBits(const Series& got, const Series& want) {
  if (got.size() != want.size()) {
    return ::testing::AssertionFailure() << "sizes differ: " << got.size() << " and " << want.size();
  }
  for (size_t i = 0; i < got.size(); ++i) {
    if (Bits(got[i]) != Bits(want[i])) {
      return ::testing::AssertionFailure() << "bar " << i << ": got " << got[i] << ", want " << want[i];
    }
  }
  return ::testing::AssertionSuccess();
}

// The same two checks as a test step: a failure names the first bar that differs, and the test
// goes on.
inline void ExpectSameBits(const Series& got, const Series& want) { EXPECT_TRUE(SameBits(got, want)); }
inline void ExpectIdenticalBits(const Series& got, const Series& want) {
  EXPECT_TRUE(IdenticalBits(got, want));
}

// The kernel signatures: argument series, the bar count, the output.
using K1 = void (*)(const double*, int, double*);
using K2 = void (*)(const double*, const double*, int, double*);
using K3 = void (*)(const double*, const double*, const double*, int, double*);

// A further argument of a kernel: a series, or a number that stands for that value on every
// bar (a constant argument as the evaluator passes it).
struct Arg {
  Arg(const Series& series) : s(series) {}
  Arg(std::initializer_list<double> values) : s(values) {}
  Arg(double value) : v(value), constant(true) {}
  Series Over(size_t size) const { return constant ? Series(size, v) : s; }
  Series s;
  double v = 0;
  bool constant = false;
};

// Runs a kernel over `x` and its further arguments into an output that arrives null-filled,
// as the evaluator's does.
inline Series Apply(K1 kernel, const Series& x) {
  Series out(x.size(), N0);
  kernel(x.data(), static_cast<int>(x.size()), out.data());
  return out;
}
inline Series Apply(K2 kernel, const Series& x, const Arg& b) {
  const Series bs = b.Over(x.size());
  Series out(x.size(), N0);
  kernel(x.data(), bs.data(), static_cast<int>(x.size()), out.data());
  return out;
}
inline Series Apply(K3 kernel, const Series& x, const Arg& b, const Arg& c) {
  const Series bs = b.Over(x.size()), cs = c.Over(x.size());
  Series out(x.size(), N0);
  kernel(x.data(), bs.data(), cs.data(), static_cast<int>(x.size()), out.data());
  return out;
}

}  // namespace lumo::testsupport
