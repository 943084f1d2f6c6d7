// Token codes, values and positions of the formula lexer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Lexer.h"
#include "VQHelper.h"

namespace {

// A copy of one token that outlives its lexer, used both for what was scanned and for what a table
// row expects.
struct Tok {
    int code;
    std::string text;  // IDENT, QUOTED_IDENT, STRING: the token text
    double number;     // int-valued tokens and FLOAT: the value
    int line;
    int column;
};

// The codes for which the text of the value is read and compared.
bool HasText(int code) { return code == LEX_IDENT || code == LEX_QUOTED_IDENT || code == LEX_STRING; }
// Relies on the colour and style codes being one unbroken range from LEX_COLORRED to LEX_COLOR3D.
// A code with an integer value placed outside it would need to be named here, as LEX_INTEGER is.
bool HasInt(int code) {
    return (code >= LEX_COLORRED && code <= LEX_COLOR3D) || code == LEX_INTEGER;
}

// Runs a whole source through a new lexer and returns the tokens before the end. The helper may be
// null; the lexer then holds the texts itself.
std::vector<Tok> Scan(const std::string& source, VQHELPER::CVQHelper* helper) {
    CMyLexer lexer;
    lexer.m_pHelper = helper;
    lexer.SetInputString(source.c_str());
    std::vector<Tok> out;
    // The limit ends the test if the lexer never reports the end. A source with more than 100000
    // tokens would be cut off here without a message.
    for (int guard = 0; guard < 100000; ++guard) {
        int code = lexer.yylex();
        if (code == 0) break;
        // A reference into the lexer, so what is needed from it is copied before the next yylex
        // call changes it.
        const LexValue& v = lexer.GetTokenValue();
        const LexLocation& loc = lexer.GetTokenLocation();
        Tok t{code, "", 0.0, loc.first_line, loc.first_column};
        // Reads just the field that belongs to the code. The text is copied into a string because
        // the lexer goes away when this function returns. Operators keep an empty text and the
        // number 0.
        if (HasText(code)) t.text = v.pText;
        else if (HasInt(code)) t.number = v.nValue;
        else if (code == LEX_FLOAT) t.number = v.dValue;
        out.push_back(t);
    }
    return out;
}

std::string Describe(const std::vector<Tok>& toks) {
    std::string s;
    for (const Tok& t : toks)
        s += std::to_string(t.code) + "[" + t.text + "|" + std::to_string(t.number) + "@" +
             std::to_string(t.line) + ":" + std::to_string(t.column) + "] ";
    return s;
}

// An empty token list means that the source yields nothing but the end of input, as a lone line
// comment does.
struct LexCase {
    const char* source;
    std::vector<Tok> tokens;
};

// Shorthands: position-checked tokens.
Tok T(int code, int line, int col) { return Tok{code, "", 0.0, line, col}; }
// Integers and floats share the double field, which holds each 32-bit integer exactly.
Tok I(int code, double value, int line, int col) { return Tok{code, "", value, line, col}; }
// For a single-quoted text the expected text has no quotes and the column is that of the first
// character after the quote: 'abc' at the start gives abc at column 1. A double-quoted name keeps
// its quotes and starts at the quote.
Tok S(int code, const char* text, int line, int col) { return Tok{code, text, 0.0, line, col}; }

// The longest match wins, so COLORREDX is a name and not a colour followed by X, and a number
// stops where its pattern stops: 1.5e3 is 1.5 and the name e3. A colour with six hexadecimal
// digits is read as red, green, blue and packed with red lowest, so COLOR3DABCD is 0x3D + 0xAB *
// 256 + 0xCD * 65536 = 0xCDAB3D. Columns are byte offsets, so the two GBK characters of the
// Chinese name put the next token at column 4.
const std::vector<LexCase>& Cases() {
    static const std::vector<LexCase> cases = {
        // Words and operators of logic.
        {"and", {T(LEX_AND, 1, 0)}},
        {"And OR Or", {T(LEX_AND, 1, 0), T(LEX_OR, 1, 4), T(LEX_OR, 1, 7)}},
        {"&& ||", {T(LEX_AND, 1, 0), T(LEX_OR, 1, 3)}},
        {"&&&", {T(LEX_AND, 1, 0), T(LEX_BAD_CHAR, 1, 2)}},
        {"!X", {T(LEX_NOT, 1, 0), S(LEX_IDENT, "X", 1, 1)}},
        {"NOT(X)", {S(LEX_IDENT, "NOT", 1, 0), T('(', 1, 3), S(LEX_IDENT, "X", 1, 4), T(')', 1, 5)}},
        {"ANDX RGB rgbx", {S(LEX_IDENT, "ANDX", 1, 0), T(LEX_RGB, 1, 5), S(LEX_IDENT, "rgbx", 1, 9)}},
        // Colour and style words: longest match, earlier rule on equal length.
        {"COLORREDX STICK2", {S(LEX_IDENT, "COLORREDX", 1, 0), S(LEX_IDENT, "STICK2", 1, 10)}},
        {"COLOR3D", {I(LEX_COLOR3D, 9, 1, 0)}},
        {"COLOR3DABCD", {I(LEX_COLORHEX, 0x3D + 0xAB * 256 + 0xCD * 65536, 1, 0)}},
        {"COLORABCDE COLORABCDEF1",
         {S(LEX_IDENT, "COLORABCDE", 1, 0), S(LEX_IDENT, "COLORABCDEF1", 1, 11)}},
        {"COLORFF0000 colorff00aa", {I(LEX_COLORHEX, 0x0000FF, 1, 0), I(LEX_COLORHEX, 0xAA00FF, 1, 12)}},
        {"colorLiGray", {I(LEX_COLORLIGRAY, 0xD3D3D3, 1, 0)}},
        {"LINETHICK0 LINETHICK7", {I(LEX_NODRAW, 100, 1, 0), I(LEX_LINETHICK, 7, 1, 11)}},
        {"LINETHICK LINETHICK10",
         {S(LEX_IDENT, "LINETHICK", 1, 0), S(LEX_IDENT, "LINETHICK10", 1, 10)}},
        // Numbers.
        {"0XFF", {I(LEX_INTEGER, 255, 1, 0)}},
        {"0x", {I(LEX_INTEGER, 0, 1, 0), S(LEX_IDENT, "x", 1, 1)}},
        {"0x1g", {I(LEX_INTEGER, 1, 1, 0), S(LEX_IDENT, "g", 1, 3)}},
        {"0123", {I(LEX_INTEGER, 123, 1, 0)}},
        {".5 5.", {I(LEX_FLOAT, 0.5, 1, 0), I(LEX_FLOAT, 5.0, 1, 3)}},
        {"1..2", {I(LEX_FLOAT, 1.0, 1, 0), I(LEX_FLOAT, 0.2, 1, 2)}},
        {"1.5e3", {I(LEX_FLOAT, 1.5, 1, 0), S(LEX_IDENT, "e3", 1, 3)}},
        {"1a", {I(LEX_INTEGER, 1, 1, 0), S(LEX_IDENT, "a", 1, 1)}},
        {"2147483647", {I(LEX_INTEGER, 2147483647.0, 1, 0)}},
        // Decimal literals beyond 32 bits keep their value; hexadecimal ones their pattern.
        {"2147483648", {I(LEX_FLOAT, 2147483648.0, 1, 0)}},
        {"3000000000", {I(LEX_FLOAT, 3000000000.0, 1, 0)}},
        {"0xFFFFFFFF 0x1FFFFFFFE", {I(LEX_INTEGER, -1, 1, 0), I(LEX_INTEGER, -2, 1, 11)}},
        {"00000000000000000007", {I(LEX_INTEGER, 7, 1, 0)}},
        // Identifiers with market prefix, output and period suffix.
        {"A.B.C", {S(LEX_IDENT, "A.B", 1, 0), T('.', 1, 3), S(LEX_IDENT, "C", 1, 4)}},
        {"A#MIN5 a#day", {S(LEX_IDENT, "A#MIN5", 1, 0), S(LEX_IDENT, "a#day", 1, 7)}},
        {"A#5MIN",
         {S(LEX_IDENT, "A", 1, 0), T(LEX_BAD_CHAR, 1, 1), I(LEX_INTEGER, 5, 1, 2), S(LEX_IDENT, "MIN", 1, 3)}},
        {"A##DAY",
         {S(LEX_IDENT, "A", 1, 0), T(LEX_BAD_CHAR, 1, 1), T(LEX_BAD_CHAR, 1, 2), S(LEX_IDENT, "DAY", 1, 3)}},
        {"A#HALFYEAR", {S(LEX_IDENT, "A", 1, 0), T(LEX_BAD_CHAR, 1, 1), S(LEX_IDENT, "HALFYEAR", 1, 2)}},
        {"A$B", {S(LEX_IDENT, "A", 1, 0), T(LEX_BAD_CHAR, 1, 1), S(LEX_IDENT, "B", 1, 2)}},
        {"SH60000$A", {S(LEX_IDENT, "SH60000", 1, 0), T(LEX_BAD_CHAR, 1, 7), S(LEX_IDENT, "A", 1, 8)}},
        {"SH600000$CLOSE KDJ.K#WEEK SZ000001$MACD.DIF#MIN30 __123456$x",
         {S(LEX_IDENT, "SH600000$CLOSE", 1, 0), S(LEX_IDENT, "KDJ.K#WEEK", 1, 15),
          S(LEX_IDENT, "SZ000001$MACD.DIF#MIN30", 1, 26), S(LEX_IDENT, "__123456$x", 1, 50)}},
        {"\"CLOSE\" \"MACD.DIF#DAY\"",
         {S(LEX_QUOTED_IDENT, "\"CLOSE\"", 1, 0), S(LEX_QUOTED_IDENT, "\"MACD.DIF#DAY\"", 1, 8)}},
        {"\"A B\"",
         {T(LEX_BAD_CHAR, 1, 0), S(LEX_IDENT, "A", 1, 1), S(LEX_IDENT, "B", 1, 3), T(LEX_BAD_CHAR, 1, 4)}},
        // GBK: double-byte identifier characters, a lone lead byte, a trail byte "{".
        {"均线:=MA(C,5);",
         {S(LEX_IDENT, "均线", 1, 0), T(LEX_ASSIGN, 1, 4), S(LEX_IDENT, "MA", 1, 6), T('(', 1, 8),
          S(LEX_IDENT, "C", 1, 9), T(',', 1, 10), I(LEX_INTEGER, 5, 1, 11), T(')', 1, 12), T(';', 1, 13)}},
        {"\x81 ", {T(LEX_BAD_CHAR, 1, 0)}},
        {"\x81\x7B", {S(LEX_IDENT, "\x81\x7B", 1, 0)}},
        {"\xFF\x81\x40", {T(LEX_BAD_CHAR, 1, 0), S(LEX_IDENT, "\x81\x40", 1, 1)}},
        // Inside a brace comment any 0x7D byte ends it, also a trail byte.
        {"{\x81}X", {S(LEX_IDENT, "X", 1, 3)}},
        // Single-quoted texts.
        {"'abc'", {S(LEX_STRING, "abc", 1, 1)}},
        {"''", {S(LEX_STRING, "", 1, 1)}},
        {"'a\"{}b'", {S(LEX_STRING, "a\"{}b", 1, 1)}},
        {"'abc\nX", {T(LEX_STRING_ERROR, 1, 4), S(LEX_IDENT, "X", 2, 1)}},
        {"'abc", {T(LEX_STRING_ERROR, 1, 4)}},
        {"A:'", {S(LEX_IDENT, "A", 1, 0), T(LEX_COLON, 1, 1), T(LEX_STRING_ERROR, 1, 3)}},
        // Brace comments.
        {"{a\nb}X", {S(LEX_IDENT, "X", 2, 3)}},
        {"{a{b}c}", {S(LEX_IDENT, "c", 1, 5), T(LEX_BAD_CHAR, 1, 6)}},
        {"{abc", {T(LEX_COMMENT_ERROR, 1, 1)}},
        {"X{", {S(LEX_IDENT, "X", 1, 0), T(LEX_COMMENT_ERROR, 1, 2)}},
        {"{a\nbc", {T(LEX_COMMENT_ERROR, 1, 1)}},
        // Line comments, white space, line ends.
        {"// text ;;", {}},
        {"A//B\nC", {S(LEX_IDENT, "A", 1, 0), S(LEX_IDENT, "C", 2, 1)}},
        {"A:=1;\nB:=2;",
         {S(LEX_IDENT, "A", 1, 0), T(LEX_ASSIGN, 1, 1), I(LEX_INTEGER, 1, 1, 3), T(';', 1, 4),
          S(LEX_IDENT, "B", 2, 1), T(LEX_ASSIGN, 2, 2), I(LEX_INTEGER, 2, 2, 4), T(';', 2, 5)}},
        {"A\r\nB", {S(LEX_IDENT, "A", 1, 0), S(LEX_IDENT, "B", 2, 1)}},
        {"\tA\f\v", {S(LEX_IDENT, "A", 1, 1), T(LEX_BAD_CHAR, 1, 2), T(LEX_BAD_CHAR, 1, 3)}},
        {"  {c}\n // x\n\r\n", {}},
        // Operators and single characters.
        {"<= >= <> = == != : :=",
         {T(LEX_LE, 1, 0), T(LEX_GE, 1, 3), T(LEX_NE, 1, 6), T(LEX_EQ, 1, 9), T(LEX_EQ, 1, 11),
          T(LEX_NE, 1, 14), T(LEX_COLON, 1, 17), T(LEX_ASSIGN, 1, 19)}},
        {"<>;,().-+*/%",
         {T(LEX_NE, 1, 0), T(';', 1, 2), T(',', 1, 3), T('(', 1, 4), T(')', 1, 5), T('.', 1, 6),
          T('-', 1, 7), T('+', 1, 8), T('*', 1, 9), T('/', 1, 10), T('%', 1, 11)}},
        {"< >", {T('<', 1, 0), T('>', 1, 2)}},
        {"#$?@[]\\^`~|&\"",
         {T(LEX_BAD_CHAR, 1, 0), T(LEX_BAD_CHAR, 1, 1), T(LEX_BAD_CHAR, 1, 2), T(LEX_BAD_CHAR, 1, 3),
          T(LEX_BAD_CHAR, 1, 4), T(LEX_BAD_CHAR, 1, 5), T(LEX_BAD_CHAR, 1, 6), T(LEX_BAD_CHAR, 1, 7),
          T(LEX_BAD_CHAR, 1, 8), T(LEX_BAD_CHAR, 1, 9), T(LEX_BAD_CHAR, 1, 10), T(LEX_BAD_CHAR, 1, 11),
          T(LEX_BAD_CHAR, 1, 12)}},
        {"\x01\x7F", {T(LEX_BAD_CHAR, 1, 0), T(LEX_BAD_CHAR, 1, 1)}},
    };
    return cases;
}

// Text and number are compared just for the codes that carry them, so a row built with T() checks
// code and position alone.
void ExpectTokens(const LexCase& c, VQHELPER::CVQHelper* helper) {
    std::vector<Tok> got = Scan(c.source, helper);
    // Leaves this function when the counts differ, since the loop would index past the shorter
    // list. The caller's loop continues with the next source.
    ASSERT_EQ(got.size(), c.tokens.size()) << "source: " << c.source << "\n got: " << Describe(got);
    for (size_t i = 0; i < got.size(); ++i) {
        const Tok& e = c.tokens[i];
        const Tok& g = got[i];
        EXPECT_EQ(g.code, e.code) << c.source << " token " << i;
        EXPECT_EQ(g.line, e.line) << c.source << " token " << i;
        EXPECT_EQ(g.column, e.column) << c.source << " token " << i;
        if (HasText(e.code)) {
            EXPECT_EQ(g.text, e.text) << c.source << " token " << i;
        }
        if (HasInt(e.code) || e.code == LEX_FLOAT) {
            // An exact comparison of doubles: the lexer must reach the same value as the literal
            // in the table, without tolerance.
            EXPECT_EQ(g.number, e.number) << c.source << " token " << i;
        }
    }
}

// One helper serves all the sources, so texts of earlier rows are still registered while later
// ones are scanned.
TEST(LexerTokens, TableOfSources) {
    VQHELPER::CVQHelper helper;
    for (const LexCase& c : Cases()) ExpectTokens(c, &helper);
}

// The same table with a null helper must give the same tokens, so the place where texts are kept
// cannot influence the scan.
TEST(LexerTokens, TableWithoutHelperKeepsTextsInTheLexer) {
    for (const LexCase& c : Cases()) ExpectTokens(c, nullptr);
}

// The codes are written as plain numbers on purpose: comparing with the LEX_ names would still
// pass after a renumbering, this table would not. Colours have red in the lowest byte, so COLORRED
// is 0x0000FF and COLORBLUE 0xFF0000.
TEST(LexerTokens, EveryColourWordAndStyleWord) {
    struct Word { const char* text; int code; int value; };
    const Word words[] = {
        {"COLORRED", 260, 0x0000FF},     {"COLORBLUE", 261, 0xFF0000},    {"COLORGREEN", 262, 0x00FF00},
        {"COLORCYAN", 263, 0xFFFF00},    {"COLORBLACK", 264, 0x000000},   {"COLORGRAY", 265, 0xC0C0C0},
        {"COLORMAGENTA", 266, 0xFF00FF}, {"COLORBROWN", 267, 0x2A2AA5},   {"COLORLIGRAY", 268, 0xD3D3D3},
        {"COLORDARKGRAY", 269, 0xA9A9A9}, {"COLORLIBLUE", 270, 0xE6D8AD}, {"COLORLIGREEN", 271, 0x90EE90},
        {"COLORLICYAN", 272, 0xFFFFE0},  {"COLORLIRED", 273, 0x8080FF},   {"COLORLIMAGENTA", 274, 0x8000FF},
        {"COLORYELLOW", 275, 0x00FFFF},  {"COLORWHITE", 276, 0xFFFFFF},
        {"VOLSTICK", 279, 1},  {"COLORSTICK", 280, 2}, {"CIRCLEDOT", 281, 3}, {"NODRAW", 282, 100},
        {"STICK", 283, 4},     {"LINESTICK", 284, 5},  {"CROSSDOT", 285, 6},  {"POINTDOT", 286, 7},
        {"DOTLINE", 287, 8},   {"COLOR3D", 288, 9},
    };
    for (const Word& w : words) {
        // The second entry is a marker, not a source: the body replaces it with the word in lower
        // case.
        for (std::string text : {std::string(w.text), std::string("x") }) {
            if (text == "x") {  // the same word in lower case
                text = w.text;
                // Adding 32 turns A, 65, into a, 97. Digits are left alone, so COLOR3D becomes
                // color3d.
                for (char& ch : text) ch = (char)(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
            }
            std::vector<Tok> got = Scan(text, nullptr);
            // A word split in two would show here, before the first element is used.
            ASSERT_EQ(got.size(), 1u) << text;
            EXPECT_EQ(got[0].code, w.code) << text;
            EXPECT_EQ((int)got[0].number, w.value) << text;
        }
    }
}

// The unclosed text is reported once as an error token, and after that yylex gives 0 however often
// it is called. A parser may therefore ask again after the end.
TEST(LexerTokens, EndOfInputRepeats) {
    CMyLexer lexer;
    lexer.SetInputString("A 'x");
    EXPECT_EQ(lexer.yylex(), LEX_IDENT);
    EXPECT_FALSE(lexer.IsAtEnd());
    EXPECT_EQ(lexer.yylex(), LEX_STRING_ERROR);
    EXPECT_EQ(lexer.yylex(), 0);
    EXPECT_TRUE(lexer.IsAtEnd());
    EXPECT_EQ(lexer.yylex(), 0);
    EXPECT_EQ(lexer.yylex(), 0);
}

// White space and comments are consumed inside a single yylex call, so the first result is already
// 0.
TEST(LexerTokens, EmptyAndBlankSourcesEndAtOnce) {
    for (const char* src : {"", "   ", "{x}//y\n\r\t"}) {
        CMyLexer lexer;
        lexer.SetInputString(src);
        EXPECT_EQ(lexer.yylex(), 0) << src;
    }
    CMyLexer lexer;
    // A null source counts as an empty one.
    lexer.SetInputString(nullptr);
    EXPECT_EQ(lexer.yylex(), 0);
}

// The last matched text stays the position of the end of input.
TEST(LexerTokens, EndOfInputKeepsTheLastMatchPosition) {
    // The end of input has no text of its own. Column 2 is the last of the three spaces, and the
    // current line still holds them all, so an error reported at the end points to where the
    // source stopped.
    CMyLexer lexer;
    lexer.SetInputString("   ");
    EXPECT_EQ(lexer.yylex(), 0);
    EXPECT_EQ(lexer.GetTokenLocation().first_line, 1);
    EXPECT_EQ(lexer.GetTokenLocation().first_column, 2);
    EXPECT_EQ(lexer.m_strCurLine, "   ");
}

TEST(LexerTokens, LocationCarriesEndAndText) {
    CMyLexer lexer;
    lexer.SetInputString("AB {x\ny} CD");
    ASSERT_EQ(lexer.yylex(), LEX_IDENT);
    // A copy, which the next yylex cannot change; it is assigned again after the second token.
    LexLocation loc = lexer.GetTokenLocation();
    EXPECT_EQ(loc.last_line, 1);
    EXPECT_EQ(loc.last_column, 2);
    EXPECT_STREQ(loc.text, "AB");
    ASSERT_EQ(lexer.yylex(), LEX_IDENT);
    loc = lexer.GetTokenLocation();
    EXPECT_EQ(loc.first_line, 2);
    EXPECT_EQ(loc.first_column, 4);
    EXPECT_EQ(loc.last_column, 6);
    EXPECT_STREQ(loc.text, "CD");
    // The tail of the comment belongs to the current line, which restarts after the line feed even
    // when that lies inside a comment.
    EXPECT_EQ(lexer.m_strCurLine, "y} CD");
}

// The line is cut at the token reached: the semicolon and C after the plus sign are not in it yet.
// An error message can show this text and end right at the offending token.
TEST(LexerTokens, CurrentLineRunsFromLineStartToLastMatch) {
    CMyLexer lexer;
    lexer.SetInputString("A:=1;\nB:=+;C");
    int code;
    while ((code = lexer.yylex()) != '+') ASSERT_NE(code, 0);
    EXPECT_EQ(lexer.m_strCurLine, "B:=+");
    EXPECT_EQ(lexer.GetTokenLocation().first_line, 2);
    EXPECT_EQ(lexer.GetTokenLocation().first_column, 4);
}

// Tokens that straddle the 8192-byte refill and matches longer than the 16384-byte buffer.
TEST(LexerTokens, LongInputsAcrossRefills) {
    {
        // The name covers offsets 8190 to 8195, so two letters lie before the refill boundary at
        // 8192 and four after it. The semicolon follows at 8196.
        std::string src(8190, ' ');
        src += "ABCDEF;";
        std::vector<Tok> got = Scan(src, nullptr);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].text, "ABCDEF");
        EXPECT_EQ(got[0].column, 8190);
        EXPECT_EQ(got[1].column, 8196);
    }
    {
        std::string name(20000, 'Q');
        std::string src = "{" + std::string(40000, 'c') + "\n}" + name + " 'x" + std::string(17000, 'y') + "'";
        std::vector<Tok> got = Scan(src, nullptr);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].code, LEX_IDENT);
        EXPECT_EQ(got[0].text, name);
        EXPECT_EQ(got[0].line, 2);
        EXPECT_EQ(got[0].column, 2);
        EXPECT_EQ(got[1].code, LEX_STRING);
        EXPECT_EQ(got[1].text.size(), 17001u);
        EXPECT_EQ(got[1].column, 20004);  // the text starts after its quote
    }
    {
        // Many short lines across several refills keep their line numbers.
        std::string src;
        // Each line gives four tokens: name, assignment, number and semicolon. That makes 20000 in
        // all, and the last line starts at index 4999 * 4 = 19996.
        for (int i = 0; i < 5000; ++i) src += std::string("X").append(std::to_string(i)) + ":=1;\n";
        std::vector<Tok> got = Scan(src, nullptr);
        ASSERT_EQ(got.size(), 20000u);
        EXPECT_EQ(got[19996].text, "X4999");
        EXPECT_EQ(got[19996].line, 5000);
        EXPECT_EQ(got[19996].column, 1);
    }
}

// With a helper set, the lexer registers its texts there and the helper owns them; a caller must
// not free them. Without one they would last no longer than the lexer.
TEST(LexerTokens, TokenTextsLiveInTheHelperRegistry) {
    VQHELPER::CVQHelper helper;
    char* text = nullptr;
    {
        // Declared in an inner scope so that the lexer is destroyed before the pointer is read
        // below.
        CMyLexer lexer;
        lexer.m_pHelper = &helper;
        lexer.SetInputString("MA5 'abc'");
        ASSERT_EQ(lexer.yylex(), LEX_IDENT);
        text = lexer.GetTokenValue().pText;
        ASSERT_EQ(lexer.yylex(), LEX_STRING);
    }
    // The lexer is gone; the text belongs to the helper, as a plain zero-filled block of
    // length + 1 bytes, until the helper is cleared.
    EXPECT_STREQ(text, "MA5");
    // The record describes the block behind the pointer: three letters and the terminator make a
    // count of 4, with elements of one byte and no destructor to run.
    const VQHELPER::ALLOC_RECORD* rec = helper.Registry().Find(text);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->count, 4);
    EXPECT_EQ(rec->elemSize, 1);
    EXPECT_EQ(rec->destructor, nullptr);
    // One record for MA5 and one for abc; the quotes and the space take none.
    EXPECT_EQ(helper.Registry().Size(), 2u);
}

}  // namespace
