// Call records of compiled programs and the dispatch of a call to its handler.
#include <stdexcept>

#include "FunctionInfo.h"
#include "ParserBase.h"
#include "VQHelper.h"

CFunction::CFunction() = default;

CFunction::~CFunction() = default;

CFunction* CreateFunction(VQHELPER::CVQHelper* helper) {
  if (helper == nullptr) throw std::invalid_argument("CreateFunction: no series helper");
  return helper->New<CFunction>();
}

// Returns whatever the handler returns, or null when there is no handler, even if out is set.
void* CFunctionManage::CallHandler(CMyParserBase* parser, int index, BuiltinHandler handler,
                                   const std::vector<void*>* payloads, void* out,
                                   CFunction* func) {
  if (handler == nullptr) return nullptr;
  // Without a parser or its helper the handler still runs, with a bar count of 0.
  const int barCount =
      (parser != nullptr && parser->m_pHelper != nullptr) ? parser->m_pHelper->GetBarCount() : 0;
  // A missing vector and an empty one look the same to the handler: a null array and a count of 0.
  const bool any = payloads != nullptr && !payloads->empty();
  void* const* data = any ? payloads->data() : nullptr;
  const int n = any ? static_cast<int>(payloads->size()) : 0;
  return handler(parser, index, barCount, out, func, data, n);
}
