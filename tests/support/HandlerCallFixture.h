// Calls a built-in handler the way the evaluator does: typed argument values (argValues), the
// payload array with its trailing entries (drawing block, end marker) and a result payload.
#pragma once

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "FunctionInfo.h"
#include "ParserBase.h"
#include "VQHelper.h"
#include "Values.h"
#include "builtins/DrawOutput.h"

class HandlerCall {
 public:
  explicit HandlerCall(int bars) : bars_(bars) {
    helper_.SetBarCount(bars);
    parser_.m_pHelper = &helper_;
    func_ = CreateFunction(&helper_);
  }

  HandlerCall& Number(const std::vector<double>& v) {
    std::vector<double> s = v;
    s.resize(static_cast<size_t>(bars_), DBL_MAX);
    double* series = helper_.CreateDoubleArray(DBL_MAX);
    for (int i = 0; i < bars_; ++i) series[i] = s[static_cast<size_t>(i)];
    Add(CreateSeriesValue(series, &helper_));
    return *this;
  }
  HandlerCall& Same(double v) { return Number(std::vector<double>(static_cast<size_t>(bars_), v)); }
  HandlerCall& Text(const std::string& s) {
    Add(CreateStringValue(s.c_str(), &helper_));
    values_.back()->m_pString->assign(s);  // embedded zeros kept
    return *this;
  }
  HandlerCall& List(const std::vector<std::string>& l) {
    CValue* v = CreateStringListValue(&helper_);
    *v->m_pStringList = l;
    Add(v);
    return *this;
  }

  // Runs a number built-in; returns its series.
  std::vector<double> Numbers(BuiltinHandler h, bool variadic = false) {
    std::vector<double> out(static_cast<size_t>(bars_), DBL_MAX);
    Run(h, out.data(), variadic, false, 0);
    return out;
  }
  std::string String(BuiltinHandler h, bool variadic = false) {
    std::string out;
    Run(h, &out, variadic, false, 0);
    return out;
  }
  std::vector<std::string> Strings(BuiltinHandler h, bool variadic = false) {
    std::vector<std::string> out;
    Run(h, &out, variadic, false, 0);
    return out;
  }
  // Runs a drawing built-in of the draw type on a fresh block; fixedCount is the argCount of a
  // variadic one (0: fixed count). Returns the block.
  FORMULA_FUNCTION_OUTPUT* Draw(BuiltinHandler h, uint32_t drawType, int fixedCount = 0) {
    block_ = CreateDrawOutput(&helper_, drawType);
    std::vector<double> out(static_cast<size_t>(bars_), DBL_MAX);
    Run(h, out.data(), fixedCount > 0, true, fixedCount);
    for (double v : out) EXPECT_EQ(v, DBL_MAX) << "a drawing call's own series stays null";
    return block_;
  }

  // The payload of argument i (to compare with the pointers a block keeps).
  const void* Payload(size_t i) const {
    const CValue* v = values_[i];
    if (v->m_nType == VALUE_STRING) return v->m_pString;
    if (v->m_nType == VALUE_STRINGLIST) return v->m_pStringList;
    return v->m_pSeries;
  }

  VQHELPER::CVQHelper& helper() { return helper_; }
  CMyParserBase& parser() { return parser_; }
  CFunction* func() { return func_; }

 private:
  void Add(CValue* v) { values_.push_back(v); }

  void Run(BuiltinHandler h, void* out, bool variadic, bool drawing, int fixedCount) {
    func_->argValues.clear();
    func_->argCount = fixedCount;
    func_->drawBlock = drawing ? block_ : nullptr;
    std::vector<void*> payloads;
    for (size_t i = 0; i < values_.size(); ++i) {
      func_->argValues.push_back(values_[i]);
      payloads.push_back(const_cast<void*>(Payload(i)));
    }
    if (drawing) {
      CValue* drawValue = CreateDrawValue(block_, &helper_);
      if (variadic) {
        size_t at = static_cast<size_t>(fixedCount);
        if (at > payloads.size()) at = payloads.size();
        payloads.insert(payloads.begin() + static_cast<std::ptrdiff_t>(at), block_);
        payloads.push_back(nullptr);
        func_->argValues.push_back(drawValue);
        func_->argValues.push_back(nullptr);
      } else {
        payloads.push_back(block_);
        func_->argValues.push_back(drawValue);
      }
    } else if (variadic) {
      payloads.push_back(nullptr);
      func_->argValues.push_back(nullptr);
    }
    h(&parser_, 0, bars_, out, func_, payloads.data(), static_cast<int>(payloads.size()));
  }

  int bars_;
  VQHELPER::CVQHelper helper_;
  CMyParserBase parser_;
  CFunction* func_ = nullptr;
  FORMULA_FUNCTION_OUTPUT* block_ = nullptr;
  std::vector<CValue*> values_;
};
