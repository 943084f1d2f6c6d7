// Lexer bookkeeping: line counting, colours, source lines, input hand-over, fatal scanner
// errors, copies and reloading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Lexer.h"

namespace {

// Exercises the lexer in two ways: helper functions are called directly, and whole scans load a
// text with SetInputString and call yylex until it returns 0. A token's value and location are
// read right after the yylex call that produced it. Further tests cover reloading, a refill that
// fails and copies taken before or during a scan, each of which depends on the scanner state the
// lexer carries between calls.
TEST(LexerBase, GetLineCount) {
    CMyLexerBase base;
    struct Case { const char* text; int lines; int column; };
    const Case cases[] = {
        {"", 0, -7}, {"abc", 0, -7}, {"\n", 1, 1}, {"ab\ncd", 1, 3}, {"a\n\nxyz", 2, 4},
        {"a\r\n", 1, 1}, {"\n\n\n", 3, 1},
    };
    for (const Case& c : cases) {
        // The preset -7 shows that a text without a newline leaves the column alone. Otherwise the
        // column is one more than the characters after the last newline: "ab\ncd" gives 3.
        int column = -7;
        EXPECT_EQ(base.GetLineCount(c.text, &column), c.lines) << c.text;
        EXPECT_EQ(column, c.column) << c.text;
    }
    EXPECT_EQ(base.GetLineCount(nullptr, nullptr), 0);
}

// Red sits in the low byte: brown, 0x2A2AA5, has red A5. A name must match as a whole, so
// COLORREDX falls back to white, and so does the hexadecimal spelling COLORFF0000.
TEST(LexerBase, GetColorIgnoresCaseAndDefaultsToWhite) {
    CMyLexerBase base;
    EXPECT_EQ(base.GetColor("COLORRED"), 0x0000FFul);
    EXPECT_EQ(base.GetColor("colorBrown"), 0x2A2AA5ul);
    EXPECT_EQ(base.GetColor("COLORLIMAGENTA"), 0x8000FFul);
    EXPECT_EQ(base.GetColor("COLORBLACK"), 0ul);
    EXPECT_EQ(base.GetColor("COLORREDX"), 0xFFFFFFul);
    EXPECT_EQ(base.GetColor("COLORFF0000"), 0xFFFFFFul);
    EXPECT_EQ(base.GetColor(""), 0xFFFFFFul);
    EXPECT_EQ(base.GetColor(nullptr), 0xFFFFFFul);
}

TEST(LexerBase, CopiesTakeLineColumnAndHelper) {
    CMyLexerBase a;
    a.m_nLine = 4;
    a.m_nColumn = 9;
    CMyLexerBase b(a);
    EXPECT_EQ(b.m_nLine, 4);
    EXPECT_EQ(b.m_nColumn, 9);
    CMyLexerBase c;
    c = a;
    EXPECT_EQ(c.m_nColumn, 9);
}

// Lines count from 1 and come without their \r\n or \n. The "junk" preset proves that asking for a
// line that does not exist empties out instead of leaving the old text.
TEST(LexerState, GetCodeLine) {
    CMyLexer lexer;
    lexer.SetInputString("A:=1;\r\nB:=2;\n\nlast");
    std::string out = "junk";
    lexer.GetCodeLine(1, out);
    EXPECT_EQ(out, "A:=1;");
    lexer.GetCodeLine(2, out);
    EXPECT_EQ(out, "B:=2;");
    lexer.GetCodeLine(3, out);
    EXPECT_EQ(out, "");
    lexer.GetCodeLine(4, out);
    EXPECT_EQ(out, "last");
    out = "junk";
    lexer.GetCodeLine(5, out);
    EXPECT_EQ(out, "");
    out = "junk";
    lexer.GetCodeLine(0, out);
    EXPECT_EQ(out, "");
    lexer.GetCodeLine(-3, out);
    EXPECT_EQ(out, "");
}

// Seven characters go out as 3, then the remaining 4 although 10 were asked for, then 0, which
// signals the end of input. A lexer that was never given a text reports 0 straight away.
TEST(LexerState, MyLexerInputHandsOverInChunks) {
    CMyLexer lexer;
    lexer.SetInputString("abcdefg");
    char buf[8] = {};
    int result = -1;
    EXPECT_EQ(lexer.MyLexerInput(buf, result, 3), 3);
    EXPECT_EQ(result, 3);
    EXPECT_EQ(std::string(buf, 3), "abc");
    EXPECT_EQ(lexer.MyLexerInput(buf, result, 10), 4);
    EXPECT_EQ(std::string(buf, 4), "defg");
    EXPECT_EQ(lexer.m_nReadPos, 7);
    EXPECT_EQ(lexer.MyLexerInput(buf, result, 10), 0);
    EXPECT_EQ(result, 0);
    CMyLexer empty;
    result = -1;
    EXPECT_EQ(empty.MyLexerInput(buf, result, 10), 0);
    EXPECT_EQ(result, 0);
}

TEST(LexerState, SetInputStringRestartsEverything) {
    CMyLexer lexer;
    lexer.SetInputString("{open\nAB 'x");
    // Draining the first text moves the line, column and end state away from their initial values,
    // so the checks after the reload prove a real reset.
    while (lexer.yylex() != 0) {}
    EXPECT_TRUE(lexer.IsAtEnd());
    lexer.SetInputString("CD");
    EXPECT_FALSE(lexer.IsAtEnd());
    EXPECT_EQ(lexer.m_nLine, 1);
    EXPECT_EQ(lexer.m_nColumn, 0);
    EXPECT_EQ(lexer.m_strCurLine, "");
    ASSERT_EQ(lexer.yylex(), LEX_IDENT);
    EXPECT_STREQ(lexer.GetTokenValue().pText, "CD");
    EXPECT_EQ(lexer.GetTokenLocation().first_column, 0);
    EXPECT_EQ(lexer.yylex(), 0);

    // Reloading in the middle of a text or a comment starts in the initial condition.
    lexer.SetInputString("'abc");
    lexer.SetInputString("X");
    EXPECT_EQ(lexer.yylex(), LEX_IDENT);
    lexer.SetInputString("{abc");
    lexer.SetInputString("Y");
    EXPECT_EQ(lexer.yylex(), LEX_IDENT);
    EXPECT_STREQ(lexer.GetTokenValue().pText, "Y");
}

// A refill that fails is a fatal scanner error: the scan stops with an invalid token and
// the message is kept for the compile; the process goes on.
class FailingInputLexer : public CMyLexer {
public:
    std::string reported;
    // A negative count reports a failed refill, as opposed to 0, which is a normal end of input.
    void yy_input(char*, int& result, int) override { result = -1; }
    // Only records the message. HasFatalError still turns true, so the lexer keeps its own copy
    // without relying on this hook.
    void yy_fatal_error(const char* msg) override { reported = msg; }
};

TEST(LexerState, FatalScannerErrorStopsTheScan) {
    FailingInputLexer lexer;
    lexer.SetInputString("A:=1;");
    EXPECT_EQ(lexer.yylex(), LEX_SCAN_FAILED);
    EXPECT_TRUE(lexer.HasFatalError());
    EXPECT_EQ(lexer.GetFatalError(), "YY_INPUT() in flex scanner failed");
    EXPECT_EQ(lexer.reported, "YY_INPUT() in flex scanner failed");
    EXPECT_TRUE(lexer.IsAtEnd());
    // The failure token is returned once and then 0 follows, so a loop that scans until 0 still
    // ends.
    EXPECT_EQ(lexer.yylex(), 0);
    lexer.SetInputString("B");
    EXPECT_FALSE(lexer.HasFatalError());
    EXPECT_EQ(lexer.GetFatalError(), "");
}

// The copies are taken after B2, so each must continue with C3 at column 16, counted from 0 across
// the skipped comment.
TEST(LexerState, CopyResumesWhereTheSourceStood) {
    std::string src = "A1 B2 {comment} C3 'text' D4";
    CMyLexer lexer;
    lexer.SetInputString(src.c_str());
    ASSERT_EQ(lexer.yylex(), LEX_IDENT);
    ASSERT_EQ(lexer.yylex(), LEX_IDENT);
    CMyLexer copy(lexer);
    CMyLexer assigned;
    assigned.SetInputString("zzz");
    // Scanning another text first gives the target a state of its own, which the assignment has to
    // replace completely.
    assigned.yylex();
    assigned = lexer;
    // Each lexer runs to its end before the next one starts, so a read position shared between
    // them would leave the later ones without tokens.
    for (CMyLexer* lx : {&lexer, &copy, &assigned}) {
        ASSERT_EQ(lx->yylex(), LEX_IDENT);
        EXPECT_STREQ(lx->GetTokenValue().pText, "C3");
        EXPECT_EQ(lx->GetTokenLocation().first_column, 16);
        ASSERT_EQ(lx->yylex(), LEX_STRING);
        EXPECT_STREQ(lx->GetTokenValue().pText, "text");
        ASSERT_EQ(lx->yylex(), LEX_IDENT);
        EXPECT_STREQ(lx->GetTokenValue().pText, "D4");
        EXPECT_EQ(lx->yylex(), 0);
    }
}

TEST(LexerState, CopyBeforeTheFirstScanStartsAtTheBeginning) {
    CMyLexer lexer;
    lexer.SetInputString("{x} A");
    CMyLexer copy(lexer);
    // The copy scans first, and the original must still find its token afterwards. The comment and
    // the space fill columns 0 to 3, which puts A at 4.
    ASSERT_EQ(copy.yylex(), LEX_IDENT);
    EXPECT_EQ(copy.GetTokenLocation().first_column, 4);
    ASSERT_EQ(lexer.yylex(), LEX_IDENT);
}

}  // namespace
