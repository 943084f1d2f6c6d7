// Signal filter kernels: FILTER, FILTERX, BACKSET, TFILTER and TTFILTER on hand-worked signal
// series, and the one-pass forms against the plain ones on random series.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "builtins/Handlers.h"
#include "builtins/SignalFilterKernels.h"
#include "runtime/Numbers.h"
#include "tests/support/SeriesCheck.h"
#include "tests/support/PayloadCall.h"

namespace {

namespace k = lumo::kernels;
using namespace lumo::testsupport;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

Series Fill(size_t n, double v) { return Series(n, v); }

// Signal series: 1 on the listed bars, 0 elsewhere.
Series On(size_t n, std::initializer_list<int> bars) {
  Series s(n, 0.0);
  for (int b : bars) s[static_cast<size_t>(b)] = 1.0;
  return s;
}

// The plain forms: FILTER and FILTERX walk every bar, BACKSET sets every window in turn.
bool PlainTrue(double v) { return v != N0 && !(v >= -DBL_EPSILON && v <= DBL_EPSILON) && !std::isnan(v); }

Series PlainFilter(const Series& x, const Series& n, bool backwards) {
  const int64_t count = static_cast<int64_t>(x.size());
  Series out(x.size());
  for (int64_t i = 0; i < count; ++i) out[i] = PlainTrue(x[i]) ? 1 : 0;
  for (int64_t s = 0; s < count; ++s) {
    const int64_t i = backwards ? count - 1 - s : s;
    if (out[i] != 1 || n[i] == N0) continue;
    const int64_t kk = std::min<int64_t>(TruncToInt32(n[i]), count);  // no bar lies further away
    for (int64_t j = 1; j <= kk; ++j) {
      const int64_t b = backwards ? i - j : i + j;
      if (b >= 0 && b < count) out[b] = 0;
    }
  }
  return out;
}

Series PlainBackSet(const Series& x, const Series& n) {
  const int64_t count = static_cast<int64_t>(x.size());
  Series out(x.size());
  for (int64_t i = 0; i < count; ++i) {
    out[i] = 0;
    if (x[i] == N0 || n[i] == N0 || !PlainTrue(x[i])) continue;
    const int64_t kk = TruncToInt32(n[i]);
    for (int64_t j = i; j > i - kk && j >= 0; --j) out[j] = 1;
  }
  return out;
}

TEST(SignalFilterKernel, FilterFilterXAndBackSetOnHandWorkedSignals) {
  struct Case {
    const char* name;
    void (*kernel)(const double*, const double*, int, double*);
    Series x, n, want;
  };
  const Case cases[] = {
      {"FILTER 2", k::FilterForward, On(4, {0, 1, 2, 3}), Fill(4, 2), {1, 0, 0, 1}},
      {"FILTERX 2", k::FilterBackward, On(4, {0, 1, 2, 3}), Fill(4, 2), {1, 0, 0, 1}},
      // FILTERX keeps the latest signal: from the end bar 4 is kept, bars 3 and 2 cleared.
      {"FILTERX 2 odd", k::FilterBackward, On(5, {0, 1, 2, 3, 4}), Fill(5, 2), {0, 1, 0, 0, 1}},
      {"FILTER 2 odd", k::FilterForward, On(5, {0, 1, 2, 3, 4}), Fill(5, 2), {1, 0, 0, 1, 0}},
      // N is read on the signal bar; a cleared bar clears nothing; null N clears nothing.
      {"FILTER per bar", k::FilterForward, On(6, {0, 1, 2, 4, 5}), {1, 9, 1, N0, N0, 9}, {1, 0, 1, 0, 1, 1}},
      {"FILTER null N", k::FilterForward, On(3, {0, 1, 2}), Fill(3, N0), {1, 1, 1}},
      {"FILTER 0", k::FilterForward, On(3, {0, 1, 2}), Fill(3, 0), {1, 1, 1}},
      {"FILTER negative", k::FilterForward, On(3, {0, 1, 2}), Fill(3, -4), {1, 1, 1}},
      {"FILTER beyond int32", k::FilterForward, On(3, {0, 1, 2}), Fill(3, 3e9), {1, 1, 1}},
      {"FILTER int32 max", k::FilterForward, On(3, {0, 1, 2}), Fill(3, 2147483647.0), {1, 0, 0}},
      {"FILTERX int32 max", k::FilterBackward, On(3, {0, 1, 2}), Fill(3, 2147483647.0), {0, 0, 1}},
      // A signal of 2 is true; a null, NaN and a value within the zero test are not.
      {"FILTER truth", k::FilterForward, {2, N0, kNaN, 1e-17, -0.5}, Fill(5, 0), {1, 0, 0, 0, 1}},
      {"BACKSET 3 late", k::BackSet, On(8, {5}), Fill(8, 3), {0, 0, 0, 1, 1, 1, 0, 0}},
      {"BACKSET 3 early", k::BackSet, On(8, {1}), Fill(8, 3), {1, 1, 0, 0, 0, 0, 0, 0}},
      {"BACKSET 0", k::BackSet, On(4, {1, 3}), Fill(4, 0), {0, 0, 0, 0}},
      {"BACKSET 1", k::BackSet, On(4, {1, 3}), Fill(4, 1), {0, 1, 0, 1}},
      // A later short window never erases an earlier long one.
      {"BACKSET overlap", k::BackSet, On(7, {4, 6}), {0, 0, 0, 0, 5, 0, 1}, {1, 1, 1, 1, 1, 0, 1}},
      {"BACKSET null X or N", k::BackSet, {N0, 1, 1, 0}, {2, N0, 2, 2}, {0, 1, 1, 0}},
      {"BACKSET int32 max", k::BackSet, On(4, {2}), Fill(4, 2147483647.0), {1, 1, 1, 0}},
      {"BACKSET beyond int32", k::BackSet, On(4, {2}), Fill(4, 3e9), {0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(Apply(c.kernel, c.x, c.n), c.want) << c.name;
}

TEST(SignalFilterKernel, OnePassFormsMatchThePlainOnesOnRandomSignals) {
  std::mt19937 rng(7654321);
  std::uniform_int_distribution<int> kind(0, 99), len(-3, 25);
  for (int round = 0; round < 200; ++round) {
    const size_t n = 1 + rng() % 120;
    Series x(n), w(n);
    for (double& v : x) {
      const int c = kind(rng);
      v = c < 8 ? N0 : c < 11 ? kNaN : c < 45 ? 1.0 : c < 50 ? 2.5 : 0.0;
    }
    for (double& v : w) {
      const int c = kind(rng);
      v = c < 5 ? N0 : c < 7 ? 3e9 : c < 9 ? 2147483647.0 : len(rng) + (c % 2) * 0.75;
    }
    EXPECT_EQ(Apply(k::FilterForward, x, w), PlainFilter(x, w, false)) << "FILTER round " << round;
    EXPECT_EQ(Apply(k::FilterBackward, x, w), PlainFilter(x, w, true)) << "FILTERX round " << round;
    EXPECT_EQ(Apply(k::BackSet, x, w), PlainBackSet(x, w)) << "BACKSET round " << round;
  }
}

TEST(SignalFilterKernel, TwoSignalFilterByMode) {
  struct Case {
    const char* name;
    Series a, b, m, want;
  };
  const size_t n = 6;
  const Case cases[] = {
      {"mode 1", On(n, {2, 4}), On(n, {3}), Fill(n, 1), {0, 0, 1, 0, 1, 0}},
      {"mode 1 no sells", On(n, {2, 4}), On(n, {}), Fill(n, 1), {0, 0, 1, 0, 0, 0}},
      {"mode 2", On(n, {1}), On(n, {0, 2, 3}), Fill(n, 2), {1, 0, 1, 0, 0, 0}},
      {"mode 0", On(n, {1}), On(n, {2, 3}), Fill(n, 0), {0, 1, 2, 0, 0, 0}},
      // A buy and a sell on the same bar: the buy wins (and reopens the sell).
      {"mode 0 same bar", On(n, {0, 1}), On(n, {0, 2}), Fill(n, 0), {1, 0, 2, 0, 0, 0}},
      // 2 and 0.9 are off, 1.7 is on.
      {"mode 1 truncation", {2, 0.9, 1.7, 1, 1, 1}, Fill(n, 0), Fill(n, 1.5), {0, 0, 1, 0, 0, 0}},
      // A null signal leaves its bar null and the flags unchanged; other modes stay null.
      {"null signals", {1, N0, 1, 1, 1, 1}, {0, 1, N0, 1, 0, 0}, {1, 1, 1, 1, 3, N0},
       {1, N0, N0, 1, N0, N0}},
      {"mode 0.5 is 0", On(n, {0}), On(n, {1}), Fill(n, 0.5), {1, 2, 0, 0, 0, 0}},
      {"mode -1", On(n, {0}), On(n, {1}), Fill(n, -1), Fill(n, N0)},
  };
  for (const Case& c : cases) {
    Series out(n, N0);
    k::TwoSignalFilter(c.a.data(), c.b.data(), c.m.data(), static_cast<int>(n), out.data());
    EXPECT_EQ(out, c.want) << c.name;
  }
}

TEST(SignalFilterKernel, FourSignalFilterByMode) {
  struct Case {
    const char* name;
    Series a, b, c, d, m, want;
  };
  const size_t n = 6;
  const Series none = Fill(n, 0);
  const Case cases[] = {
      // The first A passes; later A's pass again after a B, or while C is on.
      {"mode 1", On(n, {0, 1, 3, 4}), On(n, {2}), On(n, {4}), none, Fill(n, 1), {1, 0, 0, 1, 1, 0}},
      {"mode 2", On(n, {3}), On(n, {1, 2, 4, 5}), none, none, Fill(n, 2), {0, 1, 0, 0, 1, 0}},
      // C passes while f1 is still set or A is on; mode 3 never clears f1.
      {"mode 3", On(n, {4}), none, On(n, {0, 1, 3, 4}), none, Fill(n, 3), {1, 1, 0, 1, 1, 0}},
      {"mode 4", On(n, {3}), On(n, {0, 1, 4, 5}), none, none, Fill(n, 4), {1, 0, 0, 0, 1, 0}},
      {"mode 0", On(n, {0}), On(n, {1}), On(n, {2}), {0, 0, 0, 2, 1.2, 0}, Fill(n, 0), {1, 1, 1, 0, 1, 0}},
      // Mode 1 then mode 3 on later bars: mode 1 cleared f1, so C alone no longer passes.
      {"modes mixed", On(n, {0}), none, On(n, {1, 2}), none, {1, 3, 3, 5, N0, 0}, {1, 0, 0, N0, N0, 0}},
      {"null signal", On(n, {0, 1}), none, none, {0, N0, 0, 0, 0, 0}, Fill(n, 1), {1, N0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Series out(n, N0);
    k::FourSignalFilter(c.a.data(), c.b.data(), c.c.data(), c.d.data(), c.m.data(), static_cast<int>(n),
                        out.data());
    EXPECT_EQ(out, c.want) << c.name;
  }
}

TEST(SignalFilterHandler, HandlersRunTheirKernelsAndRefuseMissingPayloads) {
  const Series x = On(4, {0, 1, 2, 3}), two = Fill(4, 2), zero = Fill(4, 0), one = Fill(4, 1);
  const Series a = On(4, {1}), b = On(4, {2, 3});
  using Case = lumo::testsupport::HandlerCase;
  const Case cases[] = {
      {"FILTER", Builtin_FILTER, {&x, &two}, {1, 0, 0, 1}},
      {"FILTERX", Builtin_FILTERX, {&x, &two}, {1, 0, 0, 1}},
      {"BACKSET", Builtin_BACKSET, {&b, &two}, {0, 1, 1, 1}},
      {"TFILTER", Builtin_TFILTER, {&a, &b, &zero}, {0, 1, 2, 0}},
      {"TTFILTER", Builtin_TTFILTER, {&a, &b, &zero, &zero, &one}, {0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lumo::testsupport::CallOnPayloads(c.handler, 4, c.args), c.want) << c.name;
    const Series cut = lumo::testsupport::CallOnPayloads(c.handler, 4, c.args, {static_cast<int>(c.args.size()) - 1});
    EXPECT_EQ(cut, Fill(4, N0)) << c.name << " with a payload missing";
  }
}

}  // namespace
