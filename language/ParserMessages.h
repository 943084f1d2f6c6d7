// Compile messages of the grammar actions and the parse driver (GBK once compiled with
// -fexec-charset=GBK). Every message but the empty-source and no-output ones ends in the
// position part "--行:%d;列:%d;相关上下文:%s".
#pragma once

#include <cstddef>

// Every message is formatted into a buffer of this size, cut at a character boundary.
constexpr size_t PARSER_MESSAGE_SIZE = 2048;

#define MSG_NAME_IS_BUILTIN "语法错:输出线名称'%s'不能和系统函数以及关键字一样。--行:%d;列:%d;相关上下文:%s"
#define MSG_ASSIGN_TO_PARAMETER "语法错:不能改变输入参数的值'%s'--行:%d;列:%d;相关上下文:%s"
#define MSG_STRING_OUTPUT "字符串类型数据不能直接赋值输出,使用DRAWTEXT函数输出!--行:%d;列:%d;相关上下文:%s"
#define MSG_OPERATOR_TYPE "运算符'%s'只能使用数值类型! [%s]!--行:%d;列:%d;相关上下文:%s"
#define MSG_BUILTIN_NEEDS_ARGS "标识符'%s'是系统内部函数,必须要有%d个参数! --行:%d;列:%d;相关上下文:%s"
#define MSG_REF_FORM_UNSUPPORTED "标识符函数'%s'不支持语法格式!--行:%d;列:%d;相关上下文:%s"
#define MSG_UNDEFINED_IDENT "标识符'%s'没有定义或者参数没有完成设置!--行:%d;列:%d;相关上下文:%s"
#define MSG_WRAPPED_ERROR "[%s]!--行:%d;列:%d;相关上下文:%s"
#define MSG_STRING_ACROSS_LINES "语法错:字符串不能跨行,应该以\"结束--行:%d;列:%d;相关上下文:%s"
#define MSG_COMMENT_UNCLOSED "语法错:注释应该以}结束--行:%d;列:%d;相关上下文:%s"
#define MSG_BAD_CHAR "语法错:不正确的输入字符--行:%d;列:%d;相关上下文:%s"
#define MSG_OUTPUT_NAME_TOO_LONG "语法错:输出线名称'%s'太长,不能超过99个字节--行:%d;列:%d;相关上下文:%s"

#define MSG_EMPTY_SOURCE "输入不能为空"
#define MSG_SYNTAX_ERROR "语法错.位置--行:%d;列:%d;相关上下文:%s"
#define MSG_STOPPED_EARLY "语法错--行:%d;列:%d;相关上下文:%s"
// The parse stacks would pass their limit: the input nests deeper than the compiler allows.
#define MSG_NESTING_TOO_DEEP "语法错:表达式嵌套太深,超出了编译器的上限--行:%d;列:%d;相关上下文:%s"
#define MSG_NO_OUTPUT "公式至少要有一个输出项!"
// A scanner failure: its own text, then the position part.
#define MSG_SCANNER_FAILED "%s--行:%d;列:%d;相关上下文:%s"
// Memory ran out during the compile: at the position the lexer had reached.
#define MSG_OUT_OF_MEMORY "语法错:内存不足,公式无法编译--行:%d;列:%d;相关上下文:%s"
#define MSG_INTERNAL_ERROR "语法错:编译公式时发生内部错误"
