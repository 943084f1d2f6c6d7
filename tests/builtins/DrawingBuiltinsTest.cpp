// The drawing built-ins as the evaluator calls them: what each writes into its block.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/HandlerCallFixture.h"
#include "builtins/Handlers.h"

namespace {

using Series = std::vector<double>;
// Marks a null value, and is also what an unwritten bar of a series holds.
constexpr double N0 = DBL_MAX;

// Copies the values out so that whole series compare in one EXPECT_EQ. A null pointer gives an
// empty series, which shows up as a failed comparison instead of a crash.
Series Read(const double* s, int n) {
  if (s == nullptr) return {};
  return Series(s, s + n);
}

// Reads a packed field by value.
template <typename T>
T At(const FORMULA_FUNCTION_OUTPUT* b, size_t offset) {
  // Fields sit at offsets such as 4 and 12, where a double or a pointer is not aligned, so the
  // bytes are copied rather than read through a cast pointer.
  T v;
  std::memcpy(&v, reinterpret_cast<const char*>(b) + offset, sizeof v);
  return v;
}

TEST(DrawingBuiltins, MarkedBarCopies) {
  struct Case {
    const char* what;
    BuiltinHandler h;
    uint32_t type;
    // In call order; the position here is the index that Payload takes later.
    std::vector<Series> args;
    std::vector<Series> want;  // p1, p2, ...
  };
  // Any value other than zero or null marks a bar, negative ones included, so bars 0 and 3 are
  // copied and bars 1 and 2 stay null.
  const Series cond = {1, 0, N0, -2};
  // Some rows compute more than a copy. DRAWBAND takes the colour of the larger side: 5 over 2
  // gives 11, 1 under 4 gives 22, and an equal or null pair leaves the bar null. POLYLINE joins
  // its marked bars by a straight line, so 3 at bar 0 and 6 at bar 3 give 4 and 5 between them.
  // HORILINE holds the value 2 of its start bar 1 up to the end mark at bar 2. PERCENTBAR puts its
  // second argument in p1 and its first in p2, and drops the bar with 101.
  const Case cases[] = {
      {"DRAWICON", Builtin_DRAWICON, DRAWTYPE_DRAWICON, {cond, {1, 2, 3, 4}, {5, 6, 7, 8}},
       {{1, N0, N0, 4}, {5, N0, N0, 8}}},
      {"DRAWNUMBER", Builtin_DRAWNUMBER, DRAWTYPE_DRAWNUMBER, {cond, {1, 2, 3, 4}, {5, 6, 7, 8}},
       {{1, N0, N0, 4}, {5, N0, N0, 8}}},
      {"VERTLINE", Builtin_VERTLINE, DRAWTYPE_VERTLINE, {cond, {1, 2, 3, 4}}, {{1, N0, N0, 4}}},
      {"DRAWBMP", Builtin_DRAWBMP, DRAWTYPE_DRAWBMP, {cond, {1, 2, 3, 4}, {9, 9, 9, 9}},
       {{1, N0, N0, 4}}},
      {"DRAWURL", Builtin_DRAWURL, DRAWTYPE_DRAWURL, {cond, {1, 2, 3, 4}, {9, 9, 9, 9}, {8, 8, 8, 8}},
       {{1, N0, N0, 4}}},
      {"STICKLINE", Builtin_STICKLINE, DRAWTYPE_STICKLINE,
       {{1, 1, 1, 0}, {1, 2, 3, 4}, {5, 6, 7, 8}, {9, 9, 9, 9}, {2, 0, -1, 3}},
       {{1, 2, 3, N0}, {5, 6, 7, N0}, {9, 9, 9, N0}, {1, 0, -1, N0}}},
      {"DRAWKLINE", Builtin_DRAWKLINE, DRAWTYPE_DRAWKLINE,
       {{1, N0, 3, 4}, {5, 6, N0, 8}, {0, 0, 0, 0}, {-1, -2, -3, N0}},
       {{1, N0, 3, 4}, {5, 6, N0, 8}, {0, 0, 0, 0}, {-1, -2, -3, N0}}},
      {"DRAWBARCHART", Builtin_DRAWBARCHART, DRAWTYPE_DRAWBARCHART,
       {{1, 2, 3, 4}, {5, 6, 7, 8}, {N0, 0, 0, 0}, {1, 1, 1, 1}},
       {{1, 2, 3, 4}, {5, 6, 7, 8}, {N0, 0, 0, 0}, {1, 1, 1, 1}}},
      {"DRAWBAND", Builtin_DRAWBAND, DRAWTYPE_DRAWBAND, {{5, 1, 3, N0}, {11, 11, 11, 11}, {2, 4, 3, 1}, {22, 22, 22, 22}},
       {{5, 1, N0, N0}, {2, 4, N0, N0}, {11, 22, N0, N0}}},
      {"PERCENTBAR", Builtin_PERCENTBAR, DRAWTYPE_PERCENTBAR, {{101, 50, 30, N0}, {1, 50, 40, 1}},
       {{N0, 50, 40, N0}, {N0, 50, 30, N0}, {N0, 10198015, 16777064, N0}, {N0, 8257535, 0, N0}}},
      {"POLYLINE", Builtin_POLYLINE, DRAWTYPE_POLYLINE, {{1, 0, 0, 1}, {3, 0, 0, 6}}, {{3, 4, 5, 6}}},
      {"HORILINE", Builtin_HORILINE, DRAWTYPE_HORILINE, {{0, 1, 0, 0}, {1, 2, 3, 4}, {0, 0, 1, 0}},
       {{N0, 2, 2, N0}}},
      {"DRAWLINE", Builtin_DRAWLINE, DRAWTYPE_DRAWLINE,
       {{1, 0, 0, 0}, {1, 2, 3, 4}, {0, 0, 1, 0}, {5, 6, 7, 8}, {0, 1, 0, 1}},
       {{1, N0, 7, N0}, {0, 1, 0, 1}}},
  };
  // DRAWLINE keeps just the two end points, 1 at bar 0 and 7 at bar 2, and copies its last
  // argument whole into p2. Each row runs on a fresh four-bar call, so no row sees the block of
  // another.
  for (const Case& c : cases) {
    HandlerCall call(4);
    for (const Series& s : c.args) call.Number(s);
    const FORMULA_FUNCTION_OUTPUT* b = call.Draw(c.h, c.type);
    for (size_t k = 0; k < c.want.size(); ++k) {
      EXPECT_EQ(Read(b->series[k], 4), c.want[k]) << c.what << " p" << k + 1;
    }
    // The argument series themselves are untouched (STICKLINE's flag keeps its 2).
    EXPECT_EQ(Read(static_cast<const double*>(call.Payload(0)), 4), c.args[0]) << c.what;
    // The block has the flag 2 turned into 1, while 0 and -1 pass through; the change must be made
    // in the block's series and not in the argument.
    if (c.type == DRAWTYPE_STICKLINE) {
      EXPECT_EQ(Read(static_cast<const double*>(call.Payload(4)), 4), c.args[4]);
    }
    // These two have one series pointer at byte 4, followed by the later arguments at bytes 12 and
    // 20. They are stored as the argument's own pointer, not as a copy. DRAWBMP has no fourth
    // argument, so its second slot stays null.
    if (c.type == DRAWTYPE_DRAWURL || c.type == DRAWTYPE_DRAWBMP) {
      EXPECT_EQ(At<const void*>(b, 4 + 8), call.Payload(2)) << c.what;
      EXPECT_EQ(At<const void*>(b, 4 + 16), c.type == DRAWTYPE_DRAWURL ? call.Payload(3) : nullptr);
    }
  }
}

TEST(DrawingBuiltins, TextBuiltinsPointToTheirTextArgument) {
  struct Case {
    BuiltinHandler h;
    uint32_t type;
    // These types hold two 32-bit integers at bytes 4 and 8 where the others hold a series
    // pointer.
    bool position;  // DRAWTEXTABS, DRAWTEXTREL
    bool move;      // DRAWMOVETEXT: position, text
  };
  const Case cases[] = {
      {Builtin_DRAWTEXT, DRAWTYPE_DRAWTEXT, false, false},
      {Builtin_DRAWFLAGTEXT, DRAWTYPE_DRAWFLAGTEXT, false, false},
      {Builtin_DRAWMOVETEXT, DRAWTYPE_DRAWMOVETEXT, false, true},
      {Builtin_DRAWTEXTABS, DRAWTYPE_DRAWTEXTABS, true, false},
      {Builtin_DRAWTEXTREL, DRAWTYPE_DRAWTEXTREL, true, false},
  };
  for (const Case& c : cases) {
    for (int kind = 0; kind < 3; ++kind) {  // a string, a string list, a number
      HandlerCall call(3);
      call.Number({12.7, 0, 3});
      // DRAWMOVETEXT has no separate condition, which moves its text from argument 2 to argument
      // 1.
      if (!c.move) call.Number({-40.9, 7, 8});
      if (kind == 0) call.Text("\xD6\xD0");
      if (kind == 1) call.List({"a", "b", "c"});
      // A number is no text at all: both text slots must stay null and the positions or series
      // unwritten.
      if (kind == 2) call.Same(1);
      const size_t textArg = c.move ? 1 : 2;
      const FORMULA_FUNCTION_OUTPUT* b = call.Draw(c.h, c.type);
      const size_t textAt = c.position ? 12 : 12;  // both layouts keep the pair at 12 and 20
      const void* text = At<const void*>(b, textAt);
      const void* list = At<const void*>(b, textAt + 8);
      // The kind of the argument picks the slot: a string goes to byte 12, a list to byte 20, and
      // the other slot stays null.
      EXPECT_EQ(text, kind == 0 ? call.Payload(textArg) : nullptr) << c.type << " kind " << kind;
      EXPECT_EQ(list, kind == 1 ? call.Payload(textArg) : nullptr) << c.type << " kind " << kind;
      if (c.position) {
        // The position comes from bar 0 and is cut toward zero: 12.7 gives 12 and -40.9 gives -40,
        // not -41.
        EXPECT_EQ(At<int32_t>(b, 4), kind < 2 ? 12 : 0);
        EXPECT_EQ(At<int32_t>(b, 8), kind < 2 ? -40 : 0);
      } else {
        // The first argument is 0 at bar 1, so that bar is null in both forms. DRAWMOVETEXT copies
        // this argument itself, the others copy the second one where the first holds.
        const Series want = kind == 2 ? Series{N0, N0, N0}
                                      : (c.move ? Series{12.7, N0, 3} : Series{-40.9, N0, 8});
        EXPECT_EQ(Read(b->series[0], 3), want) << c.type << " kind " << kind;
      }
    }
  }
}

TEST(DrawingBuiltins, FixedValuesComeFromTheFirstQualifyingBar) {
  {
    HandlerCall call(3);
    call.Number({0, 1, 1}).Number({1, 2, 3}).Number({4, 5, 6}).Number({7, 8, 9}).List({"x"});
    const FORMULA_FUNCTION_OUTPUT* b = call.Draw(Builtin_DRAWTEXT_FIX, DRAWTYPE_DRAWTEXT_FIX);
    // The condition holds at bars 1 and 2. Bar 1 wins, giving 2, 5 and 8; taking the last one
    // would give 3, 6 and 9.
    EXPECT_EQ(At<double>(b, 4), 2);
    EXPECT_EQ(At<double>(b, 12), 5);
    EXPECT_EQ(At<double>(b, 20), 8);
    EXPECT_EQ(At<const void*>(b, 28), nullptr);
    EXPECT_EQ(At<const void*>(b, 36), call.Payload(4));
  }
  {
    HandlerCall call(3);  // the condition never holds: the values stay 0
    call.Same(0).Same(1).Same(2).Same(3).Text("t");
    const FORMULA_FUNCTION_OUTPUT* b = call.Draw(Builtin_DRAWTEXT_FIX, DRAWTYPE_DRAWTEXT_FIX);
    EXPECT_EQ(At<double>(b, 4), 0);
    EXPECT_EQ(At<const void*>(b, 28), call.Payload(4));
  }
  {
    HandlerCall call(3);
    call.Number({0, N0, 2}).Number({1, 2, 3}).Number({4, 5, 6}).Number({7, 8, 9}).Number({0, -1, -2});
    const FORMULA_FUNCTION_OUTPUT* b = call.Draw(Builtin_DRAWNUMBER_FIX, DRAWTYPE_DRAWNUMBER_FIX);
    // Bar 2 is the first that holds, and the number is taken from that same bar, hence -2.
    EXPECT_EQ(Series({At<double>(b, 4), At<double>(b, 12), At<double>(b, 20), At<double>(b, 28)}),
              Series({3, 6, 9, -2}));  // a null condition does not hold
  }
  {
    HandlerCall call(3);
    call.Number({1, 2, 3}).Number({N0, 5, 6}).Number({7, N0, 9});
    const FORMULA_FUNCTION_OUTPUT* b = call.Draw(Builtin_STRIP, DRAWTYPE_STRIP);
    // STRIP has no condition argument. Bar 0 lacks the second value and bar 1 the third, so bar 2
    // is the first complete one.
    EXPECT_EQ(Series({At<double>(b, 4), At<double>(b, 12), At<double>(b, 20)}), Series({3, 6, 9}));
  }
  {
    HandlerCall call(2);
    call.Number({N0, 1}).Number({0, N0}).Number({N0, 1});  // STRIP without a bar where all three are not null
    const FORMULA_FUNCTION_OUTPUT* b = call.Draw(Builtin_STRIP, DRAWTYPE_STRIP);
    EXPECT_EQ(Series({At<double>(b, 4), At<double>(b, 12), At<double>(b, 20)}), Series({0, 0, 0}));
  }
  // The rectangles have no condition and read bar 0 whatever it holds, so the null in the fifth
  // argument arrives unchanged. A 9 in the result would mean that bar 1 was read.
  const std::pair<BuiltinHandler, uint32_t> rects[] = {{Builtin_DRAWRECTABS, DRAWTYPE_DRAWRECTABS},
                                                       {Builtin_DRAWRECTREL, DRAWTYPE_DRAWRECTREL}};
  for (auto [h, type] : rects) {
    HandlerCall call(2);
    call.Number({1, 9}).Number({2, 9}).Number({3, 9}).Number({4, 9}).Number({N0, 9});
    const FORMULA_FUNCTION_OUTPUT* b = call.Draw(h, type);
    Series got;
    for (size_t k = 0; k < 5; ++k) got.push_back(At<double>(b, 4 + 8 * k));
    EXPECT_EQ(got, Series({1, 2, 3, 4, N0})) << type;
  }
}

TEST(DrawingBuiltins, DrawGbkTakesATextOrAColourPerBar) {
  {
    HandlerCall call(3);
    call.Number({N0, 0.7, -3}).Same(255);
    const FORMULA_FUNCTION_OUTPUT* b = call.Draw(Builtin_DRAWGBK, DRAWTYPE_DRAWGBK);
    // The condition acts here as if cut to an integer: 0.7 counts as 0 and gives colour 0, while
    // -3 gives 255. A null condition also takes the colour, unlike in the marked-bar built-ins.
    EXPECT_EQ(Read(b->series[0], 3), Series({255, 0, 255}));
    EXPECT_EQ(At<char>(b, 12), '\0');
  }
  struct TextCase {
    std::string text, want;
  };
  // The longest text that is kept whole; one more byte is cut off, since the last byte of the
  // field must stay the terminator.
  const std::string fits(779, 'a');
  // 778 ASCII bytes then a double-byte character: it would end at byte 780, so it is dropped.
  const std::string straddles = std::string(778, 'a') + "\xD6\xD0" "b";
  const TextCase texts[] = {
      {"\xB1\xB3\xBE\xB0.bmp", "\xB1\xB3\xBE\xB0.bmp"},
      {fits, fits},
      {fits + "b", fits},
      {straddles, std::string(778, 'a')},
  };
  for (const TextCase& c : texts) {
    HandlerCall call(2);
    call.Same(1).Text(c.text);
    const FORMULA_FUNCTION_OUTPUT* b = call.Draw(Builtin_DRAWGBK, DRAWTYPE_DRAWGBK);
    const char* field = reinterpret_cast<const char*>(b) + 12;
    // The scan is bounded by the field size, so a lost terminator fails the check below instead of
    // running on into other memory.
    EXPECT_EQ(std::string(field, strnlen(field, DRAW_GBK_TEXT_SIZE)), c.want) << c.text.size();
    EXPECT_EQ(field[DRAW_GBK_TEXT_SIZE - 1], '\0');
    // With a text the colour series stays null, even though the condition holds on both bars.
    EXPECT_EQ(Read(b->series[0], 2), Series({N0, N0}));
  }
}

TEST(DrawingBuiltins, RegionsKeepPairsAndCounts) {
  struct Case {
    BuiltinHandler h;
    uint32_t type;
    // Passed to Draw apart from the real number of arguments, which is larger because the pairs
    // are optional and repeat.
    int fixed;       // leading arguments (the record's argCount)
    int lead;        // series before the pairs
    int args;        // arguments in the call
    size_t pairsAt;  // byte offset of the pairs
    size_t countAt;
    size_t colourAt;  // 0: none
  };
  // Forty pointer slots are reserved for the pairs, whatever the call passes. With P = 8, FILLRGN
  // has its pairs at 4 + 16 = 20, the colour series at 20 + 320 = 340 and the count at 348.
  // PARTLINE has one leading series less, so each of these lies 8 bytes lower.
  const size_t P = sizeof(void*);
  const Case cases[] = {
      {Builtin_FLOATRGN, DRAWTYPE_FLOATRGN, 4, 2, 7, 4 + 2 * P, 4 + 2 * P + 40 * P, 0},
      {Builtin_FLOATSTICK, DRAWTYPE_FLOATSTICK, 4, 2, 8, 4 + 2 * P, 4 + 2 * P + 40 * P, 0},
      {Builtin_FILLRGN, DRAWTYPE_FILLRGN, 4, 2, 7, 4 + 2 * P, 4 + 3 * P + 40 * P, 4 + 2 * P + 40 * P},
      {Builtin_PARTLINE, DRAWTYPE_PARTLINE, 3, 1, 6, 4 + P, 4 + 2 * P + 40 * P, 4 + P + 40 * P},
  };
  for (const Case& c : cases) {
    HandlerCall call(3);
    // Leading series, then pairs (condition, colour): bar 0 only the second pair holds, bar 1
    // both, bar 2 none.
    for (int i = 0; i < c.lead; ++i) call.Number({10.0 + i, 20.0 + i, 30.0 + i});
    // The 0.5 at bar 2 does not count as holding, which is why no pair applies there.
    const Series conds[2] = {{0, 1, 0}, {1, 1, 0.5}};
    // Even k is a condition and odd k its colour, 100 for the first pair and 200 for the second.
    // Five optional arguments end on a condition without a colour.
    for (int i = c.lead, k = 0; i < c.args; ++i, ++k) {
      if (k % 2 == 0) call.Number(conds[(k / 2) % 2]);
      else call.Same(100.0 * (k / 2 + 1));
    }
    const FORMULA_FUNCTION_OUTPUT* b = call.Draw(c.h, c.type, c.fixed);
    const int optional = c.args - c.lead;
    // The division drops that lone condition: 5 / 2 = 2 pairs. Its pointer is stored all the same,
    // as the loop below checks.
    EXPECT_EQ(At<uint32_t>(b, c.countAt), static_cast<uint32_t>(optional / 2)) << c.type;
    for (int k = 0; k < optional; ++k) {
      EXPECT_EQ(At<const void*>(b, c.pairsAt + P * k), call.Payload(c.lead + k)) << c.type << " " << k;
    }
    if (optional % 2 == 1) {
      // The slot where the missing colour would go is null.
      EXPECT_EQ(At<const void*>(b, c.pairsAt + P * optional), nullptr);
    }
    // The leading series: FLOATRGN keeps its own copy of argument 1.
    const double* first = At<const double*>(b, 4);
    if (c.type == DRAWTYPE_FLOATRGN) {
      // The copy is registered with the helper, which therefore owns it; the other types point
      // straight at the argument's data.
      EXPECT_NE(first, call.Payload(0));
      EXPECT_NE(call.helper().Registry().Find(first), nullptr);
      EXPECT_EQ(Read(first, 3), Series({10, 20, 30}));
    } else {
      EXPECT_EQ(first, call.Payload(0));
    }
    if (c.lead == 2) {
      EXPECT_EQ(At<const void*>(b, 4 + P), call.Payload(1));
    }
    if (c.colourAt != 0) {
      const double* colour = At<const double*>(b, c.colourAt);
      ASSERT_NE(colour, nullptr);
      // The first pair that holds decides. Bar 0 has only the second and gets 200, bar 1 has both
      // and gets 100, and bar 2 has none and stays null.
      EXPECT_EQ(Read(colour, 3), Series({200, 100, N0})) << c.type;
    }
  }
}

TEST(DrawingBuiltins, DrawTowerFillsOneRecordPerBar) {
  HandlerCall call(5);
  call.Number({10, 12, 11, 9, 13});
  const FORMULA_FUNCTION_OUTPUT* b = call.Draw(Builtin_DRAWTWR, DRAWTYPE_DRAWTWR);
  const TOWER_RECORD* t = b->towers;
  // The record is copied out, and its fields then go into locals, because the gtest macros cannot
  // take references to packed fields.
  const TOWER_RECORD last = t[4];
  const double upper = last.upper, middle = last.middle, lower = last.lower;
  EXPECT_EQ(int{last.state}, 2);
  // All three expected prices are closes from the input: 13 is this bar's own, 12 the highest
  // before it and 9 the lowest.
  EXPECT_EQ(upper, 13);
  EXPECT_EQ(middle, 12);
  EXPECT_EQ(lower, 9);
}

TEST(DrawingBuiltins, CallsThatDoNotFitLeaveTheBlockAlone) {
  // A text where a series belongs.
  HandlerCall a(2);
  a.Text("x").Same(1);
  // DBL_MAX is what the block's series held from the start, so finding it on all bars shows that
  // nothing was written.
  EXPECT_EQ(Read(a.Draw(Builtin_POLYLINE, DRAWTYPE_POLYLINE)->series[0], 2), Series({N0, N0}));
  // A block of another draw type.
  HandlerCall b(2);
  b.Same(1).Same(5);
  // Both types have one series, so a write would go unnoticed by layout; the block's type is what
  // must stop it.
  const FORMULA_FUNCTION_OUTPUT* block = b.Draw(Builtin_VERTLINE, DRAWTYPE_POLYLINE);
  EXPECT_EQ(Read(block->series[0], 2), Series({N0, N0}));
  // A text built-in whose call carries another number of values.
  HandlerCall c(2);
  // The text is at its usual index 2, so only the extra fourth value makes this call unfit.
  c.Same(1).Same(2).Text("t").Same(3);
  const FORMULA_FUNCTION_OUTPUT* text = c.Draw(Builtin_DRAWTEXT, DRAWTYPE_DRAWTEXT);
  EXPECT_EQ(At<const void*>(text, 12), nullptr);
  EXPECT_EQ(Read(text->series[0], 2), Series({N0, N0}));
  // RGB with a text component.
  HandlerCall d(2);
  d.Same(1).Text("2").Same(3);
  // RGB returns numbers and has no block; its whole output stays null.
  EXPECT_EQ(d.Numbers(Builtin_RGB), Series({N0, N0}));
  HandlerCall e(2);
  e.Same(255).Same(0).Same(0);
  // The valid call shows the contrast, with the first component in the lowest byte.
  EXPECT_EQ(e.Numbers(Builtin_RGB), Series({255, 255}));
}

}  // namespace
