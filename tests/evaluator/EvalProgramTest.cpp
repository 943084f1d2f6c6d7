// Small programs run statement by statement with the real operator handlers and the
// registry, as the run functions do after a compile.
#include <cfloat>
#include <vector>

#include "tests/support/EvalFixture.h"
#include "builtins/Handlers.h"

namespace {

// Runs small formula programs at bar 0 and compares the resulting variables bar by bar. The
// expression trees come from the fixture's helpers or from the parser's own call construction,
// with Values supplying a different number for each bar. RunProgram hands the statements to the
// parser in program order, and a later statement reads what an earlier one stored, so the order in
// which they are added matters. The last test runs nothing and only asks the keyword and function
// lookups.
class EvalProgram : public EvalFixture {
protected:
    // A series literal: the values of one bar each.
    CExpress* Values(std::vector<double> values)
    {
        CExpress* node = CreateExpress(&helper);
        node->m_nKind = EXPRESS_LITERAL;
        node->m_pValue = CreateNumberValue(0, &helper);
        // The loop reads kBars entries without a check, so the caller's vector must be at least
        // that long.
        for (int i = 0; i < kBars; ++i)
            node->m_pValue->m_pSeries[i] = values[static_cast<size_t>(i)];
        return node;
    }

    void RunProgram(CProgram* program)
    {
        // The program is attached to the parser before its statements run, as ExecStatement gets
        // only the bar and the statement.
        parser.m_pProgram = program;
        for (CStatement* s : program->m_vecStatement)
            parser.ExecStatement(0, s);
    }
};

TEST_F(EvalProgram, OperatorsOverWholeSeries)
{
    // DBL_MAX stands for a bar without a value; an operator that meets it must pass it on instead
    // of calculating with it.
    const double N = DBL_MAX;
    CProgram* program = CreateProgram(&helper);
    // A := series; B := A * 2 + 1; X : -B; Y : A > 2 AND NOT(A = 4); Z : A % 0;
    program->AddStatement(Assign("A", Values({1, N, 3, 4, 5})));
    // Bar 0 gives 1 * 2 + 1 = 3 and bar 4 gives 5 * 2 + 1 = 11. The lower-case "a" must find the
    // variable assigned as "A".
    program->AddStatement(Assign("B", Call("OP_ADD", &Builtin_OP_ADD,
                                           {Call("OP_MUL", &Builtin_OP_MUL, {Variable("a"), Number(2)}),
                                            Number(1)})));
    program->AddStatement(Statement(STATEMENT_OUTPUT, "X", Call("OP_NEG", &Builtin_OP_NEG, {Variable("B")})));
    // At bar 2, 3 > 2 and 3 is not 4, so Y is 1. At bar 3, 4 > 2 holds but A = 4 is true, so NOT
    // turns it into 0.
    program->AddStatement(Statement(
        STATEMENT_OUTPUT, "Y",
        Call("OP_AND", &Builtin_OP_AND,
             {Call("OP_G", &Builtin_OP_G, {Variable("A"), Number(2)}),
              Call("OP_NOT", &Builtin_NOT, {Call("OP_EQ", &Builtin_OP_EQ, {Variable("A"), Number(4)})})})));
    // A remainder by zero has no value, so Z is expected to be DBL_MAX at every bar.
    program->AddStatement(Statement(STATEMENT_OUTPUT, "Z", Call("OP_MOD", &Builtin_MOD, {Variable("A"), Number(0)})));
    RunProgram(program);

    EXPECT_EQ(Series(parser.GetVar("B")), (std::vector<double>{3, N, 7, 9, 11}));
    EXPECT_EQ(Series(parser.GetVar("X")), (std::vector<double>{-3, N, -7, -9, -11}));
    EXPECT_EQ(Series(parser.GetVar("Y")), (std::vector<double>{0, N, 1, 0, 1}));
    EXPECT_EQ(Series(parser.GetVar("Z")), Same(N));
}

TEST_F(EvalProgram, BuiltinCallsBuiltByCallConstructionRun)
{
    // M : mod(A, 3); K : NOT(M); S := STRCAT('ab', 'cd');
    const double N = DBL_MAX;
    std::string err;
    std::vector<CExpress*> modArgs{Variable("A"), Number(3)};
    parser.AddVar("A", 0.0);
    CExpress* mod = parser.CreateFunc_NoQuote_Express("mod", &modArgs, err);
    ASSERT_NE(mod, nullptr) << err;
    std::vector<CExpress*> notArgs{Variable("M")};
    parser.AddVar("M", 0.0);
    CExpress* isZero = parser.CreateFunc_NoQuote_Express("NOT", &notArgs, err);
    ASSERT_NE(isZero, nullptr) << err;
    std::vector<CExpress*> strcatArgs{Text("ab"), Text("cd")};
    CExpress* strcat = parser.CreateFunc_NoQuote_Express("STRCAT", &strcatArgs, err);
    ASSERT_NE(strcat, nullptr) << err;

    CProgram* program = CreateProgram(&helper);
    // The remainder takes the sign of the dividend and keeps fractions: -7 by 3 gives -1 and 3.5
    // by 3 gives 0.5.
    program->AddStatement(Assign("A", Values({7, -7, N, 6, 3.5})));
    program->AddStatement(Statement(STATEMENT_OUTPUT, "M", mod));
    program->AddStatement(Statement(STATEMENT_OUTPUT, "K", isZero));
    program->AddStatement(Statement(STATEMENT_ASSIGN, "S", strcat));
    RunProgram(program);

    EXPECT_EQ(Series(parser.GetVar("M")), (std::vector<double>{1, -1, N, 0, 0.5}));
    // NOT gives 1 just at bar 3, where 6 mod 3 is 0; the bar without a value stays without one.
    EXPECT_EQ(Series(parser.GetVar("K")), (std::vector<double>{0, 0, N, 1, 0}));
    CValue* s = parser.GetVar("S");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_nType, VALUE_STRING);  // the string variable replaced the declared number
}

TEST_F(EvalProgram, RegistryQuestions)
{
    // Lookups ignore case but need the whole name: "COLORRED" lacks the underscore and is refused,
    // as is a null name.
    EXPECT_TRUE(parser.IsKeyword("color_red"));
    EXPECT_TRUE(parser.IsKeyword("LineThick9"));
    EXPECT_FALSE(parser.IsKeyword("COLORRED"));
    EXPECT_FALSE(parser.IsKeyword(nullptr));
    FUNCTION_INFO info{};
    EXPECT_TRUE(parser.GetFunctionInfo("close", &info));
    EXPECT_STREQ(info.name, "CLOSE");
    // The info pointer may be null when the caller only wants to know whether the function exists.
    EXPECT_TRUE(parser.GetFunctionInfo("Ma", nullptr));
    EXPECT_FALSE(parser.GetFunctionInfo("CLOSEX", &info));
    EXPECT_FALSE(parser.GetFunctionInfo(nullptr, &info));
}

}  // namespace
