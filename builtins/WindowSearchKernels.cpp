// Window search kernels. See WindowSearchKernels.h for the conventions.
//
// The ranks are counts, so any exact counting structure gives the same numbers as sorting the
// window on every bar: HOD and LOD give every value a dense rank once (a radix sort of order
// keys), then count with a Fenwick tree over the ranks. HOD slides the tree with the window
// (or lets it grow for N = 0); LOD, whose window length changes bar by bar, answers each bar
// as the difference of two prefix counts taken while the bars are inserted in order.
// The selections pick one element of a strict total order, which nth_element finds without
// sorting the whole window.
#include "builtins/WindowSearchKernels.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <vector>

#include "runtime/Numbers.h"

namespace lumo::kernels {
namespace {

constexpr double kNull = DBL_MAX;
constexpr uint64_t kSignBit = 0x8000000000000000ull;

inline bool IsNull(double v) { return v == kNull; }
inline bool IsNan(double v) { return v != v; }

inline uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// An unsigned key whose order is RankLess: numbers by value (the two zeros one key), every
// NaN one key above +inf.
inline uint64_t RankKey(double v) {
  if (IsNan(v)) return ~uint64_t{0};
  if (v == 0.0) v = 0.0;
  const uint64_t b = Bits(v);
  return (b & kSignBit) != 0 ? ~b : (b | kSignBit);
}

// Dense ranks 0 .. distinct-1 of the keys, in key order; returns the number of distinct keys.
// An LSD radix sort of (key, bar) pairs, 11 bits a pass; a pass whose digit is the same for
// every key is skipped (the low mantissa bits of prices widened from single precision are all
// zero, so most series need three or four passes).
uint32_t DenseRanks(const std::vector<uint64_t>& keys, std::vector<uint32_t>& rank) {
  const size_t n = keys.size();
  rank.assign(n, 0);
  if (n == 0) return 0;
  struct Entry {
    uint64_t key;
    uint64_t bar;
  };
  std::vector<Entry> entries(n), spare(n);
  for (size_t i = 0; i < n; ++i) entries[i] = Entry{keys[i], i};
  constexpr int kBits = 11;
  constexpr size_t kBuckets = size_t{1} << kBits;
  constexpr int kPasses = (64 + kBits - 1) / kBits;
  // Every pass's digit counts in one read of the keys.
  std::vector<uint32_t> counts(kPasses * kBuckets, 0);
  for (size_t i = 0; i < n; ++i) {
    for (int p = 0; p < kPasses; ++p) ++counts[p * kBuckets + ((keys[i] >> (p * kBits)) & (kBuckets - 1))];
  }
  for (int p = 0; p < kPasses; ++p) {
    uint32_t* c = &counts[p * kBuckets];
    const int shift = p * kBits;
    if (c[(keys[0] >> shift) & (kBuckets - 1)] == n) continue;
    uint32_t start = 0;
    for (size_t b = 0; b < kBuckets; ++b) {
      const uint32_t here = c[b];
      c[b] = start;
      start += here;
    }
    for (const Entry& e : entries) spare[c[(e.key >> shift) & (kBuckets - 1)]++] = e;
    entries.swap(spare);
  }
  uint32_t next = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && entries[i].key != entries[i - 1].key) ++next;
    rank[entries[i].bar] = next;
  }
  return next + 1;
}

// Counts per rank with prefix sums.
class Fenwick {
 public:
  explicit Fenwick(uint32_t size) : tree_(size + 1, 0) {}
  void Add(uint32_t rank, int32_t delta) {
    for (size_t i = size_t{rank} + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
  }
  // How many counted values have a rank below `rank`.
  int64_t Below(uint32_t rank) const {
    int64_t sum = 0;
    for (size_t i = rank; i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return sum;
  }

 private:
  std::vector<int32_t> tree_;
};

// Window lengths at which counting by a scan beats the tree.
constexpr int64_t kScanWindow = 48;

}  // namespace

bool RankLess(double a, double b) { return RankKey(a) < RankKey(b); }

bool SelectLess(double a, double b) {
  const bool an = IsNan(a), bn = IsNan(b);
  if (an || bn) return an && bn ? Bits(a) < Bits(b) : bn;
  if (a < b) return true;
  if (b < a) return false;
  return (Bits(a) & kSignBit) != 0 && (Bits(b) & kSignBit) == 0;  // -0.0 below +0.0
}

void RankFromTop(const double* x, const double* n, int count, double* out) {
  if (count <= 0) return;
  const int k = TruncToInt32(n[0]);  // a null or out-of-range N gives INT32_MIN
  if (k < 0) return;
  const int64_t bars = count;
  if (k > 0 && k <= kScanWindow) {
    for (int64_t i = 0; i < bars; ++i) {
      if (IsNull(x[i])) continue;
      const uint64_t key = RankKey(x[i]);
      int64_t atLeast = 0;
      for (int64_t j = std::max<int64_t>(i - k + 1, 0); j <= i; ++j) atLeast += RankKey(x[j]) >= key;
      out[i] = static_cast<double>(atLeast);
    }
    return;
  }
  std::vector<uint64_t> keys(static_cast<size_t>(bars));
  for (int64_t i = 0; i < bars; ++i) keys[i] = RankKey(x[i]);
  std::vector<uint32_t> rank;
  Fenwick tree(DenseRanks(keys, rank));
  int64_t held = 0;
  for (int64_t i = 0; i < bars; ++i) {
    const bool null = IsNull(x[i]);
    if (k == 0) {
      if (null) continue;  // the history holds the non-null values only
      tree.Add(rank[i], 1);
      ++held;
    } else {
      tree.Add(rank[i], 1);  // a null bar stays in the window as the null value
      if (i - k >= 0) {
        tree.Add(rank[i - k], -1);
      } else {
        ++held;
      }
      if (null) continue;
    }
    out[i] = static_cast<double>(held - tree.Below(rank[i]));
  }
}

void RankFromBottom(const double* x, const double* n, int count, double* out) {
  if (count <= 0) return;
  const int64_t bars = count;
  // Window start of every bar that gets a rank; -1 for the bars that stay null.
  std::vector<int64_t> from(static_cast<size_t>(bars), -1);
  bool anyLong = false;
  for (int64_t i = 0; i < bars; ++i) {
    if (IsNull(x[i]) || IsNull(n[i])) continue;
    const int64_t k = TruncToInt32(n[i]);
    from[i] = std::max<int64_t>(i - k + 1, 0);
    if (from[i] < i) anyLong = anyLong || i - from[i] > kScanWindow;
  }
  // nullsBefore[j]: null bars among 0 .. j - 1.
  std::vector<int64_t> nullsBefore(static_cast<size_t>(bars) + 1, 0);
  for (int64_t j = 0; j < bars; ++j) nullsBefore[j + 1] = nullsBefore[j] + (IsNull(x[j]) ? 1 : 0);
  if (!anyLong) {
    for (int64_t i = 0; i < bars; ++i) {
      if (from[i] < 0) continue;
      int64_t rank = 1;
      for (int64_t j = i - 1; j >= from[i]; --j) rank += IsNull(x[j]) || x[j] < x[i];
      out[i] = static_cast<double>(rank);
    }
    return;
  }
  std::vector<uint64_t> keys(static_cast<size_t>(bars));
  for (int64_t i = 0; i < bars; ++i) keys[i] = RankKey(x[i]);
  std::vector<uint32_t> rank;
  Fenwick tree(DenseRanks(keys, rank));
  // Lower values among bars 0 .. from - 1 are taken away once the sweep has inserted bar
  // from - 1: the bars waiting for that moment, chained per bar.
  std::vector<int64_t> firstWaiting(static_cast<size_t>(bars), -1), nextWaiting(static_cast<size_t>(bars), -1);
  std::vector<int64_t> lowerBefore(static_cast<size_t>(bars), 0);
  for (int64_t i = 0; i < bars; ++i) {
    if (from[i] >= 1 && from[i] < i) {
      nextWaiting[i] = firstWaiting[from[i] - 1];
      firstWaiting[from[i] - 1] = i;
    }
  }
  for (int64_t i = 0; i < bars; ++i) {
    if (from[i] >= 0) {
      if (from[i] < i) {
        // Nothing is lower than a NaN; a null counts through nullsBefore, never as lower.
        const int64_t lower = IsNan(x[i]) ? 0 : tree.Below(rank[i]) - lowerBefore[i];
        out[i] = static_cast<double>(1 + lower + nullsBefore[i] - nullsBefore[from[i]]);
      } else {
        out[i] = 1.0;
      }
    }
    if (!IsNull(x[i]) && !IsNan(x[i])) tree.Add(rank[i], 1);
    for (int64_t w = firstWaiting[i]; w >= 0; w = nextWaiting[w]) {
      if (!IsNan(x[w])) lowerBefore[w] = tree.Below(rank[w]);
    }
  }
}

namespace {

struct Candidate {
  double value;
  int64_t bar;
};

template <WindowPick kPick, WindowAnswer kAnswer>
void FindWalk(const double* x, const double* n, int64_t m, int64_t t, int64_t bars, double* out) {
  std::vector<double> values;
  std::vector<Candidate> records;
  // Ascending order; among equal values the nearer bar is the more extreme one.
  const auto recordLess = [](const Candidate& a, const Candidate& b) {
    if (SelectLess(a.value, b.value)) return true;
    if (SelectLess(b.value, a.value)) return false;
    return kPick == WindowPick::kHigh ? a.bar < b.bar : a.bar > b.bar;
  };
  for (int64_t i = 0; i < bars; ++i) {
    if (IsNull(x[i]) || IsNull(n[i])) continue;
    const int64_t d = TruncToInt32(n[i]);
    if (d < 0 || d > i) continue;
    const int64_t last = i - d;
    const int64_t first = std::max<int64_t>(last - m + 1, 0);
    values.clear();
    records.clear();
    for (int64_t p = last; p >= first; --p) {
      if (IsNull(x[p])) continue;
      if (kAnswer == WindowAnswer::kValue) {
        values.push_back(x[p]);
      } else {
        records.push_back(Candidate{x[p], p});
      }
    }
    const int64_t size = kAnswer == WindowAnswer::kValue ? static_cast<int64_t>(values.size())
                                                         : static_cast<int64_t>(records.size());
    if (size == 0) continue;
    const int64_t pos = kPick == WindowPick::kHigh ? size - std::min(t, size) : std::min(t, size) - 1;
    if (kAnswer == WindowAnswer::kValue) {
      std::nth_element(values.begin(), values.begin() + pos, values.end(), SelectLess);
      out[i] = values[pos];
    } else {
      std::nth_element(records.begin(), records.begin() + pos, records.end(), recordLess);
      out[i] = static_cast<double>(i - records[pos].bar);
    }
  }
}

}  // namespace

void FindInWindow(const double* x, const double* n, const double* m, const double* t, int count,
                  WindowPick pick, WindowAnswer answer, double* out) {
  if (count <= 0) return;
  const int64_t mm = TruncToInt32(m[0]);
  const int64_t tt = TruncToInt32(t[0]);
  if (tt > mm || tt < 1) return;
  if (pick == WindowPick::kHigh) {
    if (answer == WindowAnswer::kValue) {
      FindWalk<WindowPick::kHigh, WindowAnswer::kValue>(x, n, mm, tt, count, out);
    } else {
      FindWalk<WindowPick::kHigh, WindowAnswer::kDistance>(x, n, mm, tt, count, out);
    }
  } else if (answer == WindowAnswer::kValue) {
    FindWalk<WindowPick::kLow, WindowAnswer::kValue>(x, n, mm, tt, count, out);
  } else {
    FindWalk<WindowPick::kLow, WindowAnswer::kDistance>(x, n, mm, tt, count, out);
  }
}

void FindHigh(const double* x, const double* n, const double* m, const double* t, int count,
              double* out) {
  FindInWindow(x, n, m, t, count, WindowPick::kHigh, WindowAnswer::kValue, out);
}

void FindLow(const double* x, const double* n, const double* m, const double* t, int count,
             double* out) {
  FindInWindow(x, n, m, t, count, WindowPick::kLow, WindowAnswer::kValue, out);
}

void FindHighBars(const double* x, const double* n, const double* m, const double* t, int count,
                  double* out) {
  FindInWindow(x, n, m, t, count, WindowPick::kHigh, WindowAnswer::kDistance, out);
}

void FindLowBars(const double* x, const double* n, const double* m, const double* t, int count,
                 double* out) {
  FindInWindow(x, n, m, t, count, WindowPick::kLow, WindowAnswer::kDistance, out);
}

}  // namespace lumo::kernels
