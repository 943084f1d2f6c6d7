// Window search kernels. See WindowSearchKernels.h for the conventions.
//
// The ranks are counts, so any exact counting structure gives the same numbers as sorting the
// window on every bar: HOD and LOD give every bar its place in the order of all keys once (a
// radix sort of order keys), then count the places taken (PlaceCounts: a bit per place and a
// Fenwick tree per block of places). HOD slides the taken places with the window (or lets
// them grow for N = 0); LOD, whose window length changes bar by bar, answers each bar as the
// difference of two counts taken while the bars are inserted in order.
// The selections pick one element of a strict total order, which nth_element finds without
// sorting the whole window.
#include "builtins/WindowSearchKernels.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstring>
#include <limits>
#include <memory>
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

// The place of every bar's key in ascending key order, equal keys in bar order, so every place
// is taken once: placed[i] holds the place in its low 32 bits and, in its high 32 bits, the
// first place of that key, below which lie exactly the values ordered below bar i's. A long
// series of few distinct keys (prices on a tick) gets the rank of its key among the distinct
// keys in both halves instead, and is counted per rank (RankCounts) rather than per place.
//
// An LSD radix sort that skips a pass whose digit is the same for every key. Where it can, it
// sorts a short order-preserving code of each value packed with the bar number in one 64-bit
// word: the value as a sign and magnitude integer, less the smallest, shifted right past the
// low bits that are zero in every difference (prices widened from single precision leave 29
// of them), with the null value, +inf and NaN coded just above the largest other value. Only
// when the codes and the bar number do not fit one word does it sort (key, bar) pairs. The
// buffers are left uninitialized: every element is written before it is read.
constexpr int kDigitBits = 11;  // the (key, bar) sort
constexpr int kMaxDigitBits = 12;

// One counting pass of an LSD radix sort: from -> to by the digit digitOf(element).
template <typename T, typename Digit>
void RadixPass(const T* from, T* to, size_t n, uint32_t* counts, size_t buckets, Digit digitOf) {
  uint32_t start = 0;
  for (size_t b = 0; b < buckets; ++b) {
    const uint32_t here = counts[b];
    counts[b] = start;
    start += here;
  }
  for (size_t i = 0; i < n; ++i) to[counts[digitOf(from[i])]++] = from[i];
}

// 0 for an ordinary value (-inf included); 1 null, 2 +inf, 3 NaN, in RankLess order above it.
inline uint64_t SpecialOf(double v) {
  if (IsNan(v)) return 3;
  if (v == std::numeric_limits<double>::infinity()) return 2;
  return IsNull(v) ? 1 : 0;
}

// The value of an ordinary value's bits read as sign and magnitude: the order of the values,
// -0.0 and +0.0 both 0, and a value's low zero bits stay zero.
inline int64_t SignedKey(double v) {
  const uint64_t b = Bits(v);
  const int64_t magnitude = static_cast<int64_t>(b & ~kSignBit);
  return (b & kSignBit) != 0 ? -magnitude : magnitude;
}

// Distinct keys up to which a long series is counted per key rank.
constexpr size_t kFewKeys = 4096;

struct Placed {
  std::unique_ptr<uint64_t[]> placed;
  size_t ranks = 0;  // 0: places; otherwise the number of distinct keys, and placed holds ranks
};

// Writes placed from the sorted order: same(p) tells whether sorted element p has the key of
// element p - 1, barOf(p) its bar.
template <typename Same, typename BarOf>
size_t WritePlaces(size_t n, Same same, BarOf barOf, uint64_t* placed) {
  size_t distinct = 1;
  for (size_t p = 1; p < n; ++p) distinct += same(p) ? 0 : 1;
  const bool byRank = distinct <= kFewKeys && distinct * 64 <= n;
  uint64_t first = 0, rank = 0;
  for (size_t p = 0; p < n; ++p) {
    if (p > 0 && !same(p)) {
      first = p;
      ++rank;
    }
    placed[barOf(p)] = byRank ? (rank << 32) | rank : (first << 32) | p;
  }
  return byRank ? distinct : 0;
}

Placed PlaceByPairs(const double* x, size_t n, std::unique_ptr<uint64_t[]> placed) {
  constexpr size_t kBuckets = size_t{1} << kDigitBits;
  struct Entry {
    uint64_t key;
    uint64_t bar;
  };
  std::unique_ptr<Entry[]> entries(new Entry[n]), spare(new Entry[n]);
  for (size_t i = 0; i < n; ++i) entries[i] = Entry{RankKey(x[i]), i};
  constexpr int kPasses = (64 + kDigitBits - 1) / kDigitBits;
  std::vector<uint32_t> counts(kPasses * kBuckets, 0);
  for (size_t i = 0; i < n; ++i) {
    for (int p = 0; p < kPasses; ++p) ++counts[p * kBuckets + ((entries[i].key >> (p * kDigitBits)) & (kBuckets - 1))];
  }
  Entry* a = entries.get();
  Entry* b = spare.get();
  for (int p = 0; p < kPasses; ++p) {
    uint32_t* c = &counts[p * kBuckets];
    const int shift = p * kDigitBits;
    if (c[(a[0].key >> shift) & (kBuckets - 1)] == n) continue;
    RadixPass(a, b, n, c, kBuckets, [shift](const Entry& e) { return (e.key >> shift) & (kBuckets - 1); });
    std::swap(a, b);
  }
  const size_t ranks = WritePlaces(
      n, [a](size_t p) { return a[p].key == a[p - 1].key; }, [a](size_t p) { return a[p].bar; }, placed.get());
  return Placed{std::move(placed), ranks};
}

Placed PlaceKeys(const double* x, size_t n) {
  std::unique_ptr<uint64_t[]> placed(new uint64_t[n]);
  if (n == 0) return Placed{std::move(placed), 0};
  bool anyOrdinary = false;
  int64_t least = 0, most = 0;
  for (size_t i = 0; i < n; ++i) {
    if (SpecialOf(x[i]) != 0) continue;
    const int64_t key = SignedKey(x[i]);
    if (!anyOrdinary || key < least) least = key;
    if (!anyOrdinary || key > most) most = key;
    anyOrdinary = true;
  }
  // Differences as unsigned words: most - least is below 2^64 whatever the signs.
  const auto offset = [least](double v) { return static_cast<uint64_t>(SignedKey(v)) - static_cast<uint64_t>(least); };
  uint64_t lowBits = 0;
  if (anyOrdinary) {
    for (size_t i = 0; i < n; ++i) {
      if (SpecialOf(x[i]) == 0) lowBits |= offset(x[i]);
    }
  }
  const int shift = lowBits == 0 ? 0 : std::countr_zero(lowBits);
  const uint64_t span = (static_cast<uint64_t>(most) - static_cast<uint64_t>(least)) >> shift;
  const int indexBits = n == 1 ? 1 : 64 - std::countl_zero(static_cast<uint64_t>(n - 1));
  const int codeBits = span >= (uint64_t{1} << 60) ? 64 : 64 - std::countl_zero(span + 3);
  if (codeBits + indexBits > 64) return PlaceByPairs(x, n, std::move(placed));
  const auto code = [&](double v) {
    const uint64_t special = SpecialOf(v);
    return special != 0 ? span + special : offset(v) >> shift;
  };
  const uint64_t indexMask = (uint64_t{1} << indexBits) - 1;
  std::unique_ptr<uint64_t[]> words(new uint64_t[n]);
  for (size_t i = 0; i < n; ++i) words[i] = (code(x[i]) << indexBits) | i;
  const int passes = (codeBits + kMaxDigitBits - 1) / kMaxDigitBits;
  const int digitBits = (codeBits + passes - 1) / passes;
  const size_t buckets = size_t{1} << digitBits;
  const uint64_t digitMask = buckets - 1;
  std::vector<uint32_t> counts(static_cast<size_t>(passes) * buckets, 0);
  for (size_t i = 0; i < n; ++i) {
    const uint64_t c = words[i] >> indexBits;
    for (int p = 0; p < passes; ++p) ++counts[p * buckets + ((c >> (p * digitBits)) & digitMask)];
  }
  uint64_t* a = words.get();
  uint64_t* b = placed.get();  // placed serves as the spare buffer of the sort
  for (int p = 0; p < passes; ++p) {
    uint32_t* c = &counts[p * buckets];
    const int from = indexBits + p * digitBits;
    if (c[(a[0] >> from) & digitMask] == n) continue;
    RadixPass(a, b, n, c, buckets, [from, digitMask](uint64_t w) { return (w >> from) & digitMask; });
    std::swap(a, b);
  }
  if (a == placed.get()) placed.swap(words);  // the places go to the buffer not holding a
  const size_t ranks = WritePlaces(
      n, [a, indexBits](size_t p) { return (a[p] >> indexBits) == (a[p - 1] >> indexBits); },
      [a, indexMask](size_t p) { return a[p] & indexMask; }, placed.get());
  return Placed{std::move(placed), ranks};
}

inline uint32_t PlaceOf(uint64_t placed) { return static_cast<uint32_t>(placed); }
inline uint32_t FirstOf(uint64_t placed) { return static_cast<uint32_t>(placed >> 32); }

// Bits set in a word, inline (the baseline instruction set has no population count).
inline int64_t BitsSet(uint64_t w) {
  w = w - ((w >> 1) & 0x5555555555555555ull);
  w = (w & 0x3333333333333333ull) + ((w >> 2) & 0x3333333333333333ull);
  w = (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int64_t>((w * 0x0101010101010101ull) >> 56);
}

// Which places are taken: one bit per place, and a Fenwick tree of the taken counts per block
// of 256 places. Small enough to stay in the fast caches where a tree over every place would
// not; the count below a place is the tree's prefix over whole blocks plus the bits of the
// last, partial block.
class PlaceCounts {
 public:
  explicit PlaceCounts(size_t places) : words_(places / 64 + 1, 0), tree_(places / kBlock + 2, 0) {}
  void Take(uint32_t place) {
    words_[place >> 6] |= uint64_t{1} << (place & 63);
    for (size_t b = place / kBlock + 1; b < tree_.size(); b += b & (~b + 1)) ++tree_[b];
  }
  void Free(uint32_t place) {
    words_[place >> 6] &= ~(uint64_t{1} << (place & 63));
    for (size_t b = place / kBlock + 1; b < tree_.size(); b += b & (~b + 1)) --tree_[b];
  }
  // How many taken places lie below `place`.
  int64_t Below(uint32_t place) const {
    const size_t block = place / kBlock;
    int64_t sum = 0;
    for (size_t b = block; b > 0; b -= b & (~b + 1)) sum += tree_[b];
    const size_t word = place >> 6;
    for (size_t w = block * (kBlock / 64); w < word; ++w) sum += BitsSet(words_[w]);
    return sum + BitsSet(words_[word] & ((uint64_t{1} << (place & 63)) - 1));
  }

 private:
  static constexpr size_t kBlock = 256;
  std::vector<uint64_t> words_;
  std::vector<int32_t> tree_;
};

// Counts per key rank for few distinct keys: a Fenwick tree over the ranks, as small as the
// block tree of PlaceCounts and without its bits.
class RankCounts {
 public:
  explicit RankCounts(size_t ranks) : tree_(ranks + 1, 0) {}
  void Take(uint32_t rank) {
    for (size_t b = size_t{rank} + 1; b < tree_.size(); b += b & (~b + 1)) ++tree_[b];
  }
  void Free(uint32_t rank) {
    for (size_t b = size_t{rank} + 1; b < tree_.size(); b += b & (~b + 1)) --tree_[b];
  }
  // How many taken values have a rank below `rank`.
  int64_t Below(uint32_t rank) const {
    int64_t sum = 0;
    for (size_t b = rank; b > 0; b -= b & (~b + 1)) sum += tree_[b];
    return sum;
  }

 private:
  std::vector<int32_t> tree_;
};

// Runs sweep with the counting structure that suits what PlaceKeys gave.
template <typename Sweep>
void CountWith(size_t ranks, size_t places, const Sweep& sweep) {
  if (ranks != 0) {
    RankCounts taken(ranks);
    sweep(taken);
  } else {
    PlaceCounts taken(places);
    sweep(taken);
  }
}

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
  const Placed sorted = PlaceKeys(x, static_cast<size_t>(bars));
  const uint64_t* placed = sorted.placed.get();
  const auto sweep = [&](auto& taken) {
    int64_t held = 0;
    for (int64_t i = 0; i < bars; ++i) {
      const bool null = IsNull(x[i]);
      if (k == 0) {
        if (null) continue;  // the history holds the non-null values only
        taken.Take(PlaceOf(placed[i]));
        ++held;
      } else {
        taken.Take(PlaceOf(placed[i]));  // a null bar stays in the window as the null value
        if (i - k >= 0) {
          taken.Free(PlaceOf(placed[i - k]));
        } else {
          ++held;
        }
        if (null) continue;
      }
      out[i] = static_cast<double>(held - taken.Below(FirstOf(placed[i])));
    }
  };
  CountWith(sorted.ranks, static_cast<size_t>(bars), sweep);
}

void RankFromBottom(const double* x, const double* n, int count, double* out) {
  if (count <= 0) return;
  const int64_t bars = count;
  // Window start of every bar that gets a rank, at most the bar itself (a window of the bar
  // alone); -1 for the bars that stay null. Bar numbers fit 32 bits: count is an int.
  std::vector<int32_t> from(static_cast<size_t>(bars), -1);
  bool anyLong = false;
  for (int64_t i = 0; i < bars; ++i) {
    if (IsNull(x[i]) || IsNull(n[i])) continue;
    const int64_t k = TruncToInt32(n[i]);
    from[i] = static_cast<int32_t>(std::min(std::max<int64_t>(i - k + 1, 0), i));
    anyLong = anyLong || i - from[i] > kScanWindow;
  }
  // nullsBefore[j]: null bars among 0 .. j - 1.
  std::vector<int32_t> nullsBefore(static_cast<size_t>(bars) + 1, 0);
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
  const Placed sorted = PlaceKeys(x, static_cast<size_t>(bars));
  const uint64_t* placed = sorted.placed.get();
  // Lower values among bars 0 .. from - 1 are taken away once the sweep has inserted bar
  // from - 1: the bars waiting for that moment, chained per bar.
  std::vector<int32_t> firstWaiting(static_cast<size_t>(bars), -1), nextWaiting(static_cast<size_t>(bars), -1);
  std::vector<int32_t> lowerBefore(static_cast<size_t>(bars), 0);
  for (int64_t i = 0; i < bars; ++i) {
    if (from[i] >= 1 && from[i] < i) {
      nextWaiting[i] = firstWaiting[from[i] - 1];
      firstWaiting[from[i] - 1] = static_cast<int32_t>(i);
    }
  }
  const auto sweep = [&](auto& taken) {
    for (int64_t i = 0; i < bars; ++i) {
      if (from[i] >= 0) {
        if (from[i] < i) {
          // Nothing is lower than a NaN; a null counts through nullsBefore, never as lower.
          const int64_t lower = IsNan(x[i]) ? 0 : taken.Below(FirstOf(placed[i])) - lowerBefore[i];
          out[i] = static_cast<double>(1 + lower + nullsBefore[i] - nullsBefore[from[i]]);
        } else {
          out[i] = 1.0;
        }
      }
      if (!IsNull(x[i]) && !IsNan(x[i])) taken.Take(PlaceOf(placed[i]));
      for (int32_t w = firstWaiting[i]; w >= 0; w = nextWaiting[w]) {
        if (!IsNan(x[w])) lowerBefore[w] = static_cast<int32_t>(taken.Below(FirstOf(placed[w])));
      }
    }
  };
  CountWith(sorted.ranks, static_cast<size_t>(bars), sweep);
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
