// The formula parser: CMyParser.
//
// CMyParser is the LALR(1) parser of the formula language (language/FormulaGrammar.y),
// derived from the evaluator CMyParserBase whose tables the grammar actions fill. Parse
// compiles the text loaded into the linked lexer into m_pProgram; compiles on different
// parsers run side by side.
#pragma once

#include "Lexer.h"
#include "LumoExport.h"
#include "ParserBase.h"

class LUMO_CLASS CMyParser : public CMyParserBase {
public:
    CMyParser();
    CMyParser(const CMyParser& other);
    CMyParser& operator=(const CMyParser& other);
    virtual ~CMyParser();

    // Receives "parse error" and "parser stack overflow" from the driver; does nothing.
    virtual void yyerror(char* message);
    // The next token of the linked lexer (0 without one).
    virtual int yylex();

    void SetLexer(CMyLexer* lexer);
    // 0: the whole input is a program; 1: a syntax or action error; 2: the parse stacks
    // would exceed 10000 entries.
    int yyparse();
    // Compiles the lexer's source: true when it compiled and declares at least one output
    // line; otherwise false with the error text set (GetErrInfo).
    bool Parse();

    LexValue yylval;     // value of the last token
    LexLocation yylloc;  // position of the last token
    int yynerrs;         // syntax errors of the last yyparse
    int yychar;          // the last token read; -2 when none is held
    CMyLexer* m_pLexer;  // linked lexer; not owned
};
