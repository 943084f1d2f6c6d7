// Drawing and string built-ins reached from formula text: the evaluator's argument layout
// reaches each handler as it expects (texts, lists, variadic pairs after the block).
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/EngineLineRunner.h"
#include "FormulaCore.h"
#include "FunctionInfo.h"

namespace {

// Marks a bar without a value. The tests compare with it exactly, so it must be the same number
// that the built-ins leave on null bars.
constexpr double N0 = DBL_MAX;

using enginetest::NoData;
using enginetest::NoFree;

class DrawingFormula : public ::testing::Test {
 protected:
  void SetUp() override {
    const float closes[4] = {10, 11, 12, 13};
    for (int i = 0; i < 4; ++i) {
      KLINE_ITEM b;
      std::memset(&b, 0, sizeof b);
      b.time.year = 2024;
      b.time.month = 3;
      b.time.day = static_cast<uint8_t>(1 + i);
      b.time.hour = 15;
      b.open = b.high = b.low = b.close = closes[i];
      b.volume = 100;
      bars_.push_back(b);
    }
    // The range runs from the first bar's time to the last one's, so all four bars are in it.
    // bars_ is a member, so the pointer handed over stays valid until TearDown has destroyed the
    // core.
    core_ = FORMULA_CORE_Create_Use_KLine_Data(NoData, NoFree, "", 0, 9, 1, "600000",
                                               bars_.front().time, bars_.back().time, bars_.data(),
                                               static_cast<int>(bars_.size()));
    ASSERT_NE(core_, nullptr);
  }
  void TearDown() override { FORMULA_CORE_Destroy(core_); }

  // Runs the source; returns the drawing blocks and the named lines.
  std::vector<const FORMULA_FUNCTION_OUTPUT*> RunSource(const std::string& source) {
    char err[1024] = "";
    int barCount = 0;
    cursor_ = FORMULA_CORE_ExecSrcCode(core_, source.c_str(), &barCount, err);
    // ASSERT_NE would not compile in a function that returns a value, so the failure is recorded
    // here and the next check returns an empty list.
    EXPECT_NE(cursor_, nullptr) << source << ": " << err;
    std::vector<const FORMULA_FUNCTION_OUTPUT*> blocks;
    if (cursor_ == nullptr) return blocks;
    OUTPUT_ITEM item;
    std::memset(&item, 0, sizeof item);
    // The walk runs on a copy, which leaves *cursor_ as it was returned; Line needs it afterwards
    // to look up results by name.
    OUTPUT_CURSOR walk = *cursor_;
    while (FORMULA_CORE_GetNextOutput(core_, &walk, &item)) {
      if (item.name == nullptr) blocks.push_back(static_cast<const FORMULA_FUNCTION_OUTPUT*>(item.data));
    }
    return blocks;
  }
  // Valid only after RunSource has set cursor_. It copies four values, one per bar of SetUp; an
  // unknown name gives an empty vector, which fails the comparison instead of reading through
  // null.
  std::vector<double> Line(const char* name) {
    const double* v = FORMULA_CORE_GetResult(core_, cursor_, name);
    if (v == nullptr) return {};
    return std::vector<double>(v, v + 4);
  }

  std::vector<KLINE_ITEM> bars_;
  CFormulaCore* core_ = nullptr;
  OUTPUT_CURSOR* cursor_ = nullptr;
};

TEST_F(DrawingFormula, TextsAndListsReachTheBlock) {
  // VARCAT joins a series, so its text differs per bar and arrives as a list. STRCAT and the
  // literal are single texts and arrive as one string.
  const auto blocks = RunSource(
      "DRAWTEXT(C>11,C,VARCAT('C=',C));"
      "DRAWTEXTABS(5,6,STRCAT('a','\xD6\xD0'));"
      "DRAWGBK(1,'\xB1\xB3\xBE\xB0');");
  ASSERT_EQ(blocks.size(), 3u);
  const FORMULA_FUNCTION_OUTPUT* text = blocks[0];
  EXPECT_EQ(+text->text.text, nullptr);
  ASSERT_NE(+text->text.textList, nullptr);
  EXPECT_EQ(*text->text.textList,
            (std::vector<std::string>{"C=10.", "C=11.", "C=12.", "C=13."}));
  // The condition C>11 fails for the closes 10 and 11, so those bars hold the null value in place
  // of a price.
  EXPECT_EQ(std::vector<double>(text->text.price, text->text.price + 4),
            (std::vector<double>{N0, N0, 12, 13}));
  const FORMULA_FUNCTION_OUTPUT* abs = blocks[1];
  EXPECT_EQ(+abs->textPos.x, 5);
  EXPECT_EQ(+abs->textPos.y, 6);
  ASSERT_NE(+abs->textPos.text, nullptr);
  EXPECT_EQ(*abs->textPos.text, "a\xD6\xD0");
  EXPECT_STREQ(blocks[2]->gbk.text, "\xB1\xB3\xBE\xB0");
}

TEST_F(DrawingFormula, VariadicPairsFollowTheBlock) {
  // FLOATRGN gets seven arguments: two fixed, two full pairs and a lone condition. pairCount
  // counts the full pairs only, yet the lone condition is still stored at index 2.
  const auto blocks = RunSource("FLOATRGN(C,2,C>10,255,C>11,65280,C);FILLRGN(C,O,C>12,255,1,65280);");
  ASSERT_EQ(blocks.size(), 2u);
  const DRAW_FLOAT_PART f = blocks[0]->floatRgn;
  EXPECT_EQ(+f.pairCount, 2u);
  EXPECT_EQ(std::vector<double>(f.first, f.first + 4), (std::vector<double>{10, 11, 12, 13}));
  EXPECT_EQ(f.second[0], 2);
  EXPECT_EQ(f.pairs[0].condition[0], 0);
  EXPECT_EQ(f.pairs[0].condition[1], 1);
  EXPECT_EQ(f.pairs[1].value[0], 65280);
  ASSERT_NE(+f.pairs[2].condition, nullptr);  // the odd seventh argument
  EXPECT_EQ(f.pairs[2].condition[3], 13);
  EXPECT_EQ(+f.pairs[2].value, nullptr);
  const DRAW_FILL_PART g = blocks[1]->fillRgn;
  EXPECT_EQ(+g.pairCount, 2u);
  // Closes 10 to 12 fail C>12 and fall to the second pair, whose condition is 1. Bar 3 satisfies
  // the first pair and takes 255.
  EXPECT_EQ(std::vector<double>(g.color, g.color + 4),
            (std::vector<double>{65280, 65280, 65280, 255}));
}

TEST_F(DrawingFormula, StringResultsFeedNumbers) {
  // C already means the close, so no result is named C. 'BC' sits at offsets 1 and 4 counted from
  // 0; starting at 3 skips the first, which gives 4.
  RunSource("A:STR2CON(STRLEFT('12345',2));B:STRFIND('ABCABC','BC',3);"
      "D:STRCMP(UPPERSTR('abc'),'ABC');E:STR2CON(STRMID(CON2STR(C,1),1,2));");
  EXPECT_EQ(Line("A"), (std::vector<double>{12, 12, 12, 12}));
  EXPECT_EQ(Line("B"), (std::vector<double>{4, 4, 4, 4}));
  EXPECT_EQ(Line("D"), (std::vector<double>{0, 0, 0, 0}));
  EXPECT_EQ(Line("E"), (std::vector<double>{13, 13, 13, 13}));  // "13." of the last bar
}

}  // namespace
