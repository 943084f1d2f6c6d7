// A seeded random walk of daily bars and an engine over them, for the tests that run built-ins
// from formula text and compare each line with its kernel over the same bar fields.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/EngineBarFixtures.h"
#include "tests/support/EngineLineRunner.h"
#include "FormulaCore.h"
#include "tests/support/SeriesCheck.h"

namespace lumo::testsupport {

// The walk: the close moves by a uniform step a bar, in whole ticks (tick > 0: many ties) or as
// a real number in [-maxStep, maxStep]; the open lies half a step away, the high and low
// `spread` beyond both. Amount is amountBase plus a little every bar (amountBase above a billion
// gives turnovers the display scale must keep).
struct WalkBarKnobs {
  unsigned seed = 7;
  int count = 300;
  int year = 2000;
  double tick = 0;   // 0: real steps
  int maxTicks = 3;  // with tick > 0
  double maxStep = 0.3;
  float spread = 0.1f;
  double amountBase = 1e4;
};

inline std::vector<KLINE_ITEM> WalkBars(const WalkBarKnobs& knobs) {
  std::mt19937 rng(knobs.seed);
  std::uniform_int_distribution<int> ticks(-knobs.maxTicks, knobs.maxTicks);
  std::uniform_real_distribution<double> real(-knobs.maxStep, knobs.maxStep);
  auto step = [&]() { return knobs.tick > 0 ? ticks(rng) * knobs.tick : real(rng); };
  std::vector<KLINE_ITEM> bars;
  double price = 10;
  for (int i = 0; i < knobs.count; ++i) {
    KLINE_ITEM b;
    std::memset(&b, 0, sizeof b);
    b.time = enginetest::SyntheticDay(knobs.year, i, 15);
    price = std::max(1.0, price + step());
    const float open = static_cast<float>(price + step() / 2), close = static_cast<float>(price);
    b.open = open;
    b.close = close;
    b.high = std::max(open, close) + knobs.spread;
    b.low = std::min(open, close) - knobs.spread;
    b.volume = 1000 + i;
    b.amount = knobs.amountBase + 1e4 * price;
    bars.push_back(b);
  }
  return bars;
}

// An engine over WalkBars(knobs) with no other host data; Line runs one expression on it.
class FormulaBarsTest : public ::testing::Test {
 protected:
  explicit FormulaBarsTest(const WalkBarKnobs& knobs) : knobs_(knobs) {}

  void SetUp() override {
    bars_ = WalkBars(knobs_);
    for (const KLINE_ITEM& b : bars_) {  // packed fields: read by value
      close_.push_back(float{b.close});
      open_.push_back(float{b.open});
      high_.push_back(float{b.high});
      low_.push_back(float{b.low});
      amount_.push_back(double{b.amount});
    }
    core_ = FORMULA_CORE_Create_Use_KLine_Data(enginetest::NoData, enginetest::NoFree, "", 0, 9, 5,
                                               "000002", bars_.front().time, bars_.back().time,
                                               bars_.data(), static_cast<int>(bars_.size()));
    ASSERT_NE(core_, nullptr);
  }
  void TearDown() override { FORMULA_CORE_Destroy(core_); }

  // "X:expr;" on a fresh line name; the line X.
  Series Line(const std::string& expr) {
    return enginetest::RunLine(core_, std::string("L").append(std::to_string(++lines_)), expr);
  }
  // The named lines of one run of source.
  std::vector<Series> Outputs(const std::string& source, std::initializer_list<const char*> names) {
    return enginetest::RunLines(core_, source, names);
  }
  Series Output(const std::string& source, const char* name) { return Outputs(source, {name}).front(); }
  int Bars() const { return static_cast<int>(bars_.size()); }
  Series Fill(double v) const { return Series(bars_.size(), v); }

  WalkBarKnobs knobs_;
  std::vector<KLINE_ITEM> bars_;
  Series close_, open_, high_, low_, amount_;
  CFormulaCore* core_ = nullptr;
  int lines_ = 0;
};

}  // namespace lumo::testsupport
