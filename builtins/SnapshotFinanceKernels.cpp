// Kernels of the quote snapshot and finance built-ins.
#include "builtins/SnapshotFinanceKernels.h"

#include <cfloat>
#include <cstdint>

#include "Formula.h"
#include "VQHelper.h"
#include "runtime/Numbers.h"

namespace lumo::kernels {

namespace {

constexpr double kNull = DBL_MAX;

// The order-book level 1 ... 10 that K[i] selects, or -1.
int Level(double k) {
  if (k == kNull) return -1;
  const int level = TruncToInt32(k);
  return level >= 1 && level <= 10 ? level - 1 : -1;
}

double FloatSharesAt(const CAPITAL_ITEM* capital, int capitalCount, int i) {
  if (capital == nullptr || i >= capitalCount) return 0.0;
  return double{capital[i].floatShares};
}

template <class Pick>
void ForLevels(const double* K, int n, double* out, Pick pick) {
  if (K == nullptr || out == nullptr) return;
  for (int i = 0; i < n; ++i) {
    const int level = Level(K[i]);
    if (level >= 0) out[i] = pick(level);
  }
}

}  // namespace

void AskPrice(const QUOTE_SNAPSHOT& q, const double* K, int n, double* out) {
  ForLevels(K, n, out, [&](int level) { return double{q.askPrice[level]}; });
}

void BidPrice(const QUOTE_SNAPSHOT& q, const double* K, int n, double* out) {
  ForLevels(K, n, out, [&](int level) { return double{q.bidPrice[level]}; });
}

void AskVolume(const QUOTE_SNAPSHOT& q, const double* K, int n, double* out) {
  ForLevels(K, n, out, [&](int level) { return static_cast<double>(uint32_t{q.askVolume[level]} / 100u); });
}

void BidVolume(const QUOTE_SNAPSHOT& q, const double* K, int n, double* out) {
  ForLevels(K, n, out, [&](int level) { return static_cast<double>(uint32_t{q.bidVolume[level]} / 100u); });
}

void Constant(double value, int n, double* out) {
  if (out == nullptr) return;
  for (int i = 0; i < n; ++i) out[i] = value;
}

void Capital(const CAPITAL_ITEM* capital, int capitalCount, int n, double* out) {
  if (out == nullptr) return;
  for (int i = 0; i < n; ++i) {
    const double f = FloatSharesAt(capital, capitalCount, i);
    out[i] = f == kNull ? 0.0 : f / 100.0;
  }
}

void Finance(const FINANCE_DATA& fin, const CAPITAL_ITEM* capital, int capitalCount, const double* N, int n,
             double* out) {
  if (N == nullptr || out == nullptr) return;
  for (int i = 0; i < n; ++i) {
    const int k = TruncToInt32(N[i]);
    if (k >= 1 && k <= 6) {
      out[i] = fin.values[k - 1];
    } else if (k == 7) {
      out[i] = FloatSharesAt(capital, capitalCount, i);
    } else if (k >= 10 && k <= 36) {
      out[i] = fin.values[k - 3];
    } else if (k == 37) {
      out[i] = static_cast<double>(get_quarter(fin.values[37]));
    } else if (k >= 40 && k <= 42) {
      out[i] = fin.values[k - 6];
    }
  }
}

void PfinSeries(const PFIN_ITEM* values, int count, int n, double* out) {
  if (values == nullptr || out == nullptr) return;
  const int bars = count < n ? count : n;
  for (int i = 0; i < bars; ++i) out[i] = double{values[i].value};
}

void DynaInfo(const QUOTE_SNAPSHOT& q, const CAPITAL_ITEM* capital, int capitalCount, const KLINE_ITEM* bars,
              int barsCount, const double* N, int n, double* out) {
  if (N == nullptr || out == nullptr || n < 1) return;
  if (bars == nullptr) barsCount = 0;
  const double base = double{q.basePrice};
  const double last = double{q.lastPrice};
  const double volume = double{q.volume};
  const double amount = double{q.amount};
  const double buy = double{q.buyVolume};
  const double sell = double{q.sellVolume};
  double bidSum = 0.0, askSum = 0.0;
  for (int level = 0; level < 10; ++level) {
    bidSum += static_cast<double>(uint32_t{q.bidVolume[level]});
    askSum += static_cast<double>(uint32_t{q.askVolume[level]});
  }
  const uint8_t side = q.orderSide;
  for (int i = 0; i < n; ++i) {
    double v = kNull;
    switch (TruncToInt32(N[i])) {
      case 3: v = base; break;
      case 4: v = double{q.dyna4}; break;
      case 5: v = double{q.dyna5}; break;
      case 6: v = double{q.dyna6}; break;
      case 7: v = last; break;
      case 8:
        if (n - 1 < barsCount) v = double{bars[n - 1].volume} / 100.0;
        break;
      case 9: v = double{q.dyna9} / 100.0; break;
      case 10: v = amount; break;
      case 11: v = volume == 0.0 ? 0.0 : amount / volume; break;
      case 12:
        if (i == 0) {
          v = last;
        } else if (i - 1 < barsCount) {
          v = last - static_cast<double>(float{bars[i - 1].close});
        }
        break;
      case 13: v = base == 0.0 ? 0.0 : (double{q.rangeHigh} - double{q.rangeLow}) / base; break;
      case 14: v = base == 0.0 ? 0.0 : (double{q.movePrice} - base) / base; break;
      case 15: v = VQHELPER::CVQHelper::IsZero(bidSum + askSum) ? 0.0 : (bidSum - askSum) / (bidSum + askSum); break;
      case 16: v = bidSum - askSum; break;
      case 17: v = double{q.dyna17}; break;
      case 20: case 28: v = double{q.bidPrice[0]}; break;
      case 21: case 34: v = double{q.askPrice[0]}; break;
      case 22: v = static_cast<double>(int32_t{q.dyna22}) / 100.0; break;
      case 23: v = static_cast<double>(int32_t{q.dyna23}) / 100.0; break;
      case 25: case 26: case 27: v = static_cast<double>(uint32_t{q.bidVolume[TruncToInt32(N[i]) - 25]}) / 100.0; break;
      case 29: case 30: v = double{q.bidPrice[TruncToInt32(N[i]) - 28]}; break;
      case 31: case 32: case 33: v = static_cast<double>(uint32_t{q.askVolume[TruncToInt32(N[i]) - 31]}) / 100.0; break;
      case 35: case 36: v = double{q.askPrice[TruncToInt32(N[i]) - 34]}; break;
      case 37: {
        const double f = FloatSharesAt(capital, capitalCount, i);
        v = f == kNull || f < 0.00001 ? 0.0 : volume / f;
        break;
      }
      case 39: v = double{q.dyna39}; break;
      case 40: v = side == 'B' ? 1.0 : side == 'S' ? -1.0 : 0.0; break;
      case 51: v = buy < 0.00001 ? 0.0 : sell / buy; break;
      case 50: case 52: case 53: case 54: case 55: case 56: v = 0.0; break;
      case 57: v = double{q.dyna57}; break;
      default: break;  // 18, 19, 24, 38, 41 ... 49 and indexes outside 3 ... 57
    }
    if (v != kNull) out[i] = v;
  }
}

}  // namespace lumo::kernels
