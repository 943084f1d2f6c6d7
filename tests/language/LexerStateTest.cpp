// Lexer bookkeeping: line counting, colours, source lines, input hand-over, fatal scanner
// errors, copies and reloading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Lexer.h"

namespace {

// The result is the number of line feeds, and the column is one more than the characters after the
// last of them: "ab\ncd" has one line feed and two characters after it, which gives 1 and 3.
// Without a line feed the column is not written.
TEST(LexerBase, GetLineCount) {
    CMyLexerBase base;
    struct Case { const char* text; int lines; int column; };
    const Case cases[] = {
        {"", 0, -7}, {"abc", 0, -7}, {"\n", 1, 1}, {"ab\ncd", 1, 3}, {"a\n\nxyz", 2, 4},
        {"a\r\n", 1, 1}, {"\n\n\n", 3, 1},
    };
    for (const Case& c : cases) {
        // A value no text can produce, so that a column left untouched is told apart from one set
        // to 0 or 1.
        int column = -7;
        EXPECT_EQ(base.GetLineCount(c.text, &column), c.lines) << c.text;
        EXPECT_EQ(column, c.column) << c.text;
    }
    EXPECT_EQ(base.GetLineCount(nullptr, nullptr), 0);
}

// Colours are packed with red in the lowest byte: brown 0x2A2AA5 is red A5, green 2A, blue 2A. An
// unknown word, an empty one and null give white, so white does not prove that a word was
// recognised.
TEST(LexerBase, GetColorIgnoresCaseAndDefaultsToWhite) {
    CMyLexerBase base;
    EXPECT_EQ(base.GetColor("COLORRED"), 0x0000FFul);
    EXPECT_EQ(base.GetColor("colorBrown"), 0x2A2AA5ul);
    EXPECT_EQ(base.GetColor("COLORLIMAGENTA"), 0x8000FFul);
    EXPECT_EQ(base.GetColor("COLORBLACK"), 0ul);
    EXPECT_EQ(base.GetColor("COLORREDX"), 0xFFFFFFul);
    // The hexadecimal form is not resolved by this lookup and falls back to white; the scanner
    // turns such words into a LEX_COLORHEX token with the value in it.
    EXPECT_EQ(base.GetColor("COLORFF0000"), 0xFFFFFFul);
    EXPECT_EQ(base.GetColor(""), 0xFFFFFFul);
    EXPECT_EQ(base.GetColor(nullptr), 0xFFFFFFul);
}

// Construction and assignment are separate paths, so both are tried.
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

// Lines count from 1 and come back without their CR LF or LF. A number below 1 or past the last
// line gives an empty string.
TEST(LexerState, GetCodeLine) {
    CMyLexer lexer;
    lexer.SetInputString("A:=1;\r\nB:=2;\n\nlast");
    // The old content makes sure that the call replaces the string and does not append to it or
    // leave it alone.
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

// The scanner pulls its text through this call. The count is both returned and written to result,
// the read position moves on by it, and 0 means the end: 7 bytes are handed over as 3 and then 4,
// although 10 were asked for.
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
    // A lexer that was never given a text behaves as if it had an empty one.
    CMyLexer empty;
    result = -1;
    EXPECT_EQ(empty.MyLexerInput(buf, result, 10), 0);
    EXPECT_EQ(result, 0);
}

// A second text must not inherit the end mark, position, current line or scan condition of the
// first.
TEST(LexerState, SetInputStringRestartsEverything) {
    CMyLexer lexer;
    lexer.SetInputString("{open\nAB 'x");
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
    // Reports a failed read with -1; a count of 0 would be an ordinary end of input.
    void yy_input(char*, int& result, int) override { result = -1; }
    // Records the message and returns, so the scan has to end by itself with a token code.
    void yy_fatal_error(const char* msg) override { reported = msg; }
};

// The failure is seen once as LEX_SCAN_FAILED and then as the end of input, so a caller that loops
// until 0 still stops. The message reaches the hook and stays readable until the next
// SetInputString clears it.
TEST(LexerState, FatalScannerErrorStopsTheScan) {
    FailingInputLexer lexer;
    lexer.SetInputString("A:=1;");
    EXPECT_EQ(lexer.yylex(), LEX_SCAN_FAILED);
    EXPECT_TRUE(lexer.HasFatalError());
    EXPECT_EQ(lexer.GetFatalError(), "YY_INPUT() in flex scanner failed");
    EXPECT_EQ(lexer.reported, "YY_INPUT() in flex scanner failed");
    EXPECT_TRUE(lexer.IsAtEnd());
    EXPECT_EQ(lexer.yylex(), 0);
    lexer.SetInputString("B");
    EXPECT_FALSE(lexer.HasFatalError());
    EXPECT_EQ(lexer.GetFatalError(), "");
}

// A refill that claims more bytes than it was offered room for is refused the same way.
class OverlongInputLexer : public CMyLexer {
public:
    // Nothing is written to the buffer; the count alone is one too large. Believing it would make
    // the scanner read past the room it had offered.
    void yy_input(char*, int& result, int maxSize) override { result = maxSize + 1; }
    // Does nothing because the test reads the message with GetFatalError.
    void yy_fatal_error(const char*) override {}
};

TEST(LexerState, OverlongRefillIsAFatalError) {
    OverlongInputLexer lexer;
    lexer.SetInputString("A");
    EXPECT_EQ(lexer.yylex(), LEX_SCAN_FAILED);
    EXPECT_EQ(lexer.GetFatalError(), "YY_INPUT() in flex scanner failed");
    EXPECT_EQ(lexer.yylex(), 0);
}

// The source is copied after two tokens, just before the comment. All three lexers must then yield
// the same rest: the comment takes offsets 6 to 14 and a space follows, so C3 starts at column 16.
TEST(LexerState, CopyResumesWhereTheSourceStood) {
    std::string src = "A1 B2 {comment} C3 'text' D4";
    CMyLexer lexer;
    lexer.SetInputString(src.c_str());
    ASSERT_EQ(lexer.yylex(), LEX_IDENT);
    ASSERT_EQ(lexer.yylex(), LEX_IDENT);
    CMyLexer copy(lexer);
    CMyLexer assigned;
    // Gives the target a text and a position of its own, which the assignment must replace
    // completely.
    assigned.SetInputString("zzz");
    assigned.yylex();
    assigned = lexer;
    // The original is scanned to its end first. If a copy shared its buffer or read position, it
    // would find nothing left.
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

// Here no scan has started, so there is no half-used buffer to take over. Scanning the copy must
// not move the original, which still finds its own first token.
TEST(LexerState, CopyBeforeTheFirstScanStartsAtTheBeginning) {
    CMyLexer lexer;
    lexer.SetInputString("{x} A");
    CMyLexer copy(lexer);
    ASSERT_EQ(copy.yylex(), LEX_IDENT);
    EXPECT_EQ(copy.GetTokenLocation().first_column, 4);
    ASSERT_EQ(lexer.yylex(), LEX_IDENT);
}

// Every token's line and column lead back to its own text in the source, across refills,
// CR LF line ends, multi-line comments and double-byte characters.
TEST(LexerState, PositionsLeadBackToTheTokenText) {
    // The pieces are joined without separators, so neighbours also merge into longer words,
    // comments and texts that no table would list.
    const char* pieces[] = {"MA5", "均线", " ", "\r\n", "\n", "{c\nd}", "// x\n", "'t x'", ":=", ";",
                            "1.5", "0x1F", "(", ")", "COLORRED", "A.B#DAY", "\"CLOSE\"", "\t", "#"};
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same source in
    // every run, so a failure can be repeated.
    unsigned seed = 12345;
    std::string src;
    while (src.size() < 60000) {
        seed = seed * 1103515245u + 12345u;
        src += pieces[(seed >> 16) % (sizeof pieces / sizeof pieces[0])];
    }
    std::vector<size_t> lineStart = {0, 0};  // lineStart[line], lines from 1
    for (size_t i = 0; i < src.size(); ++i)
        if (src[i] == '\n') lineStart.push_back(i + 1);
    CMyLexer lexer;
    lexer.SetInputString(src.c_str());
    int tokens = 0;
    for (int code; (code = lexer.yylex()) != 0; ++tokens) {
        const LexLocation& loc = lexer.GetTokenLocation();
        ASSERT_GE(loc.first_line, 1);
        ASSERT_LT((size_t)loc.first_line, lineStart.size());
        size_t offset = loc.first_line == 1 ? (size_t)loc.first_column
                                            : lineStart[loc.first_line] + loc.first_column - 1;
        std::string text = loc.text;
        ASSERT_EQ(src.compare(offset, text.size(), text), 0)
            << "token " << tokens << " at " << loc.first_line << ":" << loc.first_column;
        if (code == LEX_IDENT) {
            ASSERT_EQ(text, lexer.GetTokenValue().pText);
        }
        // The current line ends with the token's text.
        ASSERT_GE(lexer.m_strCurLine.size(), text.size());
        ASSERT_EQ(lexer.m_strCurLine.compare(lexer.m_strCurLine.size() - text.size(), text.size(), text), 0);
    }
    // Guards against a loop that ends early and so checks next to nothing.
    EXPECT_GT(tokens, 10000);
}

}  // namespace
