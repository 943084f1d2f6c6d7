// CMyParser: the link to the lexer, the LALR(1) driver and the compile entry Parse.
#include "Parser.h"

#include <new>
#include <string>

#include "language/ParserMessages.h"
#include "runtime/BoundedFormat.h"

// The bison-generated driver (FormulaGrammar.y).
int RunFormulaGrammar(CMyParser* parser);

CMyParser::CMyParser() : yylval(), yylloc(), yynerrs(0), yychar(-2), m_pLexer(nullptr) {}

CMyParser::CMyParser(const CMyParser& other)
    : CMyParserBase(other),
      yylval(other.yylval),
      yylloc(other.yylloc),
      yynerrs(other.yynerrs),
      yychar(other.yychar),
      m_pLexer(other.m_pLexer) {}

CMyParser& CMyParser::operator=(const CMyParser& other) {
    if (this != &other) {
        CMyParserBase::operator=(other);
        yylval = other.yylval;
        yylloc = other.yylloc;
        yynerrs = other.yynerrs;
        yychar = other.yychar;
        m_pLexer = other.m_pLexer;
    }
    return *this;
}

CMyParser::~CMyParser() = default;

void CMyParser::yyerror(char*) {}

int CMyParser::yylex() { return m_pLexer ? m_pLexer->yylex() : 0; }

void CMyParser::SetLexer(CMyLexer* lexer) { m_pLexer = lexer; }

int CMyParser::yyparse() {
    yynerrs = 0;
    yychar = -2;
    return RunFormulaGrammar(this);
}

namespace {

// Formats one of the driver's texts with the last token's position and the current line.
void SetPositionError(CMyParser* p, const char* format) {
    char buf[PARSER_MESSAGE_SIZE] = {};
    FormatBounded(buf, sizeof buf, format, p->yylloc.first_line, p->yylloc.first_column,
                  p->m_pLexer->m_strCurLine.c_str());
    p->SetErrInfo(buf);
}

}  // namespace

// A compile touches only this engine's lexer, parser and registry, and reads process-wide
// state that is immutable after start-up (the built-in table and keyword set) or published
// whole (the stored-formula finder and list): compiles on different engines run side by side.
bool CMyParser::Parse() {
    try {
        SetErrInfo("");
        if (!m_pLexer || m_pLexer->m_vecSource.empty()) {
            SetErrInfo(MSG_EMPTY_SOURCE);
            return false;
        }
        if (!m_pHelper) {
            // Nothing can be built without the engine's helper.
            SetErrInfo(MSG_INTERNAL_ERROR);
            return false;
        }
        const int result = yyparse();
        if (m_pLexer->HasFatalError()) {
            // The scanner could not go on: its own text at the last position it reached.
            char buf[PARSER_MESSAGE_SIZE] = {};
            FormatBounded(buf, sizeof buf, MSG_SCANNER_FAILED, m_pLexer->GetFatalError().c_str(),
                          yylloc.first_line, yylloc.first_column, m_pLexer->m_strCurLine.c_str());
            SetErrInfo(buf);
            return false;
        }
        if (yynerrs > 0) {
            if (m_strErrInfo.empty()) SetPositionError(this, MSG_SYNTAX_ERROR);
            return false;
        }
        if (!m_strErrInfo.empty()) return false;
        // The parse stopped before the end of the input (the stack limit): the lexer's
        // explicit end state tells, not what its buffers happen to hold.
        if (result != 0 || !m_pLexer->IsAtEnd()) {
            SetPositionError(this, MSG_STOPPED_EARLY);
            return false;
        }
        if (m_vecOutput.empty()) {
            SetErrInfo(MSG_NO_OUTPUT);
            return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        SetErrInfo(MSG_OUT_OF_MEMORY);
    } catch (...) {
        SetErrInfo(MSG_INTERNAL_ERROR);
    }
    return false;
}
