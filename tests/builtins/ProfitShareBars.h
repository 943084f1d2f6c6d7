// Bars for the profit-share kernel tests, with prices as the records hold them (single
// precision), the view the kernels read, and one run of each kernel into a null-filled output.
#pragma once

#include <algorithm>

#include "builtins/ProfitShareKernels.h"
#include "tests/builtins/ChipOracle.h"
#include "tests/support/SeriesCheck.h"

namespace profittest {

using lumo::testsupport::N0;
using lumo::testsupport::Series;

inline double F(double v) { return static_cast<float>(v); }  // a bar price as the records hold it

struct ProfitTestBars : chiporacle::Bars {
  void Add(double o, double lo, double hi, double c, double vol, double sh, double amt = 0) {
    open.push_back(F(o)), low.push_back(F(lo)), high.push_back(F(hi)), close.push_back(F(c));
    volume.push_back(vol), shares.push_back(sh), amount.push_back(amt);
  }
  lumo::kernels::ProfitBars View() const {
    return lumo::kernels::ProfitBars{open.data(), high.data(), low.data(), close.data(), volume.data(), shares.data()};
  }
  int Count() const { return static_cast<int>(size()); }
  double MinLow() const { return *std::min_element(low.begin(), low.end()); }
  double MaxHigh() const { return *std::max_element(high.begin(), high.end()); }
};

inline Series WinnerEx(const ProfitTestBars& b, const Series& p) {
  Series out(p.size(), N0);
  lumo::kernels::WinnerEx(b.View(), p.data(), b.Count(), out.data());
  return out;
}
inline Series Winner(const ProfitTestBars& b, const Series& p) {
  Series out(p.size(), N0);
  lumo::kernels::Winner(b.View(), p.data(), b.Count(), out.data());
  return out;
}
inline Series LastWinner(const ProfitTestBars& b, const Series& n, const Series& p) {
  Series out(p.size(), N0);
  lumo::kernels::WinnerWork work;
  lumo::kernels::LastWinner(b.View(), n.data(), p.data(), b.Count(), out.data(), work);
  return out;
}
inline Series PastWinner(const ProfitTestBars& b, const Series& n, const Series& p) {
  Series out(p.size(), N0);
  lumo::kernels::WinnerWork work;
  lumo::kernels::PastWinner(b.View(), n.data(), p.data(), b.Count(), out.data(), work);
  return out;
}

}  // namespace profittest
