// FORMULA_CORE_Exec: a stored formula found in the formula list by type and name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "tests/support/EngineLineRunner.h"
#include "tests/support/EngineBarFixtures.h"
#include "FormulaCore.h"
#include "tests/support/StoreFixture.h"

using namespace storetest;

namespace {

using enginetest::MakeBar;
using enginetest::MakeTime;

using enginetest::EnginePtr;

class EngineExecStored : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    UseNewStore(13);
    // MACD of type 0 with its parameters: SHORT 12 everywhere, except 6 at period 9.
    Exec(store_,
         "INSERT INTO formula VALUES(NULL,0,'MACD',0,'',0,'SHORT,1.00,100.00,12.00,1.00,12.00,12.00,12.00,"
         "12.00,12.00,12.00,12.00,12.00,12.00,6.00,12.00,12.00,12.00,12.00,12.00,12.00,12.00,12.00,12.00,12.00',"
         "'DIF:EMA(C,SHORT)-EMA(C,26);','','','','','','');"
         "INSERT INTO formula VALUES(NULL,1,'SEL',0,'',0,'','X:C>O;','','','','','','');");
    for (int i = 0; i < 40; ++i) bars.push_back(MakeBar(MakeTime(2015, 1 + i / 28, 1 + i % 28), 10.0f + i));
    core.reset(FORMULA_CORE_Create_Use_KLine_Data(nullptr, nullptr, nullptr, 0, 9, 1, "600000",
                                                  MakeTime(2015, 1, 1), MakeTime(2015, 12, 31), bars.data(),
                                                  static_cast<int>(bars.size())));
    ASSERT_NE(core, nullptr);
  }
  std::vector<KLINE_ITEM> bars;
  EnginePtr core;
};

TEST_F(EngineExecStored, FindsTheFormulaByTypeAndNameIgnoringCase) {
  int barCount = 0;
  char err[1024] = "";
  OUTPUT_CURSOR* cursor = FORMULA_CORE_Exec(core.get(), 0, "macd", &barCount, err);
  ASSERT_NE(cursor, nullptr) << err;
  EXPECT_EQ(barCount, 40);
  const double* dif = FORMULA_CORE_GetResult(core.get(), cursor, "DIF");
  ASSERT_NE(dif, nullptr);
  // The parameter value of the engine's period (6) is used: compare with the same formula
  // written with the literal.
  OUTPUT_CURSOR* literal = FORMULA_CORE_ExecSrcCode(core.get(), "D6:EMA(C,6)-EMA(C,26);", nullptr, err);
  ASSERT_NE(literal, nullptr) << err;
  const double* d6 = FORMULA_CORE_GetResult(core.get(), literal, "D6");
  for (int i = 0; i < 40; ++i) EXPECT_EQ(dif[i], d6[i]) << i;
}

TEST_F(EngineExecStored, WrongTypeOrNameIsNotFound) {
  const struct {
    int type;
    const char* name;
  } cases[] = {{1, "MACD"}, {0, "SEL"}, {0, "NOSUCH"}, {0, nullptr}};
  for (const auto& c : cases) {
    int barCount = -3;
    char err[1024] = "";
    EXPECT_EQ(FORMULA_CORE_Exec(core.get(), c.type, c.name, &barCount, err), nullptr);
    EXPECT_STREQ(err, "公式不存在!");
    EXPECT_EQ(barCount, -3);
  }
  char err[1024] = "";
  EXPECT_NE(FORMULA_CORE_Exec(core.get(), 1, "sel", nullptr, err), nullptr) << err;
}

}  // namespace

namespace {

// Engines on several threads look the same stored formula up at once: the first look-up loads
// the formula list while the others wait for it, and every run sees the same values.
TEST_F(EngineExecStored, EnginesOnSeveralThreadsFindTheSameFormula) {
  ReleaseGlobalFormulaList();  // the list is loaded again by the first thread that asks
  std::vector<double> expect;
  {
    char err[1024] = "";
    OUTPUT_CURSOR* cursor = FORMULA_CORE_Exec(core.get(), 0, "MACD", nullptr, err);
    ASSERT_NE(cursor, nullptr) << err;
    const double* dif = FORMULA_CORE_GetResult(core.get(), cursor, "DIF");
    expect.assign(dif, dif + bars.size());
  }
  ReleaseGlobalFormulaList();
  constexpr int kThreads = 3;
  std::vector<int> failures(kThreads, 0);
  auto work = [&](int slot) {
    for (int round = 0; round < 10; ++round) {
      CFormulaCore* engine = FORMULA_CORE_Create_Use_KLine_Data(
          nullptr, nullptr, nullptr, 0, 9, 1, "600000", MakeTime(2015, 1, 1), MakeTime(2015, 12, 31),
          bars.data(), static_cast<int>(bars.size()));
      char err[1024] = "";
      OUTPUT_CURSOR* cursor = FORMULA_CORE_Exec(engine, 0, "macd", nullptr, err);
      const double* dif = cursor != nullptr ? FORMULA_CORE_GetResult(engine, cursor, "DIF") : nullptr;
      if (dif == nullptr || !std::equal(expect.begin(), expect.end(), dif)) ++failures[slot];
      FORMULA_CORE_Destroy(engine);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << t;
}

}  // namespace
