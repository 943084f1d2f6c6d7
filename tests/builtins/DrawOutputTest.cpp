/*
 * Checks how CreateDrawOutput builds the block that a drawing built-in later fills. The helper
 * supplies the memory and the array length, so the tests set its bar count before they ask for a
 * block. A table gives the number of series per draw type, and the helper's registry then confirms
 * what was allocated for each returned pointer. New series hold DBL_MAX, while tower records and
 * the unused rest of the block hold zero bytes.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "FunctionInfo.h"
#include "VQHelper.h"
#include "builtins/DrawOutput.h"

namespace {

using VQHELPER::CVQHelper;

// The series slots at bytes 4, 8, 12, 16 (one pointer each) of every draw type, and the
// offsets up to which the rest of the block stays zero.
struct DrawCase {
  uint32_t type;
  // Counts only pointers to per-bar doubles, so DRAWTYPE_DRAWTWR has 0 although its block does
  // point to an array of tower records.
  int series;
};

// Rows stand in the order of the type values, because the coverage test uses the type as the
// index.
const DrawCase kCases[] = {
    {DRAWTYPE_POLYLINE, 1},     {DRAWTYPE_DRAWLINE, 2},     {DRAWTYPE_DRAWKLINE, 4},
    {DRAWTYPE_STICKLINE, 4},    {DRAWTYPE_DRAWICON, 2},     {DRAWTYPE_DRAWTEXT, 1},
    {DRAWTYPE_DRAWNUMBER, 2},   {DRAWTYPE_DRAWBAND, 3},     {DRAWTYPE_DRAWBARCHART, 4},
    {DRAWTYPE_FLOATRGN, 0},     {DRAWTYPE_DRAWTWR, 0},      {DRAWTYPE_FILLRGN, 0},
    {DRAWTYPE_DRAWGBK, 1},      {DRAWTYPE_HORILINE, 1},     {DRAWTYPE_DRAWFLAGTEXT, 1},
    {DRAWTYPE_DRAWMOVETEXT, 1}, {DRAWTYPE_DRAWTEXTABS, 0},  {DRAWTYPE_DRAWTEXTREL, 0},
    {DRAWTYPE_PARTLINE, 0},     {DRAWTYPE_PERCENTBAR, 4},   {DRAWTYPE_VERTLINE, 1},
    {DRAWTYPE_FLOATSTICK, 0},   {DRAWTYPE_DRAWRECTABS, 0},  {DRAWTYPE_DRAWRECTREL, 0},
    {DRAWTYPE_DRAWURL, 1},      {DRAWTYPE_DRAWTEXT_FIX, 0}, {DRAWTYPE_DRAWBMP, 1},
    {DRAWTYPE_STRIP, 0},        {DRAWTYPE_DRAWNUMBER_FIX, 0},
};

TEST(DrawOutput, CoversEveryDrawType) {
  EXPECT_EQ(sizeof(kCases) / sizeof(kCases[0]), static_cast<size_t>(DRAWTYPE_COUNT));
  for (uint32_t t = 0; t < DRAWTYPE_COUNT; ++t) EXPECT_EQ(kCases[t].type, t);
}

TEST(DrawOutput, CreatesTheSeriesOfEachDrawType) {
  const int bars = 7;
  for (const auto& c : kCases) {
    CVQHelper helper;
    helper.SetBarCount(bars);
    FORMULA_FUNCTION_OUTPUT* block = CreateDrawOutput(&helper, c.type);
    ASSERT_NE(block, nullptr);
    // The unary plus makes a temporary copy; the gtest macros take references, which cannot bind
    // to a packed field.
    EXPECT_EQ(+block->drawType, c.type);
    EXPECT_EQ(DrawOutputSeriesCount(c.type), c.series) << c.type;
    const auto* bytes = reinterpret_cast<const unsigned char*>(block);
    for (int k = 0; k < c.series; ++k) {
      double* s = block->series[k];
      ASSERT_NE(s, nullptr) << "type " << c.type << " series " << k;
      const auto* rec = helper.Registry().Find(s);
      ASSERT_NE(rec, nullptr);
      EXPECT_EQ(rec->count, bars);
      for (int i = 0; i < bars; ++i) EXPECT_EQ(s[i], DBL_MAX);
    }
    // Everything after the series (or after the tower pointer) is zero.
    size_t from = 4 + sizeof(double*) * (c.type == DRAWTYPE_DRAWTWR ? 1 : c.series);
    // With 8-byte pointers, DRAWTYPE_DRAWICON is checked from byte 4 + 8 * 2 = 20 and the tower
    // type from 4 + 8 = 12.
    for (size_t i = from; i < sizeof(FORMULA_FUNCTION_OUTPUT); ++i)
      ASSERT_EQ(bytes[i], 0) << "type " << c.type << " byte " << i;
    // Series are distinct arrays.
    for (int k = 1; k < c.series; ++k) EXPECT_NE(+block->series[k], +block->series[k - 1]);
    // The block itself is registered as one element with a (do-nothing) destructor.
    const auto* rec = helper.Registry().Find(block);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->count, 1);
    EXPECT_EQ(rec->elemSize, static_cast<int>(sizeof(FORMULA_FUNCTION_OUTPUT)));
    EXPECT_NE(rec->destructor, nullptr);
  }
}

TEST(DrawOutput, TowerRecordsAreZeroFilled) {
  CVQHelper helper;
  helper.SetBarCount(5);
  FORMULA_FUNCTION_OUTPUT* block = CreateDrawOutput(&helper, DRAWTYPE_DRAWTWR);
  TOWER_RECORD* towers = block->towers;
  ASSERT_NE(towers, nullptr);
  const auto* rec = helper.Registry().Find(towers);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->count, 5);
  // Records follow each other without padding, so record 4 starts at byte 4 * 25 = 100.
  EXPECT_EQ(rec->elemSize, 25);
  const auto* bytes = reinterpret_cast<const unsigned char*>(towers);
  for (int i = 0; i < 5 * 25; ++i) EXPECT_EQ(bytes[i], 0);
}

TEST(DrawOutput, NoBarsAndUnknownTypes) {
  CVQHelper helper;  // bar count 0
  FORMULA_FUNCTION_OUTPUT* block = CreateDrawOutput(&helper, DRAWTYPE_STICKLINE);
  // Zero bars still give non-null series pointers.
  for (int k = 0; k < 4; ++k) EXPECT_NE(+block->series[k], nullptr);
  FORMULA_FUNCTION_OUTPUT* bare = CreateDrawOutput(&helper, DRAWTYPE_NONE);
  EXPECT_EQ(+bare->drawType, DRAWTYPE_NONE);
  EXPECT_EQ(+bare->series[0], nullptr);
  // Clear empties the registry that owns both blocks, so neither pointer is used after it.
  helper.Clear();
  EXPECT_TRUE(helper.Registry().Empty());
  // Type 0 is a valid draw type, so the exception comes from the null helper alone.
  EXPECT_THROW(CreateDrawOutput(nullptr, 0), std::invalid_argument);
}

}  // namespace
