// CMyLexerBase: line counting and the colour words.
#include "Lexer.h"

#include "runtime/CaseFold.h"

namespace {

struct ColorWord {
    const char* word;
    unsigned long color;  // COLORREF 0x00BBGGRR
};

// The low byte is red, so COLORRED is 0x0000FF and COLORBLUE is 0xFF0000.
const ColorWord kColorWords[] = {
    {"COLORRED", 0x0000FF},      {"COLORBLUE", 0xFF0000},      {"COLORGREEN", 0x00FF00},
    {"COLORCYAN", 0xFFFF00},     {"COLORBLACK", 0x000000},     {"COLORGRAY", 0xC0C0C0},
    {"COLORMAGENTA", 0xFF00FF},  {"COLORBROWN", 0x2A2AA5},     {"COLORLIGRAY", 0xD3D3D3},
    {"COLORDARKGRAY", 0xA9A9A9}, {"COLORLIBLUE", 0xE6D8AD},    {"COLORLIGREEN", 0x90EE90},
    {"COLORLICYAN", 0xFFFFE0},   {"COLORLIRED", 0x8080FF},     {"COLORLIMAGENTA", 0x8000FF},
    {"COLORYELLOW", 0x00FFFF},   {"COLORWHITE", 0xFFFFFF},
};

}  // namespace

// Lines start at 1 and columns at 0, as in SetInputString.
CMyLexerBase::CMyLexerBase() : m_nLine(1), m_nColumn(0), m_pHelper(nullptr) {}

CMyLexerBase::CMyLexerBase(const CMyLexerBase& other)
    : m_nLine(other.m_nLine), m_nColumn(other.m_nColumn), m_pHelper(other.m_pHelper) {}

CMyLexerBase& CMyLexerBase::operator=(const CMyLexerBase& other) {
    m_nLine = other.m_nLine;
    m_nColumn = other.m_nColumn;
    // Both lexers then use the same helper; neither copy nor destructor releases it.
    m_pHelper = other.m_pHelper;
    return *this;
}

CMyLexerBase::~CMyLexerBase() = default;

// Counts newlines and measures the text after the last one, with the counter restarting at 1:
// "a\nbc" gives 1 line and column 3.
int CMyLexerBase::GetLineCount(const char* text, int* column) {
    if (!text) return 0;
    int lines = 0;
    int counter = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            ++lines;
            counter = 1;
        } else {
            ++counter;
        }
    }
    // Without a newline *column is left alone, so the caller must set it beforehand or ignore it.
    if (lines > 0 && column) *column = counter;
    return lines;
}

// A null or unknown word gives white, the same value as COLORWHITE, so the result alone does not
// show whether a word matched.
unsigned long CMyLexerBase::GetColor(const char* word) {
    if (word) {
        for (const ColorWord& c : kColorWords)
            if (GbkEqualNoCase(word, c.word)) return c.color;
    }
    return 0xFFFFFF;
}
