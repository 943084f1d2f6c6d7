// What a compile builds: statements, output lines with their decorations, operator calls,
// literals, variables and references; precedence and associativity checked by running the
// compiled program through the evaluator.
#include <cfloat>
#include <string>
#include <vector>

#include "FunctionInfo.h"
#include "tests/support/ParserFixture.h"
#include "builtins/Handlers.h"

namespace {

class ParserProgram : public ParserFixture {};

struct ValueCase {
    const char* source;  // declares an output X
    double expected;     // X on every bar
};

TEST_F(ParserProgram, PrecedenceAndAssociativityByRunning) {
    const ValueCase cases[] = {
        {"X:1 OR 0 AND 0;", 1.0},     // A OR (B AND C)
        {"X:0 AND 1 OR 1;", 1.0},     // (A AND B) OR C
        {"X:0=2>3;", 1.0},            // A=(B>C)
        {"X:1<2=1;", 1.0},            // (A<B)=C
        {"X:10-4-3;", 3.0},           // (A-B)-C
        {"X:5- -2;", 7.0},            // A-(-B)
        {"X:10/2*5;", 25.0},          // (A/B)*C
        {"X:2+3*4;", 14.0},
        {"X:2*3%4;", 6.0},            // 2*(3%4)
        {"X:2%3*4;", 8.0},            // (2%3)*4
        {"X:-2+3;", 1.0},             // (-A)+B
        {"X:!0 AND 0;", 0.0},         // (!A) AND B
        {"X:!0>-1;", 1.0},            // (!A)>B
        {"X:(1+2)*3;", 9.0},
        {"X:+4;", 4.0},
        {"X:1+1>1 AND 2<>2 OR 3!=3;", 0.0},
        {"X:1 && 1 || 0;", 1.0},
        {"X:3>=3 AND 2<=1;", 0.0},
        {"X:2==2;", 1.0},
        {"X:3000000000;", 3000000000.0},
        {"X:4294967296+1;", 4294967297.0},
        {"X:0xFFFFFFFF;", -1.0},
        {"X:0x10+.5+5.;", 21.5},
        {"X:RGB(255,0,0);", 255.0},
        {"X:RGB(256,0,0);", 0.0},
        {"X:RGB(300,0,0);", 44.0},
        {"X:RGB(0,1,2);", 256.0 + 2 * 65536.0},
        {"X:COLORRED;", 255.0},
        {"X:COLORFF0000;", 255.0},
        {"X:COLORBLUE+1;", 0xFF0000 + 1.0},
    };
    for (const ValueCase& c : cases) {
        VQHELPER::CVQHelper h;
        CMyLexer lx;
        CMyParser ps;
        LinkCompiler(h, lx, ps, kBars);
        lx.SetInputString(c.source);
        ASSERT_TRUE(ps.Parse()) << c.source;
        for (CStatement* st : ps.m_pProgram->m_vecStatement) ps.ExecStatement(0, st);
        CValue* x = ps.GetVar("X");
        ASSERT_NE(x, nullptr) << c.source;
        ASSERT_NE(x->m_pSeries, nullptr) << c.source;
        for (int i = 0; i < kBars; ++i) EXPECT_EQ(x->m_pSeries[i], c.expected) << c.source << " bar " << i;
    }
}

// A large volume threshold keeps its value instead of wrapping to a negative number.
TEST_F(ParserProgram, LargeIntegerComparesAsItsValue) {
    parser.m_vecKLine[2].volume = 3000000001.0;
    ASSERT_TRUE(Compile("X:VOL>3000000000;")) << Error();
    std::vector<double> x = Run("X");
    EXPECT_EQ(x, (std::vector<double>{0, 0, 1, 0, 0}));
}

TEST_F(ParserProgram, QuotesAndBuiltinsEndToEnd) {
    ASSERT_TRUE(Compile("A:=C-O;\nMID:(H+L)/2;\nX:A*10,COLORRED;")) << Error();
    std::vector<double> x = Run("X");
    std::vector<double> mid = Run("MID");
    for (int i = 0; i < kBars; ++i) {
        EXPECT_EQ(x[i], 10.0) << i;
        EXPECT_EQ(mid[i], (12.0 + i + 9.0 + i) / 2) << i;
    }
}

TEST_F(ParserProgram, StatementsInSourceOrder) {
    ASSERT_TRUE(Compile("A:=1;X:A+C;C;Y:X,NODRAW;")) << Error();
    ASSERT_NE(parser.m_pProgram, nullptr);
    const std::vector<CStatement*>& st = parser.m_pProgram->m_vecStatement;
    ASSERT_EQ(st.size(), 4u);
    EXPECT_EQ(st[0]->m_nKind, (uint32_t)STATEMENT_ASSIGN);
    EXPECT_EQ(st[0]->m_vecName, std::vector<std::string>{"A"});
    EXPECT_EQ(st[1]->m_nKind, (uint32_t)STATEMENT_OUTPUT);
    EXPECT_EQ(st[1]->m_vecName, std::vector<std::string>{"X"});
    EXPECT_EQ(st[2]->m_vecName, std::vector<std::string>{"<UNNAMED>1"});
    EXPECT_EQ(st[3]->m_vecName, std::vector<std::string>{"Y"});
    for (CStatement* s : st) ASSERT_EQ(s->m_vecExpress.size(), 1u);
    ASSERT_EQ(parser.m_vecOutput.size(), 3u);
    EXPECT_STREQ(parser.m_vecOutput[0].name, "X");
    EXPECT_STREQ(parser.m_vecOutput[1].name, "<UNNAMED>1");
    EXPECT_STREQ(parser.m_vecOutput[2].name, "Y");
    EXPECT_TRUE(parser.IsVar("<UNNAMED>1"));
    EXPECT_TRUE(parser.IsVar("a"));
}

TEST_F(ParserProgram, UnnamedOutputsAreNumbered) {
    ASSERT_TRUE(Compile("C;O;")) << Error();
    ASSERT_EQ(parser.m_vecOutput.size(), 2u);
    EXPECT_STREQ(parser.m_vecOutput[0].name, "<UNNAMED>1");
    EXPECT_STREQ(parser.m_vecOutput[1].name, "<UNNAMED>2");
    std::vector<double> second = Run("<UNNAMED>2");
    EXPECT_EQ(second[0], 10.0);
}

struct DecorationCase {
    const char* source;
    int lineStyle;
    int color;
    int thickness;
};

TEST_F(ParserProgram, Decorations) {
    const DecorationCase cases[] = {
        {"X:C;", 0, -1, 1},
        {"X:C,COLORRED,LINETHICK2,DOTLINE;", 8, 0x0000FF, 2},
        {"X:C,COLORRED,COLORBLUE;", 0, 0xFF0000, 1},
        {"X:C,LINETHICK0;", 100, -1, 1},
        {"X:C,RGB(0,0,255);", 0, 0xFF0000, 1},
        {"X:C,COLOR00FF80,STICK,LINETHICK9,COLORSTICK;", 2, 0x80FF00, 9},
        {"X:C,NODRAW,VOLSTICK;", 1, -1, 1},
        {"X:C,COLORLIGRAY,CIRCLEDOT,CROSSDOT,POINTDOT,LINESTICK,COLOR3D;", 9, 0xD3D3D3, 1},
    };
    for (const DecorationCase& c : cases) {
        parser.FreeResource();
        ASSERT_TRUE(Compile(c.source)) << c.source << " " << Error();
        const FORMULA_LINEINFO* line = Output("X");
        ASSERT_NE(line, nullptr) << c.source;
        EXPECT_EQ(line->lineStyle, c.lineStyle) << c.source;
        EXPECT_EQ(line->color, c.color) << c.source;
        EXPECT_EQ(line->thickness, c.thickness) << c.source;
        EXPECT_EQ(line->drawBlock, nullptr) << c.source;
        // The statement's expression carries the same merged style.
        CExpress* e = parser.m_pProgram->m_vecStatement[0]->m_vecExpress[0];
        EXPECT_EQ(e->m_decorate.itemKind, 3) << c.source;
        EXPECT_EQ(e->m_decorate.lineStyle, c.lineStyle) << c.source;
        EXPECT_EQ(e->m_decorate.color, c.color) << c.source;
        EXPECT_EQ(e->m_decorate.thickness, c.thickness) << c.source;
    }
    // An unnamed output takes its decorations too; an assignment drops them.
    parser.FreeResource();
    ASSERT_TRUE(Compile("A:=C,COLORRED;C,COLORGREEN,LINETHICK3;")) << Error();
    ASSERT_EQ(parser.m_vecOutput.size(), 1u);
    EXPECT_EQ(parser.m_vecOutput[0].color, 0x00FF00);
    EXPECT_EQ(parser.m_vecOutput[0].thickness, 3);
}

TEST_F(ParserProgram, DeclaringAnOutputAgainMovesItToTheEnd) {
    ASSERT_TRUE(Compile("X:C,COLORRED;Y:O;X:H,COLORBLUE;")) << Error();
    ASSERT_EQ(parser.m_vecOutput.size(), 2u);
    EXPECT_STREQ(parser.m_vecOutput[0].name, "Y");
    EXPECT_STREQ(parser.m_vecOutput[1].name, "X");
    EXPECT_EQ(parser.m_vecOutput[1].color, 0xFF0000);
}

TEST_F(ParserProgram, DrawingCallGivesItsBlockToTheOutputLine) {
    ASSERT_TRUE(Compile("S:STICKLINE(C>O,O,C,0.8,0),COLORRED;")) << Error();
    const FORMULA_LINEINFO* line = Output("S");
    ASSERT_NE(line, nullptr);
    EXPECT_NE(line->drawBlock, nullptr);
    EXPECT_EQ(line->drawBlock, parser.m_pProgram->m_vecStatement[0]->m_vecExpress[0]->m_pDrawBlock);
}

TEST_F(ParserProgram, OperatorCalls) {
    ASSERT_TRUE(Compile("X:C%2-!O;")) << Error();
    CExpress* top = parser.m_pProgram->m_vecStatement[0]->m_vecExpress[0];
    ASSERT_EQ(top->m_nKind, (uint32_t)EXPRESS_CALL);
    CFunction* sub = top->m_pFunction;
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->name, "OP_SUB");
    EXPECT_EQ(sub->handler, &Builtin_OP_SUB);
    const uint32_t resultType = sub->info.resultType;  // packed field: read by value
    EXPECT_EQ(resultType, 0u);
    ASSERT_EQ(sub->args.size(), 2u);
    EXPECT_EQ(sub->args[0]->m_pFunction->name, "OP_MOD");
    EXPECT_EQ(sub->args[0]->m_pFunction->handler, &Builtin_MOD);
    CFunction* notCall = sub->args[1]->m_pFunction;
    ASSERT_NE(notCall, nullptr);
    EXPECT_EQ(notCall->name, "OP_NOT");
    EXPECT_EQ(notCall->handler, &Builtin_NOT);
    ASSERT_EQ(notCall->args.size(), 1u);
    EXPECT_EQ(notCall->args[0]->m_pFunction->name, "O");

    parser.FreeResource();
    ASSERT_TRUE(Compile("X:-C;")) << Error();
    CFunction* neg = parser.m_pProgram->m_vecStatement[0]->m_vecExpress[0]->m_pFunction;
    ASSERT_NE(neg, nullptr);
    EXPECT_EQ(neg->name, "OP_NEG");
    EXPECT_EQ(neg->handler, &Builtin_OP_NEG);
}

TEST_F(ParserProgram, IdentifierNodes) {
    parser.AddConst("N", 7.0);
    ASSERT_TRUE(Compile("A:=1;X:A;Y:N;Z:close;W:x;")) << Error();
    const std::vector<CStatement*>& st = parser.m_pProgram->m_vecStatement;
    CExpress* var = st[1]->m_vecExpress[0];
    EXPECT_EQ(var->m_nKind, (uint32_t)EXPRESS_VARIABLE);
    EXPECT_EQ(var->m_strName, "A");
    CExpress* cst = st[2]->m_vecExpress[0];
    EXPECT_EQ(cst->m_nKind, (uint32_t)EXPRESS_CONST);
    EXPECT_EQ(cst->m_strName, "N");
    CExpress* call = st[3]->m_vecExpress[0];
    ASSERT_EQ(call->m_nKind, (uint32_t)EXPRESS_CALL);
    EXPECT_EQ(call->m_pFunction->name, "close");
    EXPECT_STREQ(call->m_pFunction->info.name, "CLOSE");
    EXPECT_TRUE(call->m_pFunction->args.empty());
    EXPECT_NE(call->m_pFunction->handler, nullptr);
    // An output line is a variable for the statements after it; names ignore case.
    EXPECT_EQ(st[4]->m_vecExpress[0]->m_nKind, (uint32_t)EXPRESS_VARIABLE);
    std::vector<double> y = Run("Y");
    EXPECT_EQ(y[0], 7.0);
    std::vector<double> w = Run("W");
    EXPECT_EQ(w[4], 1.0);
}

TEST_F(ParserProgram, StringVariables) {
    ASSERT_TRUE(Compile("S:='abc';T:=STRCAT(S,'d');X:C;")) << Error();
    CValue* t = parser.GetVar("T");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_nType, VALUE_STRING);
    CValue* s = parser.GetVar("S");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_nType, VALUE_STRING);
    CExpress* lit = parser.m_pProgram->m_vecStatement[0]->m_vecExpress[0];
    EXPECT_EQ(lit->m_nKind, (uint32_t)EXPRESS_LITERAL);
    ASSERT_NE(lit->m_pValue, nullptr);
    ASSERT_NE(lit->m_pValue->m_pString, nullptr);
    EXPECT_EQ(*lit->m_pValue->m_pString, "abc");
}

TEST_F(ParserProgram, GbkNamesAndComments) {
    ASSERT_TRUE(Compile("{均线}\r\n均线:=MA(C,2);\r\n偏离:C-均线; // 注释\r\n")) << Error();
    std::vector<double> d = Run("偏离");
    EXPECT_EQ(d[1], 0.5);
    EXPECT_TRUE(parser.IsOutput("偏离"));
}

TEST_F(ParserProgram, ReferenceWithoutQuotesBecomesAStkindiCall) {
    ASSERT_TRUE(Compile("X:SH600000$CLOSE;")) << Error();
    CExpress* e = parser.m_pProgram->m_vecStatement[0]->m_vecExpress[0];
    ASSERT_EQ(e->m_nKind, (uint32_t)EXPRESS_CALL);
    ASSERT_NE(e->m_pFunction, nullptr);
    EXPECT_EQ(e->m_pFunction->name, "STKINDI");
    ASSERT_EQ(e->m_pFunction->args.size(), 2u);
}

TEST_F(ParserProgram, QuotedReferenceTakesTrailingArguments) {
    ASSERT_TRUE(Compile("X:\"CLOSE\"(1,C);")) << Error();
    CFunction* f = parser.m_pProgram->m_vecStatement[0]->m_vecExpress[0]->m_pFunction;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->name, "STKINDI");
    ASSERT_EQ(f->args.size(), 4u);
    EXPECT_EQ(f->args[2]->m_nKind, (uint32_t)EXPRESS_LITERAL);
    EXPECT_EQ(f->args[3]->m_nKind, (uint32_t)EXPRESS_CALL);
}

TEST_F(ParserProgram, EmptyArgumentListReachesCallConstruction) {
    EXPECT_FALSE(Compile("X:MA();"));
    EXPECT_EQ(Error(), "[函数'MA'参数个数不匹配]!--行:1;列:2;相关上下文:X:MA();");
    parser.FreeResource();
    ASSERT_TRUE(Compile("X:MA(C,2)+MA(O,2);")) << Error();
    std::vector<double> x = Run("X");
    EXPECT_EQ(x[1], (11.0 + 12.0) / 2 + (10.0 + 11.0) / 2);
}

TEST_F(ParserProgram, FailedCompileKeepsEarlierDeclarations) {
    EXPECT_FALSE(Compile("A:=1;X:C;Y:NOSUCH;"));
    EXPECT_TRUE(parser.IsVar("A"));
    EXPECT_TRUE(parser.IsOutput("X"));
    EXPECT_FALSE(parser.IsOutput("Y"));
}

}  // namespace
