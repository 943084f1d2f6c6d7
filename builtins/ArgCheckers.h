// Compile-time argument checkers of the built-ins. Each is an ArgChecker: true accepts the
// arguments; false rejects them, as a rule with a GBK message (at most 99 bytes, cut at a
// character boundary) about the first bad argument.
#pragma once

#include <string>
#include <vector>

#include "FunctionInfo.h"

// Room of a checker message, the terminator included.
constexpr size_t CHECKER_MESSAGE_SIZE = 100;

// Every argument is a number series. Also run on the operands of operators.
bool CheckArgs_Numeric(const std::vector<CExpress*>* args, CMyParserBase* parser, std::string* msg);
// Every argument is a string (a string list fails).
bool CheckArgs_String(const std::vector<CExpress*>* args, CMyParserBase* parser, std::string* msg);
// Accepts everything (LOGGER).
bool CheckArgs_Any(const std::vector<CExpress*>* args, CMyParserBase* parser, std::string* msg);

bool CheckArgs_STKINDI(const std::vector<CExpress*>* args, CMyParserBase* parser, std::string* msg);
bool CheckArgs_STRLEFT(const std::vector<CExpress*>* args, CMyParserBase* parser, std::string* msg);
bool CheckArgs_STRRIGHT(const std::vector<CExpress*>* args, CMyParserBase* parser, std::string* msg);
bool CheckArgs_STRMID(const std::vector<CExpress*>* args, CMyParserBase* parser, std::string* msg);
bool CheckArgs_STRFIND(const std::vector<CExpress*>* args, CMyParserBase* parser, std::string* msg);
bool CheckArgs_DRAWTEXT_FIX(const std::vector<CExpress*>* args, CMyParserBase* parser, std::string* msg);
bool CheckArgs_DRAWGBK(const std::vector<CExpress*>* args, CMyParserBase* parser, std::string* msg);
bool CheckArgs_DRAWTEXT(const std::vector<CExpress*>* args, CMyParserBase* parser, std::string* msg);
bool CheckArgs_DRAWFLAGTEXT(const std::vector<CExpress*>* args, CMyParserBase* parser, std::string* msg);
bool CheckArgs_DRAWMOVETEXT(const std::vector<CExpress*>* args, CMyParserBase* parser, std::string* msg);

// The shared engine of the signature checkers: expected holds one ValueType per argument
// position (largestCount entries); types must match exactly.
bool CheckArgTypes(const int* expected, int largestCount, const std::vector<CExpress*>* args,
                   CMyParserBase* parser, std::string* msg);
