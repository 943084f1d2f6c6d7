/*
 * Checks the factories for values, drawing attributes and the nodes of an expression tree,
 * together with the merge rule for attributes. The factories take a helper and allocate from it,
 * so objects point at each other freely while the helper's registry owns them, and one Clear ends
 * them all. No test deletes a value or node itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Values.h"

using VQHELPER::CVQHelper;

namespace {

TEST(RuntimeValues, NewValueIsNumberWithoutSeries) {
  CVQHelper h;
  CValue* v = CreateEmptyValue(&h);
  EXPECT_EQ(v->m_nType, VALUE_NUMBER);
  EXPECT_EQ(v->m_pSeries, nullptr);
  EXPECT_EQ(v->m_pString, nullptr);
  EXPECT_EQ(v->m_pStringList, nullptr);
  EXPECT_EQ(v->m_pDrawBlock, nullptr);
}

// The number is spread over a series with one entry per bar, so the bar count must be set before
// the value is created. The value and its series are two separate registered blocks.
TEST(RuntimeValues, NumberValueHasBarCountCopies) {
  CVQHelper h;
  h.SetBarCount(3);
  CValue* v = CreateNumberValue(4.25, &h);
  ASSERT_NE(v->m_pSeries, nullptr);
  EXPECT_EQ(v->m_nType, VALUE_NUMBER);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(v->m_pSeries[i], 4.25);
  EXPECT_TRUE(h.Registry().IsRegistered(v));
  EXPECT_TRUE(h.Registry().IsRegistered(v->m_pSeries));
}

TEST(RuntimeValues, StringValuesAndCopiesSharePayload) {
  CVQHelper h;
  CValue* v = CreateStringValue("收盘", &h);
  EXPECT_EQ(v->m_nType, VALUE_STRING);
  ASSERT_NE(v->m_pString, nullptr);
  EXPECT_EQ(*v->m_pString, "收盘");
  // The copy is shallow: it is a new value object that points at the same string, so a change
  // through either one shows in both.
  CValue* copy = CopyValue(v, &h);
  EXPECT_NE(copy, v);
  EXPECT_EQ(copy->m_pString, v->m_pString);
  *copy->m_pString += "x";
  EXPECT_EQ(*v->m_pString, std::string("收盘") + "x");
  // Null text becomes an empty string, so m_pString can be read without a null check.
  CValue* empty = CreateStringValue(nullptr, &h);
  EXPECT_EQ(*empty->m_pString, "");
}

TEST(RuntimeValues, StringListAndDrawValues) {
  CVQHelper h;
  CValue* l = CreateStringListValue(&h);
  EXPECT_EQ(l->m_nType, VALUE_STRINGLIST);
  ASSERT_NE(l->m_pStringList, nullptr);
  l->m_pStringList->push_back(std::string(200, 'a'));
  auto* block = reinterpret_cast<FORMULA_FUNCTION_OUTPUT*>(h.AllocArray(1, 788));
  CValue* d = CreateDrawValue(block, &h);
  EXPECT_EQ(d->m_nType, VALUE_DRAW);
  EXPECT_EQ(d->m_pDrawBlock, block);
  h.Clear();  // frees the list with its string (ASan: no leak)
}

// Without a helper there is no registry to own the result, so the factories throw instead of
// returning null.
TEST(RuntimeValues, FactoriesRejectNullHelper) {
  EXPECT_THROW(CreateNumberValue(1.0, nullptr), std::invalid_argument);
  EXPECT_THROW(CreateExpress(nullptr), std::invalid_argument);
}

TEST(RuntimeValues, TypeLabels) {
  EXPECT_STREQ(ValueTypeLabel(VALUE_NUMBER), "数值");
  EXPECT_STREQ(ValueTypeLabel(VALUE_STRING), "字符串");
  EXPECT_STREQ(ValueTypeLabel(VALUE_STRINGLIST), "字符串序列");
  // Draw values share the label of unknown types, so the label cannot tell the two apart.
  EXPECT_STREQ(ValueTypeLabel(VALUE_DRAW), "未知");
  EXPECT_STREQ(ValueTypeLabel(VALUE_UNKNOWN), "未知");
  EXPECT_STREQ(ValueTypeLabel(-1), "未知");
  // GBK bytes of 数值.
  EXPECT_EQ(std::string(ValueTypeLabel(0)), "\xCA\xFD\xD6\xB5");
}

TEST(RuntimeValues, DecorateDefaultsAndLayout) {
  CVQHelper h;
  DECORATE* d = CreateDecorate(&h);
  EXPECT_EQ(d->itemKind, 3);
  EXPECT_EQ(d->lineStyle, 0);
  EXPECT_EQ(d->color, -1);
  EXPECT_EQ(d->thickness, 1);
  const VQHELPER::ALLOC_RECORD* rec = h.Registry().Find(d);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->elemSize, 16);
  EXPECT_EQ(rec->count, 1);
  EXPECT_EQ(rec->destructor, &VQHELPER::DestroyNothing);
  EXPECT_FALSE(h.DetachBlock(d));
  unsigned char bytes[16];
  std::memcpy(bytes, d, 16);
  // Four little-endian 32-bit fields in the order itemKind 3, lineStyle 0, color -1 (four 0xFF
  // bytes) and thickness 1. Reordering or resizing a field breaks this comparison.
  const unsigned char want[16] = {3, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(bytes, want, 16));
}

// The source's itemKind selects the one field that is copied, and its other fields are ignored,
// which is why they hold fillers such as 9 and 123. Green replaces red while thickness 3 stays, an
// unknown kind such as 42 changes nothing, and the target's own itemKind remains 3.
TEST(RuntimeValues, MergingKeepsLatestOfEachKind) {
  DECORATE set;
  InitDecorate(&set);
  const DECORATE red{DECORATE_COLOR, 9, 0x0000FF, 9};
  const DECORATE thick{DECORATE_THICKNESS, 9, 123, 3};
  const DECORATE green{DECORATE_COLOR, 9, 0x00FF00, 9};
  const DECORATE bogus{42, 5, 5, 5};
  MergeDecorate(&set, &red);
  MergeDecorate(&set, &thick);
  MergeDecorate(&set, &green);
  MergeDecorate(&set, &bogus);
  EXPECT_EQ(set.itemKind, 3);
  EXPECT_EQ(set.color, 0x00FF00);
  EXPECT_EQ(set.thickness, 3);
  EXPECT_EQ(set.lineStyle, 0);
  const DECORATE dotted{DECORATE_LINESTYLE, 2, 7, 7};
  MergeDecorate(&set, &dotted);
  EXPECT_EQ(set.lineStyle, 2);
  EXPECT_EQ(set.color, 0x00FF00);
  // A null on either side is ignored.
  MergeDecorate(nullptr, &dotted);
  MergeDecorate(&set, nullptr);
}

TEST(RuntimeValues, TreeNodesStartEmptyAndDieWithTheRegistry) {
  CVQHelper h;
  CExpress* e = CreateExpress(&h);
  EXPECT_EQ(e->m_nKind, EXPRESS_NEW);
  EXPECT_EQ(e->m_pValue, nullptr);
  EXPECT_TRUE(e->m_strName.empty());
  EXPECT_EQ(e->m_pFunction, nullptr);
  EXPECT_TRUE(e->m_vecArgs.empty());
  EXPECT_EQ(e->m_decorate.itemKind, 3);
  EXPECT_EQ(e->m_decorate.color, -1);
  EXPECT_EQ(e->m_decorate.thickness, 1);
  EXPECT_EQ(e->m_pDrawBlock, nullptr);

  // Heap-backed members: ASan shows a leak if the registry does not run the destructors.
  e->m_strName = std::string(300, 'N');
  // Each child is registered on its own, so a parent must not delete the nodes it points at; doing
  // so would free them twice.
  for (int i = 0; i < 20; ++i) e->m_vecArgs.push_back(CreateExpress(&h));
  CStatement* s = CreateStatement(&h);
  EXPECT_TRUE(s->m_vecExpress.empty());
  EXPECT_TRUE(s->m_vecName.empty());
  s->m_vecExpress.push_back(e);
  s->m_vecName.push_back(std::string(300, 'S'));
  CProgram* p = CreateProgram(&h);
  EXPECT_TRUE(p->m_vecStatement.empty());
  CStatement* s2 = CreateStatement(&h);
  p->AddStatement(s);
  p->AddStatement(s2);
  // Statements keep the order in which they were added.
  ASSERT_EQ(p->m_vecStatement.size(), 2u);
  EXPECT_EQ(p->m_vecStatement[0], s);
  EXPECT_EQ(p->m_vecStatement[1], s2);
  h.Clear();
  EXPECT_TRUE(h.Registry().Empty());
}

}  // namespace
