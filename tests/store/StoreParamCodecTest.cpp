// Parameter and y-position texts, and the small parameter helpers.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "Formula.h"

namespace {

FORMULA_PARA MakePara(const char* name, double d0, double d1, double def, double d3, double value) {
  FORMULA_PARA p;
  std::memset(&p, 0, sizeof p);
  std::strncpy(p.name, name, sizeof p.name - 1);
  p.d0 = d0;
  p.d1 = d1;
  p.def = def;
  p.d3 = d3;
  for (int k = 0; k < 20; ++k) p.value[k] = value;
  return p;
}

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> out;
  SplitString(text.c_str(), sep, &out);
  return out;
}

const std::string kItemN =
    "N,1.00,100.00,5.00,1.00,5.00,5.00,5.00,5.00,5.00,5.00,5.00,5.00,5.00,5.00,5.00,5.00,5.00,"
    "5.00,5.00,5.00,5.00,5.00,5.00,5.00";

}  // namespace

TEST(StoreParamCodec, Para2StrWritesTwentyFiveFieldsPerItem) {
  FORMULA_PARA p = MakePara("N", 1, 100, 5, 1, 5);
  std::string text = "stale";
  Para2Str(1, &p, &text);
  EXPECT_EQ(text, kItemN);
  EXPECT_EQ(Split(text, ',').size(), 25u);

  FORMULA_PARA two[2] = {MakePara("N", 1, 100, 5, 1, 5), MakePara("M", -2.5, 0.125, 3.333, 0, 7.005)};
  Para2Str(2, two, &text);
  const std::vector<std::string> items = Split(text, ';');
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], kItemN);
  EXPECT_EQ(items[1].substr(0, 28), "M,-2.50,0.12,3.33,0.00,7.00,");
  EXPECT_NE(text.back(), ';');

  Para2Str(0, two, &text);
  EXPECT_EQ(text, "");
  Para2Str(-3, two, &text);
  EXPECT_EQ(text, "");
}

TEST(StoreParamCodec, Para2StrIgnoresTheProcessLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old == nullptr ? "C" : old;
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
      std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr) {
    GTEST_SKIP() << "no locale with a decimal comma installed";
  }
  FORMULA_PARA p = MakePara("N", 1, 100, 5, 1, 5);
  std::string text;
  Para2Str(1, &p, &text);
  VQHELPER::CAllocRegistry reg;
  int count = -1;
  FORMULA_PARA* back = Str2Para(&reg, "X,1.50,2.25,3.75,4.00,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0", &count);
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(text, kItemN);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(+back[0].d0, 1.5);
  EXPECT_EQ(+back[0].def, 3.75);
}

TEST(StoreParamCodec, Str2ParaReadsWhatPara2StrWrote) {
  VQHELPER::CAllocRegistry reg;
  FORMULA_PARA two[2] = {MakePara("N", 1, 100, 5, 1, 5), MakePara("长度", 2, 250, 12, 1, 9)};
  two[1].value[19] = 40;
  std::string text;
  Para2Str(2, two, &text);
  int count = -1;
  FORMULA_PARA* back = Str2Para(&reg, text.c_str(), &count);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(count, 2);
  EXPECT_TRUE(reg.IsRegistered(back));
  EXPECT_STREQ(back[0].name, "N");
  EXPECT_EQ(+back[0].d1, 100.0);
  EXPECT_EQ(+back[0].def, 5.0);
  EXPECT_STREQ(back[1].name, "长度");
  EXPECT_EQ(+back[1].def, 12.0);
  EXPECT_EQ(+back[1].value[19], 40.0);
  EXPECT_EQ(+back[1].value[0], 9.0);
  // The array can never be detached from its owner.
  EXPECT_FALSE(reg.DetachBlock(back));
}

TEST(StoreParamCodec, Str2ParaDropsMalformedItems) {
  struct Case {
    std::string text;
    int count;
    bool null;
  };
  const std::string shortItem = kItemN.substr(0, kItemN.rfind(','));
  const std::vector<Case> cases = {
      {"", 0, true},
      {kItemN, 1, false},
      {shortItem, 0, false},                      // 24 fields: dropped, array still there
      {kItemN + "," + "5.00", 0, false},          // 26 fields
      {kItemN + ";" + kItemN + ";", 2, false},    // trailing ";": three records, two kept
      {shortItem + ";" + kItemN, 1, false},       // the good item lands at index 0
  };
  for (const Case& c : cases) {
    VQHELPER::CAllocRegistry reg;
    int count = -1;
    FORMULA_PARA* p = Str2Para(&reg, c.text.c_str(), &count);
    EXPECT_EQ(count, c.count) << c.text;
    EXPECT_EQ(p == nullptr, c.null) << c.text;
    if (c.count > 0) {
      EXPECT_STREQ(p[0].name, "N");
    }
    if (!c.null) {
      const VQHELPER::ALLOC_RECORD* rec = reg.Find(p);
      ASSERT_NE(rec, nullptr);
      const size_t items = Split(c.text, ';').size();
      EXPECT_EQ(static_cast<size_t>(rec->count) * static_cast<size_t>(rec->elemSize),
                items * sizeof(FORMULA_PARA))
          << c.text;
    }
  }
}

TEST(StoreParamCodec, Str2ParaRegistersOneElementPerItem) {
  // The array is registered as one 242-byte element per item of the text (kept or not),
  // each with the do-nothing destructor.
  const std::string shortItem = kItemN.substr(0, kItemN.rfind(','));
  struct Case {
    std::string text;
    int items;
  } cases[] = {
      {kItemN, 1},
      {kItemN + ";" + kItemN, 2},
      {kItemN + ";" + shortItem + ";", 3},
      {shortItem, 1},
  };
  for (const Case& c : cases) {
    VQHELPER::CAllocRegistry reg;
    int count = -1;
    FORMULA_PARA* p = Str2Para(&reg, c.text.c_str(), &count);
    ASSERT_NE(p, nullptr) << c.text;
    const VQHELPER::ALLOC_RECORD* rec = reg.Find(p);
    ASSERT_NE(rec, nullptr) << c.text;
    EXPECT_EQ(rec->count, c.items) << c.text;
    EXPECT_EQ(rec->elemSize, static_cast<int>(sizeof(FORMULA_PARA))) << c.text;
    EXPECT_EQ(rec->destructor, &VQHELPER::DestroyNothing) << c.text;
  }
}

TEST(StoreParamCodec, Str2ParaReadsNumbersLikeAtof) {
  VQHELPER::CAllocRegistry reg;
  int count = 0;
  FORMULA_PARA* p = Str2Para(&reg, "P,abc,12x,-3.5e1,,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20", &count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(+p[0].d0, 0.0);
  EXPECT_EQ(+p[0].d1, 12.0);
  EXPECT_EQ(+p[0].def, -35.0);
  EXPECT_EQ(+p[0].d3, 0.0);
  EXPECT_EQ(+p[0].value[0], 1.0);
  EXPECT_EQ(+p[0].value[19], 20.0);
}

TEST(StoreParamCodec, Str2ParaCutsLongNamesAtACharacterBoundary) {
  VQHELPER::CAllocRegistry reg;
  // 24 double-byte characters and one ASCII letter: 49 bytes fit; then one more character.
  std::string name = "A";
  for (int i = 0; i < 25; ++i) name += "数";
  std::string text = name + ",0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
  int count = 0;
  FORMULA_PARA* p = Str2Para(&reg, text.c_str(), &count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(std::strlen(p[0].name), 49u);
  EXPECT_EQ(std::string(p[0].name), name.substr(0, 49));
}

TEST(StoreParamCodec, YPositionTexts) {
  const double two[2] = {20, 80};
  std::string text = "stale";
  YPos2Str(2, two, &text);
  EXPECT_EQ(text, "20.00,80.00");
  YPos2Str(0, two, &text);
  EXPECT_EQ(text, "");

  double out[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  EXPECT_EQ(Str2YPos("20,80,", out, 10), 3);
  EXPECT_EQ(out[0], 20.0);
  EXPECT_EQ(out[1], 80.0);
  EXPECT_EQ(out[2], 0.0);
  EXPECT_EQ(out[3], -1.0);

  double four[5] = {-1, -1, -1, -1, -1};
  EXPECT_EQ(Str2YPos("1,2,3,4,5", four, 4), 4);
  EXPECT_EQ(four[3], 4.0);
  EXPECT_EQ(four[4], -1.0);  // never more than max

  double untouched[1] = {7};
  EXPECT_EQ(Str2YPos("", untouched, 1), 0);
  EXPECT_EQ(untouched[0], 7.0);
}

TEST(StoreParamCodec, SplitStringKeepsEmptyFields) {
  EXPECT_EQ(Split("a,,b,", ','), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_EQ(Split("abc", ','), (std::vector<std::string>{"abc"}));
  EXPECT_EQ(Split(",", ','), (std::vector<std::string>{"", ""}));
  // GBK trail bytes are never separators.
  EXPECT_EQ(Split("数值;长度", ';'), (std::vector<std::string>{"数值", "长度"}));

  std::vector<std::string> keep = {"x", "y"};
  SplitString("", ',', &keep);
  EXPECT_EQ(keep, (std::vector<std::string>{"x", "y"}));
  SplitString("q", ',', &keep);
  EXPECT_EQ(keep, (std::vector<std::string>{"q"}));
}

TEST(StoreParamCodec, IsParaExistIgnoresCaseAndTheSkippedIndex) {
  FORMULA_PARA ps[2] = {MakePara("N", 0, 0, 0, 0, 0), MakePara("M", 0, 0, 0, 0, 0)};
  EXPECT_FALSE(IsParaExist(2, ps, "m", 1));
  EXPECT_TRUE(IsParaExist(2, ps, "m", -1));
  EXPECT_TRUE(IsParaExist(2, ps, "n", 1));
  EXPECT_FALSE(IsParaExist(2, ps, "K", -1));
  EXPECT_FALSE(IsParaExist(0, ps, "N", -1));
}

TEST(StoreParamCodec, SetUserParaToDefault) {
  FORMULA_PARA p = MakePara("N", 1, 2, 26, 4, 9);
  p.value[7] = -3;
  SetUserParaToDefault(&p);
  for (int k = 0; k < 20; ++k) EXPECT_EQ(+p.value[k], 26.0);
  EXPECT_EQ(+p.d0, 1.0);
}

TEST(StoreParamCodec, GetQuarter) {
  const struct {
    double date;
    int quarter;
  } cases[] = {{20130515, 2}, {20131231, 4}, {20130001, 1}, {20130101, 1}, {20130331.9, 1},
               {20130401, 2}, {20130930, 3}, {20131001, 4}, {20131301, 1}, {-1, 1},
               {1.7976931348623157e308, 1}};
  for (const auto& c : cases) EXPECT_EQ(get_quarter(c.date), c.quarter) << c.date;
}

TEST(StoreParamCodec, FormulaTypeNames) {
  EXPECT_STREQ(FormulaTypeName(0), "技术指标");
  EXPECT_STREQ(FormulaTypeName(1), "条件选股");
  EXPECT_STREQ(FormulaTypeName(2), "交易系统");
  EXPECT_STREQ(FormulaTypeName(3), "五彩k线");
  EXPECT_STREQ(FormulaTypeName(7), "未知类型");
  EXPECT_STREQ(FormulaTypeName(-1), "未知类型");
}
