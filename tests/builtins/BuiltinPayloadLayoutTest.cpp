// The payload array a handler sees for each kind of built-in: calls are built by the call
// construction of the evaluator, their handler is replaced by a spy, and the evaluator runs
// them.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "FunctionInfo.h"
#include "ParserBase.h"
#include "VQHelper.h"
#include "Values.h"

namespace {

// Builds real call nodes, swaps their handler for a spy and lets the evaluator run them, then
// compares the recorded payload pointers with the argument values of the call. Four layouts are
// covered, from fixed or variable argument counts with or without a draw block. The spy reads the
// output according to g_resultType, so Run has to set that before it evaluates.
struct Seen {
  int barCount = -1;
  void* out = nullptr;
  CFunction* func = nullptr;
  std::vector<void*> payloads;
  std::vector<double> outValues;  // for a number result, on entry
  bool outWasEmptyText = false;
  bool outWasEmptyList = false;
};
Seen g_seen;
uint32_t g_resultType = 0;

// The output's content is recorded on entry, which shows the state in which the evaluator hands it
// over. The spy writes nothing to it and returns the same pointer.
void* Spy(CMyParserBase*, int, int barCount, void* out, CFunction* func, void* const* payloads,
          int payloadCount) {
  g_seen = Seen{};
  g_seen.barCount = barCount;
  g_seen.out = out;
  g_seen.func = func;
  g_seen.payloads.assign(payloads, payloads + payloadCount);
  // The type decides what out points to: 0 is one double for each bar, 1 a string, 2 a list of
  // strings. Reading it as another type would be undefined behaviour.
  if (g_resultType == 0 && out != nullptr) {
    const auto* o = static_cast<const double*>(out);
    g_seen.outValues.assign(o, o + barCount);
  }
  if (g_resultType == 1) g_seen.outWasEmptyText = static_cast<std::string*>(out)->empty();
  if (g_resultType == 2) g_seen.outWasEmptyList = static_cast<std::vector<std::string>*>(out)->empty();
  return out;
}

class BuiltinPayloadLayout : public ::testing::Test {
 protected:
  static constexpr int kBars = 4;
  BuiltinPayloadLayout() {
    helper.SetBarCount(kBars);
    parser.m_pHelper = &helper;
  }

  CExpress* Number(double v) {
    CExpress* e = CreateExpress(&helper);
    e->m_nKind = EXPRESS_LITERAL;
    e->m_pValue = CreateNumberValue(v, &helper);
    return e;
  }
  CExpress* Text(const char* t) {
    CExpress* e = CreateExpress(&helper);
    e->m_nKind = EXPRESS_LITERAL;
    e->m_pValue = CreateStringValue(t, &helper);
    return e;
  }

  // Builds name(args), swaps in the spy, evaluates; returns the call.
  CFunction* Run(const char* name, const std::vector<CExpress*>& args) {
    std::string err;
    // The arguments are looked up as formula text would name them, so the argument count must fit
    // the built-in's record or err is filled.
    CExpress* node = parser.CreateFunc_NoQuote_Express(name, &args, err);
    EXPECT_EQ(err, "") << name;
    EXPECT_NE(node, nullptr) << name;
    // The failures are already recorded; returning null lets the ASSERT_NE of the calling test
    // stop it before anything is dereferenced.
    if (node == nullptr) return nullptr;
    CFunction* call = node->m_pFunction;
    g_resultType = +call->info.resultType;
    // The swap has to happen after construction and before CalcExpress, or the real handler would
    // run.
    call->handler = Spy;
    // Without this reset a spy that is never reached would leave the previous call's record to be
    // checked.
    g_seen = Seen{};
    parser.CalcExpress(0, node);
    return call;
  }

  // The payload of argument value i of the last call.
  static void* PayloadOfArg(const CFunction* call, size_t i) {
    // The index must name a real value: the closing null entry of a variadic call would be
    // dereferenced here.
    const CValue* v = call->argValues[i];
    switch (v->m_nType) {
      case VALUE_NUMBER: return v->m_pSeries;
      case VALUE_STRING: return v->m_pString;
      case VALUE_STRINGLIST: return v->m_pStringList;
      default: return nullptr;
    }
  }

  // Declared before the parser, so it is destroyed after the parser that points to it.
  VQHELPER::CVQHelper helper;
  CMyParserBase parser;
};

TEST_F(BuiltinPayloadLayout, FixedCountNotDrawing) {
  CFunction* call = Run("MA", {Number(1), Number(5)});
  ASSERT_NE(call, nullptr);
  // Exactly two payloads: a call with a fixed count that does not draw gets no end marker. The
  // size is asserted first because the lines below index the vector.
  ASSERT_EQ(g_seen.payloads.size(), 2u);
  ASSERT_EQ(call->argValues.size(), 2u);
  EXPECT_EQ(g_seen.payloads[0], PayloadOfArg(call, 0));
  EXPECT_EQ(g_seen.payloads[1], PayloadOfArg(call, 1));
  EXPECT_EQ(g_seen.func, call);
  EXPECT_EQ(g_seen.barCount, kBars);
  EXPECT_EQ(g_seen.out, call->result->m_pSeries);
  // A number result reaches the handler already filled with the null value, so bars it skips stay
  // null.
  EXPECT_EQ(g_seen.outValues, std::vector<double>(kBars, DBL_MAX));
}

TEST_F(BuiltinPayloadLayout, VariadicNotDrawingEndsWithNull) {
  CFunction* call = Run("STRCAT", {Text("a"), Text("b"), Text("c")});
  ASSERT_NE(call, nullptr);
  // Three texts and the end marker make 4 payloads, and the marker is counted. The value list of
  // the call has the same closing null.
  ASSERT_EQ(g_seen.payloads.size(), 4u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(g_seen.payloads[i], PayloadOfArg(call, i));
  EXPECT_EQ(*static_cast<std::string*>(g_seen.payloads[1]), "b");
  EXPECT_EQ(g_seen.payloads[3], nullptr);
  ASSERT_EQ(call->argValues.size(), 4u);
  EXPECT_EQ(call->argValues[3], nullptr);
  EXPECT_TRUE(g_seen.outWasEmptyText);
  EXPECT_EQ(g_seen.out, call->result->m_pString);

  CFunction* cat = Run("VARCAT", {});
  ASSERT_NE(cat, nullptr);
  // With no arguments at all the array still holds its end marker, so a handler can walk to the
  // null in this case too.
  ASSERT_EQ(g_seen.payloads.size(), 1u);
  EXPECT_EQ(g_seen.payloads[0], nullptr);
  EXPECT_TRUE(g_seen.outWasEmptyList);
}

TEST_F(BuiltinPayloadLayout, FixedCountDrawingEndsWithTheBlock) {
  CFunction* call = Run("STICKLINE", {Number(1), Number(2), Number(3), Number(4), Number(0)});
  ASSERT_NE(call, nullptr);
  ASSERT_NE(call->drawBlock, nullptr);
  EXPECT_EQ(+call->drawBlock->drawType, DRAWTYPE_STICKLINE);
  // Five arguments and the draw block make 6 payloads; the block takes the last place and no null
  // follows.
  ASSERT_EQ(g_seen.payloads.size(), 6u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(g_seen.payloads[i], PayloadOfArg(call, i));
  EXPECT_EQ(g_seen.payloads[5], call->drawBlock);
  ASSERT_EQ(call->argValues.size(), 6u);
  ASSERT_NE(call->argValues[5], nullptr);
  // The block is also wrapped in a value of its own at the end of the value list.
  EXPECT_EQ(call->argValues[5]->m_nType, VALUE_DRAW);
  EXPECT_EQ(call->argValues[5]->m_pDrawBlock, call->drawBlock);
  EXPECT_EQ(g_seen.outValues, std::vector<double>(kBars, DBL_MAX));

  CFunction* text = Run("DRAWTEXT", {Number(1), Number(2), Text("up")});
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(g_seen.payloads.size(), 4u);
  EXPECT_EQ(*static_cast<std::string*>(g_seen.payloads[2]), "up");
  EXPECT_EQ(g_seen.payloads[3], text->drawBlock);
}

TEST_F(BuiltinPayloadLayout, VariadicDrawingPutsTheBlockAfterTheFixedArguments) {
  std::vector<CExpress*> args;
  for (int i = 0; i < 6; ++i) args.push_back(Number(i + 1));
  CFunction* call = Run("FLOATRGN", args);
  ASSERT_NE(call, nullptr);
  // FLOATRGN has 4 fixed arguments, so 6 arguments give 8 payloads: the first four, the block, the
  // other two and the null.
  ASSERT_EQ(g_seen.payloads.size(), 8u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(g_seen.payloads[i], PayloadOfArg(call, i));
  EXPECT_EQ(g_seen.payloads[4], call->drawBlock);
  // From here on payload and argument positions differ by one, because the block was put in
  // between.
  EXPECT_EQ(g_seen.payloads[5], PayloadOfArg(call, 4));
  EXPECT_EQ(g_seen.payloads[6], PayloadOfArg(call, 5));
  EXPECT_EQ(g_seen.payloads[7], nullptr);
  ASSERT_EQ(call->argValues.size(), 8u);
  // The value list keeps another order: all 6 arguments come first, then the block at 6 and the
  // null at 7. Payload positions therefore cannot be used to index it.
  EXPECT_EQ(call->argValues[6]->m_nType, VALUE_DRAW);
  EXPECT_EQ(call->argValues[7], nullptr);

  // At the minimum count the block still follows the fixed arguments.
  CFunction* part = Run("PARTLINE", {Number(1), Number(2), Number(3)});
  ASSERT_NE(part, nullptr);
  // Three arguments, the block and the null make 5, so the block and the end marker are next to
  // each other when there are no extra arguments.
  ASSERT_EQ(g_seen.payloads.size(), 5u);
  EXPECT_EQ(g_seen.payloads[3], part->drawBlock);
  EXPECT_EQ(g_seen.payloads[4], nullptr);
}

}  // namespace
