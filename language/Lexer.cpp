// CMyLexer: source loading, token positions, token texts and the scan loop around the
// flex-generated scanner.
#include "Lexer.h"

#include <cstdio>
#include <cstring>

#include "Parser.h"
#include "VQHelper.h"
#include "language/ScannerGlue.h"

namespace {
// The text of a location without a token. Shared by every lexer of the process and never
// written: token texts are only read.
char g_emptyText[1] = {0};
}

// No scanner exists yet; the first yylex call creates it. Start condition 0 is the one flex calls
// INITIAL.
CMyLexer::CMyLexer()
    : m_nReadPos(0),
      m_pParser(nullptr),
      m_pScanner(nullptr),
      m_nStartCondition(0),
      m_bAtEnd(false),
      m_bFatal(false),
      m_value(),
      m_location() {
    m_location.text = g_emptyText;
}

CMyLexer::CMyLexer(const CMyLexer& other)
    : CMyLexerBase(other), m_pScanner(nullptr) {
    // The base constructor has already copied line, column and helper; CopyFrom fills the rest and
    // reads the source's live scanner, which must still exist.
    CopyFrom(other);
}

CMyLexer& CMyLexer::operator=(const CMyLexer& other) {
    // Without this test a self-assignment would destroy the very scanner whose position CopyFrom
    // has to read.
    if (this != &other) {
        CMyLexerBase::operator=(other);
        // Must come before CopyFrom: it resets the start condition to 0, which would otherwise
        // wipe out the copied one.
        ResetScanner();
        CopyFrom(other);
    }
    return *this;
}

CMyLexer::~CMyLexer() { ResetScanner(); }

// A copy never shares the scanner of its source: it gets its own, which resumes at the
// first source byte the source has not matched yet, in the same start condition.
void CMyLexer::CopyFrom(const CMyLexer& other) {
    m_vecSource = other.m_vecSource;
    m_strCurLine = other.m_strCurLine;
    // Bytes handed to the source's scanner but not yet matched are given back. With 100 bytes read
    // and 30 pending, the copy resumes at byte 70.
    m_nReadPos = other.m_nReadPos - ScannerPendingBytes(other.m_pScanner);
    if (m_nReadPos < 0) m_nReadPos = 0;
    m_pParser = other.m_pParser;
    // A live scanner holds the current condition; m_nStartCondition is only the value to apply
    // when the next scanner is created.
    m_nStartCondition = other.m_pScanner ? ScannerStartCondition(other.m_pScanner)
                                         : other.m_nStartCondition;
    m_bAtEnd = other.m_bAtEnd;
    m_bFatal = other.m_bFatal;
    m_strFatal = other.m_strFatal;
    m_value = other.m_value;
    m_location = other.m_location;
    m_location.text = g_emptyText;  // the source's text belongs to its scanner
    m_ownTexts.clear();             // texts already handed out stay with the source
}

void CMyLexer::ResetScanner() {
    ScannerDestroy(m_pScanner);
    m_pScanner = nullptr;
    m_nStartCondition = 0;
}

void CMyLexer::yy_echo() {
    if (m_pScanner) {
        const char* text = ScannerText(m_pScanner);
        if (text) std::fwrite(text, 1, std::strlen(text), stdout);
    }
}

void CMyLexer::yy_input(char* buf, int& result, int maxSize) { MyLexerInput(buf, result, maxSize); }

// Only prints and returns, so yylex sets the failure flags and the message itself.
void CMyLexer::yy_fatal_error(const char* msg) { std::fprintf(stderr, "%s\n", msg); }

// 1 is flex's answer for "no further input follows".
int CMyLexer::yy_wrap() { return 1; }

void CMyLexer::SetParser(CMyParser* parser) { m_pParser = parser; }

// Restarts the lexer on a new text. A null text leaves the source empty, which CMyParser::Parse
// reports as an error. The terminating zero is not stored.
void CMyLexer::SetInputString(const char* text) {
    m_vecSource.clear();
    m_nReadPos = 0;
    if (text) m_vecSource.assign(text, text + std::strlen(text));
    m_nLine = 1;
    m_nColumn = 0;
    // The old scanner may still buffer bytes of the previous text, so it has to go; yylex then
    // builds a new one.
    ResetScanner();
    m_strCurLine.clear();
    m_bAtEnd = false;
    m_bFatal = false;
    m_strFatal.clear();
    m_location = LexLocation();
    m_location.text = g_emptyText;
}

// Delivers the next token and its position. Once m_bAtEnd is set, it returns 0, bison's end token,
// on every call without touching the scanner.
int CMyLexer::yylex() {
    int token = 0;
    if (!m_bAtEnd) {
        if (!m_pScanner) {
            m_pScanner = ScannerCreate(this);
            if (!m_pScanner) {
                yy_fatal_error("out of dynamic memory in YY_CMyLexer_CREATE_BUFFER()");
                m_bFatal = true;
                m_bAtEnd = true;
                m_strFatal = "out of dynamic memory in YY_CMyLexer_CREATE_BUFFER()";
                PublishToParser();
                return LEX_SCAN_FAILED;
            }
            // Lets a copied lexer continue in the state its source had reached, for example inside
            // a multi-character construct.
            ScannerSetStartCondition(m_pScanner, m_nStartCondition);
        }
        try {
            token = ScannerNext(m_pScanner);
        } catch (const ScannerFatalError&) {
            // The message is recorded; the scan cannot continue.
            token = LEX_SCAN_FAILED;
        }
    }
    // Runs after a failed scan too, because Parse builds its messages from the position in the
    // parser's yylloc.
    PublishToParser();
    return token;
}

void CMyLexer::PublishToParser() {
    if (m_pParser) {
        m_pParser->yylval = m_value;
        m_pParser->yylloc = m_location;
    }
}

void CMyLexer::FindToken() {
    const char* text = m_pScanner ? ScannerText(m_pScanner) : nullptr;
    FindTokenText(text ? text : "", text ? (int)std::strlen(text) : 0);
}

// Sets the token's start from the running position, then moves that position past the token. On
// one line, a token of length 2 at column 4 spans columns 4 to 6.
void CMyLexer::FindTokenText(const char* text, int length) {
    int column = 0;
    int lines = GetLineCount(text, &column);
    m_location.first_line = m_nLine;
    m_location.first_column = m_nColumn;
    if (lines > 0) {
        m_location.last_line = m_nLine + lines;
        m_location.last_column = column;
        m_nLine += lines;
        m_nColumn = column;
        const char* lastNewline = std::strrchr(text, '\n');
        // Only the part after the token's last newline belongs to the current line; what was
        // collected before is dropped.
        m_strCurLine.assign(lastNewline + 1);
    } else {
        m_location.last_line = m_nLine;
        m_location.last_column = m_nColumn + length;
        m_nColumn += length;
        m_strCurLine.append(text, (size_t)length);
    }
    // The pointer is stored, not copied. Flex reuses its token buffer, so a text that must outlive
    // the next scan needs CopyTokenText.
    m_location.text = const_cast<char*>(text);
}

// Returns a zero-terminated copy, so length 3 takes 4 bytes. With a helper the copy lives in the
// engine's registry; without one this lexer keeps it in m_ownTexts.
char* CMyLexer::CopyTokenText(const char* text, int length) {
    if (length < 0) length = 0;
    char* block;
    if (m_pHelper) {
        block = static_cast<char*>(m_pHelper->AllocArray(1, length + 1));
    } else {
        m_ownTexts.emplace_back((size_t)length + 1, '\0');
        block = m_ownTexts.back().data();
    }
    std::memcpy(block, text, (size_t)length);
    block[length] = '\0';
    return block;
}

void CMyLexer::GetCodeLine(int line, std::string& out) {
    out.clear();
    if (line < 1) return;
    size_t pos = 0;
    const size_t size = m_vecSource.size();
    for (int current = 1; current < line; ++current) {
        const void* nl = pos < size ? std::memchr(m_vecSource.data() + pos, '\n', size - pos) : nullptr;
        if (!nl) return;
        pos = (size_t)(static_cast<const char*>(nl) - m_vecSource.data()) + 1;
    }
    if (pos > size) return;
    for (size_t i = pos; i < size && m_vecSource[i] != '\n'; ++i)
        if (m_vecSource[i] != '\r') out.push_back(m_vecSource[i]);
}

// Feeds the scanner in blocks: 10 source bytes with maxSize 8 arrive as 8, then 2, then 0. The
// result 0 tells flex that the input has ended.
int CMyLexer::MyLexerInput(char* buf, int& result, int maxSize) {
    result = 0;
    const int size = (int)m_vecSource.size();
    if (size > 0 && m_nReadPos < size && maxSize > 0) {
        int n = size - m_nReadPos;
        if (n > maxSize) n = maxSize;
        std::memcpy(buf, m_vecSource.data() + m_nReadPos, (size_t)n);
        m_nReadPos += n;
        result = n;
    }
    return result;
}
