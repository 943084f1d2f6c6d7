// The actions of the formula grammar (FormulaGrammar.y). Each builds its part of the
// program tree in the parser's data context; one that reports an error sets the error
// text (message with line, column and source line) and returns null or false, and the
// grammar then ends the parse.
#pragma once

#include "Lexer.h"

class CMyParser;
class CExpress;
class CStatement;
class CProgram;
struct DECORATE;

// Operators of the grammar, in the order of their table.
enum ParserOperator {
    OPR_ADD, OPR_SUB, OPR_MUL, OPR_DIV, OPR_MOD, OPR_LE, OPR_GE, OPR_EQ, OPR_NE, OPR_G, OPR_L,
    OPR_AND, OPR_OR, OPR_NEG, OPR_NOT,
};

CProgram* ActFirstStatement(CMyParser* p, CStatement* statement);
CProgram* ActNextStatement(CMyParser* p, CProgram* program, CStatement* statement);

CStatement* ActAssignment(CMyParser* p, const char* name, const LexLocation& at, CExpress* expr);
CStatement* ActNamedOutput(CMyParser* p, const char* name, const LexLocation& at, CExpress* expr,
                           DECORATE* decorations);
CStatement* ActUnnamedOutput(CMyParser* p, const LexLocation& at, CExpress* expr, DECORATE* decorations);
// STRING_ERROR, COMMENT_ERROR or BAD_CHAR at the place of a statement: always an error.
void ActErrorToken(CMyParser* p, int token, const LexLocation& at);

DECORATE* ActNoDecorations(CMyParser* p);
DECORATE* ActMergeDecoration(CMyParser* p, DECORATE* merged, DECORATE* item);
// kind: 0 colour, 1 line style, 2 thickness.
DECORATE* ActDecorationItem(CMyParser* p, int kind, int value);

CExpress* ActOperator(CMyParser* p, ParserOperator op, CExpress* left, CExpress* right, const LexLocation& at);
CExpress* ActNumber(CMyParser* p, double value);
CExpress* ActString(CMyParser* p, const char* text);
int ActRgb(int red, int green, int blue);
CExpress* ActIdentifier(CMyParser* p, const char* name, const LexLocation& at);
// arguments: an argument-list node, or null for "()".
CExpress* ActCall(CMyParser* p, const char* name, const LexLocation& at, CExpress* arguments);
CExpress* ActQuotedReference(CMyParser* p, const char* text, const LexLocation& at, CExpress* arguments);
CExpress* ActFirstArgument(CMyParser* p, CExpress* argument);
CExpress* ActNextArgument(CMyParser* p, CExpress* list, CExpress* argument);
