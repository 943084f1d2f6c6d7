// Compile results and the exact texts (GBK bytes) of every action message and of the parse
// driver, with their lines, columns and source context.
#include <string>
#include <vector>

#include "tests/support/ParserFixture.h"
#include "runtime/BoundedFormat.h"

namespace {

struct MessageCase {
    const char* source;
    bool ok;
    const char* message;  // the exact error text; "" for a successful compile
};

const std::vector<MessageCase>& Cases() {
    static const std::vector<MessageCase> cases = {
        // Driver texts.
        {"", false, "输入不能为空"},
        {"   ", false, "语法错.位置--行:1;列:2;相关上下文:   "},
        {"{only a comment}", false, "语法错.位置--行:1;列:1;相关上下文:{only a comment}"},
        {"A:=1+;", false, "语法错.位置--行:1;列:5;相关上下文:A:=1+;"},
        {"X:C", false, "语法错.位置--行:1;列:2;相关上下文:X:C"},
        {"X:C;;", false, "语法错.位置--行:1;列:4;相关上下文:X:C;;"},
        {"A:=1;\nB:=+;", false, "语法错.位置--行:2;列:5;相关上下文:B:=+;"},
        {"A:=1;\r\nB:=+;", false, "语法错.位置--行:2;列:5;相关上下文:B:=+;"},
        {"A:=B.C.D;", false, "语法错.位置--行:1;列:6;相关上下文:A:=B.C."},
        {"A:=1;", false, "公式至少要有一个输出项!"},
        {"A:=1#2;", false, "语法错.位置--行:1;列:4;相关上下文:A:=1#"},
        {"X:'abc", false, "语法错.位置--行:1;列:6;相关上下文:X:'abc"},
        {"X:C+{open", false, "语法错.位置--行:1;列:5;相关上下文:X:C+{open"},
        {"A:=NOSUCH X;", false, "语法错.位置--行:1;列:10;相关上下文:A:=NOSUCH X"},
        // A leading empty argument is a syntax error at the ",".
        {"X:MA(,C);", false, "语法错.位置--行:1;列:5;相关上下文:X:MA(,"},
        {"X:MA(C,);", false, "语法错.位置--行:1;列:7;相关上下文:X:MA(C,)"},
        {"X:\"CLOSE\"(,1);", false, "语法错.位置--行:1;列:10;相关上下文:X:\"CLOSE\"(,"},
        {"X:RGB(255,0,X);", false, "语法错.位置--行:1;列:12;相关上下文:X:RGB(255,0,X"},
        {"X:RGB(-1,0,0);", false, "语法错.位置--行:1;列:6;相关上下文:X:RGB(-"},
        {"X:C;Y", false, "语法错.位置--行:1;列:4;相关上下文:X:C;Y"},
        // Error tokens at the place of a statement.
        {"#", false, "语法错:不正确的输入字符--行:1;列:0;相关上下文:#"},
        {"A:=1;\n  #X:C;", false, "语法错:不正确的输入字符--行:2;列:3;相关上下文:  #X:C;"},
        {"{abc", false, "语法错:注释应该以}结束--行:1;列:1;相关上下文:{abc"},
        {"X:C;\n{abc\ndef", false, "语法错:注释应该以}结束--行:2;列:2;相关上下文:{abc"},
        {"'abc\nX:1;", false, "语法错:字符串不能跨行,应该以\"结束--行:1;列:4;相关上下文:'abc"},
        {"'abc", false, "语法错:字符串不能跨行,应该以\"结束--行:1;列:4;相关上下文:'abc"},
        // An error token at the place of a statement is reported whatever follows it.
        {"$;", false, "语法错:不正确的输入字符--行:1;列:0;相关上下文:$;"},
        {"X:C;\n#)", false, "语法错:不正确的输入字符--行:2;列:1;相关上下文:#)"},
        {"X:C;\n'abc\n:=", false, "语法错:字符串不能跨行,应该以\"结束--行:2;列:5;相关上下文:'abc"},
        {"{abc", false, "语法错:注释应该以}结束--行:1;列:1;相关上下文:{abc"},
        // A statement's action runs once its ";" is read, whatever follows it.
        {"MA:=1;)", false, "语法错:输出线名称'MA'不能和系统函数以及关键字一样。--行:1;列:0;相关上下文:MA:=1;)"},
        {"X:'abc';:", false, "字符串类型数据不能直接赋值输出,使用DRAWTEXT函数输出!--行:1;列:0;相关上下文:X:'abc';:"},
        // A call is built once its ")" is read.
        {"X:MA(C));", false, "[函数'MA'参数个数不匹配]!--行:1;列:2;相关上下文:X:MA(C));"},
        // Names of statements.
        {"MA:=1;", false, "语法错:输出线名称'MA'不能和系统函数以及关键字一样。--行:1;列:0;相关上下文:MA:=1;"},
        {"X:C;close:C;", false,
         "语法错:输出线名称'close'不能和系统函数以及关键字一样。--行:1;列:4;相关上下文:X:C;close:C;"},
        {"COLOR_RED:=1;", false,
         "语法错:输出线名称'COLOR_RED'不能和系统函数以及关键字一样。--行:1;列:0;相关上下文:COLOR_RED:=1;"},
        {"X:1;\nN:=1;", false, "语法错:不能改变输入参数的值'N'--行:2;列:1;相关上下文:N:=1;"},
        {"N:C;", true, ""},
        // String-typed outputs.
        {"X:'abc';", false, "字符串类型数据不能直接赋值输出,使用DRAWTEXT函数输出!--行:1;列:0;相关上下文:X:'abc';"},
        {"'abc';", false, "字符串类型数据不能直接赋值输出,使用DRAWTEXT函数输出!--行:1;列:1;相关上下文:'abc';"},
        {"S:='abc';Y:S;", false,
         "字符串类型数据不能直接赋值输出,使用DRAWTEXT函数输出!--行:1;列:9;相关上下文:S:='abc';Y:S;"},
        {"+'a';", false, "字符串类型数据不能直接赋值输出,使用DRAWTEXT函数输出!--行:1;列:0;相关上下文:+'a';"},
        // Operators on strings.
        {"'a'+1;", false, "运算符'+'只能使用数值类型! [第1个参数不是数值类型]!--行:1;列:1;相关上下文:'a'+1;"},
        {"X:C<='a';", false, "运算符'<='只能使用数值类型! [第2个参数不是数值类型]!--行:1;列:2;相关上下文:X:C<='a';"},
        {"X:C<>'a';", false, "运算符'<>,!='只能使用数值类型! [第2个参数不是数值类型]!--行:1;列:2;相关上下文:X:C<>'a';"},
        {"-'a';", false, "运算符'-'只能使用数值类型! [第1个参数不是数值类型]!--行:1;列:0;相关上下文:-'a';"},
        {"!'a';", false, "运算符'NOT'只能使用数值类型! [第1个参数不是数值类型]!--行:1;列:0;相关上下文:!'a';"},
        // Identifiers.
        {"MA;", false, "标识符'MA'是系统内部函数,必须要有2个参数! --行:1;列:0;相关上下文:MA;"},
        {"CLOSE;", true, ""},
        {"close;", true, ""},
        {"NOSUCH;", false, "标识符'NOSUCH'没有定义或者参数没有完成设置!--行:1;列:0;相关上下文:NOSUCH;"},
        {"X:1;\n Y:NOSUCH+1;", false,
         "标识符'NOSUCH'没有定义或者参数没有完成设置!--行:2;列:4;相关上下文: Y:NOSUCH+1;"},
        {"SH600000$HHV;", false, "标识符函数'HHV'不支持语法格式!--行:1;列:0;相关上下文:SH600000$HHV;"},
        {"SH600000$CLOSE;", true, ""},
        // Calls and references.
        {"MA(C);", false, "[函数'MA'参数个数不匹配]!--行:1;列:0;相关上下文:MA(C);"},
        {"X:C;MA();", false, "[函数'MA'参数个数不匹配]!--行:1;列:4;相关上下文:X:C;MA();"},
        {"X:MA(C,5)+NOSUCH(1);", false,
         "[引用的技术指标或函数'NOSUCH'不存在]!--行:1;列:10;相关上下文:X:MA(C,5)+NOSUCH(1);"},
        {"\"MACD.DIF\";", false, "[引用的技术指标或函数'MACD'不存在]!--行:1;列:0;相关上下文:\"MACD.DIF\";"},
        {"\"CLOSE\";", true, ""},
        {"\"CLOSE\"(1,2);", true, ""},
        // The inner message comes first: the statement is reduced only after its ";".
        {"MA:=NOSUCH;", false, "标识符'NOSUCH'没有定义或者参数没有完成设置!--行:1;列:4;相关上下文:MA:=NOSUCH;"},
        // Successful compiles.
        {"X:C;", true, ""},
        {"MA5:MA(C,5);DIF:EMA(C,12)-EMA(C,26);", true, ""},
        {"A:=1;B:A*2;", true, ""},
        {"X:VOL>3000000000;", true, ""},
    };
    return cases;
}

class ParserMessages : public ParserFixture {};

TEST_F(ParserMessages, TableOfSources) {
    for (const MessageCase& c : Cases()) {
        VQHELPER::CVQHelper h;
        CMyLexer lx;
        CMyParser ps;
        LinkCompiler(h, lx, ps, kBars);
        ps.AddConst("N", 5.0);
        lx.SetInputString(c.source);
        EXPECT_EQ(ps.Parse(), c.ok) << c.source;
        std::string err;
        ps.GetErrInfo(err);
        EXPECT_EQ(err, c.message) << c.source;
    }
}

// About 10000 nested parentheses exceed the stack limit: the start state, X, ":" and 9997
// "(" fill the 10000 entries, so the 9998th "(" (column 9999) is the push that would need
// more, and the parse stops there.
TEST_F(ParserMessages, StackLimitStopsTheParse) {
    std::string src = "X:" + std::string(10000, '(') + "1" + std::string(10000, ')') + ";";
    EXPECT_FALSE(Compile(src));
    std::string err = Error();
    const std::string head = "语法错:表达式嵌套太深,超出了编译器的上限--行:1;列:9999;相关上下文:";
    ASSERT_EQ(err.compare(0, head.size(), head), 0) << err.substr(0, 60);
    EXPECT_EQ(err.size(), 2047u);
    EXPECT_EQ(err.substr(head.size()), ("X:" + std::string(10000, '(')).substr(0, 2047 - head.size()));
    EXPECT_EQ(parser.yynerrs, 0);
    EXPECT_FALSE(lexer.IsAtEnd());
}

// The stacks hold up to 10000 entries: X:(((...1...))); with k parentheses needs k + 5
// (start state, X, ":", the parentheses, the operand and the first ")").
TEST_F(ParserMessages, NestingThatFillsTheStacksExactlyCompiles) {
    const auto nested = [](int k) { return "X:" + std::string(k, '(') + "1" + std::string(k, ')') + ";"; };
    EXPECT_TRUE(Compile(nested(9995))) << Error().substr(0, 60);
    parser.FreeResource();
    EXPECT_FALSE(Compile(nested(9996)));
    // The first ")" is the push that would need entry 10001.
    const std::string head =
        "语法错:表达式嵌套太深,超出了编译器的上限--行:1;列:" + std::to_string(2 + 9996 + 1) + ";相关上下文:";
    EXPECT_EQ(Error().compare(0, head.size(), head), 0) << Error().substr(0, 60);
}

TEST_F(ParserMessages, DeepNestingBelowTheLimitCompiles) {
    std::string src = "X:" + std::string(4000, '(') + "1" + std::string(4000, ')') + ";";
    EXPECT_TRUE(Compile(src)) << Error().substr(0, 80);
    std::vector<double> x = Run("X");
    ASSERT_EQ(x.size(), (size_t)kBars);
    EXPECT_EQ(x[0], 1.0);
}

// Messages with a long context line stay within their 2048-byte buffer, cut at a
// character boundary.
TEST_F(ParserMessages, LongContextIsCutAtACharacterBoundary) {
    std::string wide;
    for (int i = 0; i < 1500; ++i) wide += "均";
    for (const std::string& pad : {std::string(3000, ' '), wide, " " + wide}) {
        std::string src = "X:NOSUCH+1;" + pad;
        lexer.SetInputString(src.c_str());
        EXPECT_FALSE(parser.Parse());
        std::string err = Error();
        const std::string head = "标识符'NOSUCH'没有定义或者参数没有完成设置!--行:1;列:2;相关上下文:X:NOSUCH+1;";
        ASSERT_EQ(err.compare(0, head.size(), head), 0);
        EXPECT_LE(err.size(), 2047u);
        EXPECT_GE(err.size(), 2046u);
        EXPECT_EQ(GbkCutLength(err, err.size()), err.size()) << "ends inside a character";
        EXPECT_EQ(err.find('\0'), std::string::npos);
    }
    // The syntax-error text is cut the same way.
    std::string src = "X:1+{" + wide + "}+;";
    EXPECT_FALSE(Compile(src));
    std::string err = Error();
    const std::string syntaxHead = "语法错.位置--行:1;列:3007;相关上下文:X:1+{均均";
    EXPECT_EQ(err.compare(0, syntaxHead.size(), syntaxHead), 0) << err.substr(0, 40);
    EXPECT_LE(err.size(), 2047u);
    EXPECT_EQ(GbkCutLength(err, err.size()), err.size());
}

// An output line's name has room for 99 bytes: a longer one is refused with a message
// instead of leaving the line out.
TEST_F(ParserMessages, OutputNameLongerThanItsRecord) {
    const std::string fits(99, 'N');
    EXPECT_TRUE(Compile(fits + ":C;")) << Error();
    ASSERT_EQ(parser.m_vecOutput.size(), 1u);
    EXPECT_EQ(std::string(parser.m_vecOutput[0].name), fits);
    parser.FreeResource();
    const std::string tooLong(100, 'N');
    EXPECT_FALSE(Compile("X:C;\n" + tooLong + ":C;"));
    EXPECT_EQ(Error(), "语法错:输出线名称'" + tooLong + "'太长,不能超过99个字节--行:2;列:1;相关上下文:" +
                           tooLong + ":C;");
    EXPECT_FALSE(parser.IsOutput(tooLong.c_str()));
}

TEST_F(ParserMessages, LexerWithoutSourceOrParserWithoutLexer) {
    CMyParser lonely;
    EXPECT_FALSE(lonely.Parse());
    std::string err;
    lonely.GetErrInfo(err);
    EXPECT_EQ(err, "输入不能为空");
    // A source that is only a NUL is empty, too, and the parser never runs.
    EXPECT_FALSE(Compile(std::string("\0X:C;", 5)));
    EXPECT_EQ(Error(), "输入不能为空");
    EXPECT_EQ(parser.m_pProgram, nullptr);
    // A parser without the engine's helper refuses to compile instead of failing midway.
    CMyParser noHelper;
    CMyLexer lx;
    lx.SetParser(&noHelper);
    noHelper.SetLexer(&lx);
    lx.SetInputString("X:C;");
    EXPECT_FALSE(noHelper.Parse());
    noHelper.GetErrInfo(err);
    EXPECT_EQ(err, "语法错:编译公式时发生内部错误");
}

// A fatal scanner condition reaches the caller as a failed compile with its text.
class FailingInputLexer : public CMyLexer {
public:
    void yy_input(char*, int& result, int) override { result = -1; }
    void yy_fatal_error(const char*) override {}
};

TEST_F(ParserMessages, FatalScannerErrorBecomesACompileError) {
    FailingInputLexer failing;
    failing.m_pHelper = &helper;
    failing.SetParser(&parser);
    parser.SetLexer(&failing);
    failing.SetInputString("X:C;");
    EXPECT_FALSE(parser.Parse());
    EXPECT_EQ(Error(), "YY_INPUT() in flex scanner failed--行:0;列:0;相关上下文:");
    parser.SetLexer(&lexer);
}

TEST_F(ParserMessages, ErrorTextIsClearedByTheNextCompile) {
    EXPECT_FALSE(Compile("NOSUCH;"));
    EXPECT_FALSE(Error().empty());
    EXPECT_TRUE(Compile("X:C;"));
    EXPECT_EQ(Error(), "");
}

// A second compile on a context that was not freed still sees the earlier output lines.
TEST_F(ParserMessages, SecondCompileSeesEarlierOutputs) {
    EXPECT_TRUE(Compile("X:C;"));
    EXPECT_TRUE(Compile("A:=1;"));
    parser.FreeResource();
    EXPECT_FALSE(Compile("A:=1;"));
    EXPECT_EQ(Error(), "公式至少要有一个输出项!");
}

TEST_F(ParserMessages, DriverCountersAndResults) {
    lexer.SetInputString("X:C;");
    EXPECT_EQ(parser.yyparse(), 0);
    EXPECT_EQ(parser.yynerrs, 0);
    EXPECT_EQ(parser.yychar, 0);
    lexer.SetInputString("X:+;");
    EXPECT_EQ(parser.yyparse(), 1);
    EXPECT_EQ(parser.yynerrs, 1);
    EXPECT_EQ(parser.yychar, ';');
    lexer.SetInputString("NOSUCH;");
    EXPECT_EQ(parser.yyparse(), 1);
    EXPECT_EQ(parser.yynerrs, 0);
    lexer.SetInputString(("X:" + std::string(12000, '(')).c_str());
    EXPECT_EQ(parser.yyparse(), 2);
    EXPECT_EQ(parser.yynerrs, 0);
}

// The driver hands yyerror its two texts.
class RecordingParser : public CMyParser {
public:
    std::vector<std::string> seen;
    void yyerror(char* message) override { seen.emplace_back(message); }
};

TEST(ParserDriver, YyerrorReceivesTheDriverTexts) {
    VQHELPER::CVQHelper h;
    CMyLexer lx;
    RecordingParser ps;
    LinkCompiler(h, lx, ps, 3);
    lx.SetInputString("X:+;");
    EXPECT_FALSE(ps.Parse());
    lx.SetInputString(std::string(11000, '(').c_str());
    EXPECT_FALSE(ps.Parse());
    lx.SetInputString("NOSUCH;");
    EXPECT_FALSE(ps.Parse());
    EXPECT_EQ(ps.seen, (std::vector<std::string>{"parse error", "parser stack overflow"}));
}

}  // namespace
