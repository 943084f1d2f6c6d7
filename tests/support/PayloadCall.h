// Calls a series built-in's handler as the dispatcher does with bare payloads: one array a
// argument, an output that arrives null-filled, and the handler expected to hand that output
// back. A table of such calls is a row a handler: its name, its arguments and the series it
// must give.
#pragma once

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "FunctionInfo.h"
#include "ParserBase.h"

namespace lumo::testsupport {

struct HandlerCase {
  const char* name;
  BuiltinHandler handler;
  std::vector<const std::vector<double>*> args;
  std::vector<double> want;
};

struct PayloadOptions {
  int payloadCount = -1;          // how many payloads the handler is told of (-1: all)
  CMyParserBase* parser = nullptr;
  bool endMarker = false;         // a null entry after the payloads, as the evaluator leaves one
};

// The handler's output over `bars` bars with these argument series as payloads.
inline std::vector<double> CallOnPayloads(BuiltinHandler h, int bars, const std::vector<const std::vector<double>*>& args,
                                          const PayloadOptions& options = {}) {
  std::vector<double> out(static_cast<size_t>(bars), DBL_MAX);
  std::vector<void*> payloads;
  for (const std::vector<double>* s : args) payloads.push_back(const_cast<double*>(s->data()));
  const int count = options.payloadCount < 0 ? static_cast<int>(payloads.size()) : options.payloadCount;
  if (options.endMarker) payloads.push_back(nullptr);
  void* r = h(options.parser, 0, bars, out.data(), nullptr, payloads.data(), count);
  EXPECT_EQ(r, static_cast<void*>(out.data()));
  return out;
}

}  // namespace lumo::testsupport
