// Compile-time messages of the evaluator (GBK once compiled with -fexec-charset=GBK).
#pragma once

#include <cstddef>
#include <string>

#include "runtime/BoundedFormat.h"

// Size of the buffer every compile message of the evaluator is formatted into.
constexpr size_t EVAL_MESSAGE_SIZE = 2048;

// err = format with its one text argument, cut to EVAL_MESSAGE_SIZE.
inline void SetMessage(std::string& err, const char* format, const char* argument)
{
    char buffer[EVAL_MESSAGE_SIZE];
    FormatBounded(buffer, sizeof buffer, format, argument);
    err = buffer;
}

// Output-line name that does not fit its record: name, then line, column and context.
#define LUMO_MSG_OUTPUT_NAME_TOO_LONG \
    "语法错:输出线名称'%s'太长,不能超过99个字节--行:%d;列:%d;相关上下文:%s"

// The count messages of variadic built-ins keep the name and drop the location part: the
// parser wraps the whole text with the call's own line, column and context.
#define LUMO_MSG_TOO_FEW_ARGS "函数'%s'参数个数不匹配, 参数太少."
#define LUMO_MSG_TOO_MANY_ARGS "函数'%s'参数太多了,超出系统的最大值."
#define LUMO_MSG_ARG_COUNT "函数'%s'参数个数不匹配"
#define LUMO_MSG_ARG_TYPE "函数'%s'数据类型错误! [%s]"
#define LUMO_MSG_SELF_REFERENCE "技术指标'%s'内不能再次自引用.引用的指标和本指标重名."
#define LUMO_MSG_REF_FUNCTION_UNSUPPORTED "引用的函数'%s'不支持"
#define LUMO_MSG_REF_NOT_FOUND "引用的技术指标或函数'%s'不存在"
