// The price, amount and volume fields of an engine's bar records as plain double arrays, for
// the kernels of the chip and profit-share families (prices widen exactly from single
// precision).
#pragma once

#include <cstddef>
#include <vector>

#include "KLineData.h"

struct BarFieldArrays {
  std::vector<double> open, high, low, close, amount, volume;
};

inline void ReadBarFields(const KLINE_ITEM* bars, int count, BarFieldArrays* f) {
  const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
  f->open.resize(n);
  f->high.resize(n);
  f->low.resize(n);
  f->close.resize(n);
  f->amount.resize(n);
  f->volume.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const KLINE_ITEM& b = bars[i];
    f->open[i] = static_cast<double>(float{b.open});
    f->high[i] = static_cast<double>(float{b.high});
    f->low[i] = static_cast<double>(float{b.low});
    f->close[i] = static_cast<double>(float{b.close});
    f->amount[i] = double{b.amount};
    f->volume[i] = double{b.volume};
  }
}
