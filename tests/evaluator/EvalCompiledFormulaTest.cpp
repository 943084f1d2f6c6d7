// The evaluator behind the compiler: formula text compiled by CMyParser, then run statement
// by statement, with the symbol-table, output-line and reference rules seen from the source.
#include <cfloat>
#include <string>
#include <vector>

#include "FunctionInfo.h"
#include "tests/support/ParserFixture.h"
#include "evaluator/StoredFormulaLookup.h"
#include "runtime/CaseFold.h"

namespace {

alignas(8) unsigned char g_storedMacd[16];

// Finds MACD in any ASCII case and nothing else, so NOSUCH and XYZ in the sources below stay
// unknown.
FORMULA* FindMacdOnly(const char* name)
{
    return GbkEqualNoCase(name, "MACD") ? reinterpret_cast<FORMULA*>(g_storedMacd) : nullptr;
}

class EvalCompiledFormula : public ParserFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first; only the formula finder is added to it.
        ParserFixture::SetUp();
        previousFinder_ = SetStoredFormulaFinder(&FindMacdOnly);
    }
    // The finder the process had (the store's) is put back for the tests that follow.
    void TearDown() override { SetStoredFormulaFinder(previousFinder_); }
    StoredFormulaFinder previousFinder_ = nullptr;

    std::vector<double> Same(double v) { return std::vector<double>(kBars, v); }
    // The closes of the fixture's bars, which rise by one from 11: 11, 12, 13 and so on.
    std::vector<double> Closes()
    {
        std::vector<double> closes;
        for (int i = 0; i < kBars; ++i)
            closes.push_back(11.0 + i);
        return closes;
    }

    // Gives the call at the root of a statement's first expression. Statements count from 0 in
    // source order, and at() throws if there are too few.
    CFunction* OutputCall(size_t statement)
    {
        CExpress* node = parser.m_pProgram->m_vecStatement.at(statement)->m_vecExpress.at(0);
        return node->m_pFunction;
    }
};

TEST_F(EvalCompiledFormula, LaterAssignmentsDoNotReachEarlierResults)
{
    ASSERT_TRUE(Compile("A:=1; B:=A+1; A:=5; X:B;")) << Error();
    // B was computed as 1 + 1 while A was still 1. It must keep its own values, not share A's, or
    // the later A:=5 would change B and X too.
    EXPECT_EQ(Run("B"), Same(2.0));
    EXPECT_EQ(Run("A"), Same(5.0));
    EXPECT_EQ(Run("x"), Same(2.0));
}

TEST_F(EvalCompiledFormula, OutputReplacesAStringVariable)
{
    ASSERT_TRUE(Compile("A:='x'; A:C;")) << Error();
    EXPECT_EQ(Run("A"), Closes());
    // The name keeps one entry whose type changes from string to number; the lookup ignores case.
    EXPECT_EQ(parser.GetVar("a")->m_nType, VALUE_NUMBER);
}

TEST_F(EvalCompiledFormula, RedeclaredOutputMovesToTheEnd)
{
    ASSERT_TRUE(Compile("MA1:C,COLORRED; MA2:O; ma1:C+1,COLORBLUE;")) << Error();
    // Names that differ only in case are one output line. The first MA1 record goes and the new
    // one is appended, so the order is MA2, ma1, with the later spelling and colour.
    ASSERT_EQ(parser.m_vecOutput.size(), 2u);
    EXPECT_STREQ(parser.m_vecOutput[0].name, "MA2");
    EXPECT_STREQ(parser.m_vecOutput[1].name, "ma1");
    const int color = parser.m_vecOutput[1].color;
    // Colours keep blue in the high byte, so COLORBLUE is 0xFF0000 and not 0x0000FF.
    EXPECT_EQ(color, 0xFF0000);
    std::vector<double> expected = Closes();
    for (double& v : expected)
        v += 1;
    EXPECT_EQ(Run("MA1"), expected);
}

TEST_F(EvalCompiledFormula, OutputNameTooLongForItsRecordIsRefused)
{
    const std::string name(150, 'N');
    // The name is refused, not shortened, and no output record is left behind.
    EXPECT_FALSE(Compile(name + ":C;"));
    const std::string err = Error();
    EXPECT_NE(err.find("太长"), std::string::npos) << err;
    EXPECT_TRUE(parser.m_vecOutput.empty());
}

TEST_F(EvalCompiledFormula, ReferencesBecomeStkindiCalls)
{
    ASSERT_TRUE(Compile("X:SH600000$CLOSE; Y:\"macd.DIF#WEEK\"(12,26,9);")) << Error();
    CFunction* x = OutputCall(0);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->name, "STKINDI");
    // A reference without arguments still passes two texts, the security and the name.
    ASSERT_EQ(x->args.size(), 2u);
    EXPECT_EQ(*x->args[0]->m_pValue->m_pString, "SH600000");
    EXPECT_EQ(*x->args[1]->m_pValue->m_pString, "CLOSE");
    CFunction* y = OutputCall(1);
    ASSERT_NE(y, nullptr);
    ASSERT_EQ(y->args.size(), 5u);
    // The quoted reference reaches STKINDI as written, with its letter case and the #WEEK suffix;
    // 12, 26 and 9 follow as arguments 2 to 4.
    EXPECT_EQ(*y->args[1]->m_pValue->m_pString, "macd.DIF#WEEK");
    // Until STKINDI runs formulas, the lines stay without values; running must not fail.
    EXPECT_EQ(Run("X").size(), static_cast<size_t>(kBars));
}

TEST_F(EvalCompiledFormula, ReferenceRefusals)
{
    struct Case {
        const char* source;
        const char* fragment;
    } cases[] = {
        {"X:\"NOSUCH.A\";", "引用的技术指标或函数'NOSUCH'不存在"},
        {"X:\"SH600000$MA\";", "引用的函数'MA'不支持"},
        {"X:XYZ.ABC(1);", "引用的技术指标或函数'XYZ'不存在"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Compile(c.source)) << c.source;
        EXPECT_NE(Error().find(c.fragment), std::string::npos) << c.source << " -> " << Error();
    }
}

TEST_F(EvalCompiledFormula, SelfReferenceIgnoresCase)
{
    // Set before compiling, because the reference is checked against this name while the source is
    // being compiled.
    parser.m_strFormulaName = "MACD";
    EXPECT_FALSE(Compile("X:\"Macd.DIF\";"));
    EXPECT_NE(Error().find("技术指标'Macd'内不能再次自引用"), std::string::npos) << Error();
}

}  // namespace
