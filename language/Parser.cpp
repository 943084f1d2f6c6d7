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
// Only the stack buffer is used: the error text keeps room for a whole message (see Parse),
// so this also works when memory has run out.
void SetPositionError(CMyParser* p, const char* format) {
    char buf[PARSER_MESSAGE_SIZE] = {};
    const char* line = p->m_pLexer != nullptr ? p->m_pLexer->m_strCurLine.c_str() : "";
    FormatBounded(buf, sizeof buf, format, p->yylloc.first_line, p->yylloc.first_column, line);
    p->SetErrInfo(buf);
}

// yyparse's result when the parse stacks would pass their limit.
constexpr int kStackLimitResult = 2;

}  // namespace

// A compile touches only this engine's lexer, parser and registry, and reads process-wide
// state that is immutable after start-up (the built-in table and keyword set) or published
// whole (the stored-formula finder and list): compiles on different engines run side by side.
bool CMyParser::Parse() {
    try {
        // Room for the longest message, taken now: storing the text of a compile that ran
        // out of memory must not need memory.
        m_strErrInfo.reserve(PARSER_MESSAGE_SIZE);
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
        if (result == kStackLimitResult) {
            SetPositionError(this, MSG_NESTING_TOO_DEEP);
            return false;
        }
        // The parse stopped before the end of the input: the lexer's explicit end state
        // tells, not what its buffers happen to hold.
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
        // The parse stacks and whatever the failed step held are released by now; the text
        // goes into the room reserved above.
        try {
            SetPositionError(this, MSG_OUT_OF_MEMORY);
        } catch (...) {
            m_strErrInfo.clear();
        }
    } catch (...) {
        SetErrInfo(MSG_INTERNAL_ERROR);
    }
    return false;
}
