// Call records and the dispatch of a call to its handler.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "FunctionInfo.h"
#include "ParserBase.h"
#include "VQHelper.h"

namespace {

// Passes a spy handler to CallHandler and checks the arguments that reach it, then checks the node
// CreateFunction makes and how the helper's registry releases it. The spy writes into the global
// g_seen, which a test must reset first because the call counter keeps adding up.
struct Seen {
  CMyParserBase* parser = nullptr;
  int index = -1;
  int barCount = -1;
  void* out = nullptr;
  CFunction* func = nullptr;
  std::vector<void*> payloads;
  int calls = 0;
};
Seen g_seen;

// The returned address is only a marker and is never dereferenced; finding it again at the caller
// proves that the handler's own return value is passed through.
void* Spy(CMyParserBase* parser, int index, int barCount, void* out, CFunction* func,
          void* const* payloads, int payloadCount) {
  g_seen.parser = parser;
  g_seen.index = index;
  g_seen.barCount = barCount;
  g_seen.out = out;
  g_seen.func = func;
  // The pointers are copied, so the record does not depend on the caller's array after the call.
  g_seen.payloads.assign(payloads, payloads + payloadCount);
  ++g_seen.calls;
  return reinterpret_cast<void*>(0x1234);
}

TEST(BuiltinDispatch, CallHandlerPassesTheFixedArgumentsAndThePayloads) {
  VQHELPER::CVQHelper helper;
  // The bar count is not an argument of CallHandler; the 17 has to come from the helper the parser
  // points to.
  helper.SetBarCount(17);
  CMyParserBase parser;
  parser.m_pHelper = &helper;
  CFunction* func = CreateFunction(&helper);
  double out[17];
  int a, b;
  // The null in the middle shows that the count is the vector's size, here 4, and does not stop at
  // the first null.
  std::vector<void*> payloads = {&a, nullptr, &b, nullptr};
  g_seen = Seen{};
  void* ret = CFunctionManage::CallHandler(&parser, 3, Spy, &payloads, out, func);
  EXPECT_EQ(ret, reinterpret_cast<void*>(0x1234));
  EXPECT_EQ(g_seen.calls, 1);
  EXPECT_EQ(g_seen.parser, &parser);
  EXPECT_EQ(g_seen.index, 3);
  EXPECT_EQ(g_seen.barCount, 17);
  EXPECT_EQ(g_seen.out, out);
  EXPECT_EQ(g_seen.func, func);
  EXPECT_EQ(g_seen.payloads, payloads);
}

TEST(BuiltinDispatch, CallHandlerEdgeCases) {
  g_seen = Seen{};
  // No payloads, no parser: bar count 0, no crash.
  std::vector<void*> none;
  CFunctionManage::CallHandler(nullptr, 0, Spy, &none, nullptr, nullptr);
  EXPECT_EQ(g_seen.barCount, 0);
  EXPECT_TRUE(g_seen.payloads.empty());
  // A null payload vector is treated like an empty one, and the handler still runs.
  CFunctionManage::CallHandler(nullptr, 0, Spy, nullptr, nullptr, nullptr);
  EXPECT_EQ(g_seen.calls, 2);
  CMyParserBase noHelper;
  CFunctionManage::CallHandler(&noHelper, 0, Spy, nullptr, nullptr, nullptr);
  EXPECT_EQ(g_seen.barCount, 0);
  // No handler: nothing is called.
  EXPECT_EQ(CFunctionManage::CallHandler(nullptr, 0, nullptr, &none, nullptr, nullptr), nullptr);
  // Three calls went through with missing pieces; the count stays at 3 because the null handler
  // was not run.
  EXPECT_EQ(g_seen.calls, 3);
}

TEST(BuiltinDispatch, CreateFunctionMakesAnEmptyRegisteredNode) {
  VQHELPER::CVQHelper helper;
  CFunction* f = CreateFunction(&helper);
  ASSERT_NE(f, nullptr);
  const auto* rec = helper.Registry().Find(f);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->count, 1);
  EXPECT_EQ(rec->elemSize, static_cast<int>(sizeof(CFunction)));
  EXPECT_NE(rec->destructor, nullptr);
  EXPECT_TRUE(f->name.empty());
  // The unary plus makes a copy of the field, as EXPECT_EQ takes its arguments by reference.
  EXPECT_EQ(+f->argCount, 0);
  EXPECT_EQ(+f->handler, nullptr);
  EXPECT_TRUE(f->args.empty());
  EXPECT_TRUE(f->argValues.empty());
  EXPECT_EQ(f->result, nullptr);
  EXPECT_EQ(f->drawBlock, nullptr);
  FUNCTION_INFO zero{};
  EXPECT_EQ(std::memcmp(&f->info, &zero, sizeof(zero)), 0);
  // The registry runs its destructor: the containers it filled are released (ASan checks).
  f->name.assign(200, 'x');
  f->argValues.resize(50);
  // This destroys the node, so f must not be used from here on.
  helper.Clear();
  EXPECT_TRUE(helper.Registry().Empty());
  // A null helper is reported by an exception, not by a null result.
  EXPECT_THROW(CreateFunction(nullptr), std::invalid_argument);
}

}  // namespace
