// What the evaluator takes from the built-in library beyond FunctionInfo.h, and the
// argument check shared by call construction and references.
#pragma once

#include <string>
#include <vector>

#include "FunctionInfo.h"
#include "builtins/ArgCheckers.h"
#include "builtins/DrawOutput.h"

// The argument check of a built-in call: its checker, else the numeric check unless the
// record waives it. On rejection err = "函数'%s'数据类型错误! [%s]" with name and reason.
bool RunArgumentCheck(CMyParserBase* parser, const FUNCTION_INFO& info, const char* name,
                      const std::vector<CExpress*>* args, std::string& err);

// A new call node of the built-in `name`, with its empty call (*call), in helper's registry.
CExpress* NewCallNode(VQHELPER::CVQHelper* helper, const char* name, CFunction** call);

// Gives call the built-in's record and runs the argument check over its arguments; false, with
// err, when the check rejects them.
bool BindBuiltin(CMyParserBase* parser, CFunction* call, const FUNCTION_INFO& info, const char* name,
                 std::string& err);
