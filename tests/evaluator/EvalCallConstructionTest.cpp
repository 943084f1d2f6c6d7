// Building calls of built-ins and references at compile time: counts, checks, drawing
// blocks and the messages, bounded whatever the length of a name.
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/EvalFixture.h"
#include "evaluator/StoredFormulaLookup.h"
#include "runtime/BoundedFormat.h"
#include "runtime/CaseFold.h"

namespace {

// Stands in for a stored formula. This test code uses only its address, never its contents; the
// alignment keeps the cast to FORMULA* valid.
alignas(8) unsigned char g_storedMacd[16];

// A store that knows one formula, MACD in any ASCII case, and answers null for every other name.
FORMULA* FindMacdOnly(const char* name)
{
    return GbkEqualNoCase(name, "MACD") ? reinterpret_cast<FORMULA*>(g_storedMacd) : nullptr;
}

// Walks from the start because a GBK trail byte can have the same value as a lead byte, so the
// last byte alone tells nothing. A lead byte cut from its partner makes i step past the end: "a"
// plus half a character has size 2, but i goes 1, 3.
bool EndsOnCharacterBoundary(const std::string& s)
{
    size_t i = 0;
    while (i < s.size())
        i += IsGbkLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
    return i == s.size();
}

// Puts the one-formula store in place for each test, so that references resolve without a real
// formula store.
class CallConstruction : public EvalFixture {
protected:
    void SetUp() override { previousFinder_ = SetStoredFormulaFinder(&FindMacdOnly); }
    // The finder the process had (the store's) is put back for the tests that follow.
    void TearDown() override { SetStoredFormulaFinder(previousFinder_); }
    StoredFormulaFinder previousFinder_ = nullptr;

    // Clears err first, so the message seen afterwards belongs to this call alone. A null result
    // means the call was refused.
    CExpress* Build(const char* name, std::vector<CExpress*> args)
    {
        err.clear();
        return parser.CreateFunc_NoQuote_Express(name, &args, err);
    }

    // The arguments are the constants 0 to n - 1; for the tests using it only their number and
    // type matter.
    std::vector<CExpress*> Numbers(int n)
    {
        std::vector<CExpress*> args;
        for (int i = 0; i < n; ++i)
            args.push_back(Number(i));
        return args;
    }

    std::vector<CExpress*> Texts(int n)
    {
        std::vector<CExpress*> args;
        for (int i = 0; i < n; ++i)
            args.push_back(Text("s"));
        return args;
    }

    std::string err;
};

TEST_F(CallConstruction, BuiltinCallCopiesTheRecord)
{
    CExpress* node = Build("ma", {Number(1), Number(5)});
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(err, "");
    EXPECT_EQ(node->m_nKind, 0u);
    CFunction* call = node->m_pFunction;
    ASSERT_NE(call, nullptr);
    // The call keeps the name as it was typed, while the copied record carries the table's own
    // spelling.
    EXPECT_EQ(call->name, "ma");
    EXPECT_STREQ(call->info.name, "MA");
    EXPECT_EQ(call->argCount, 2);
    FUNCTION_INFO ma;
    // Asserted rather than expected: without a found record there would be no handler to compare
    // with.
    ASSERT_TRUE(g_FunctionManage.FindFunction("MA", &ma));
    const BuiltinHandler maHandler = ma.handler;
    EXPECT_EQ(call->handler, maHandler);
    EXPECT_EQ(call->args.size(), 2u);
    EXPECT_EQ(call->drawBlock, nullptr);
    EXPECT_EQ(node->m_pDrawBlock, nullptr);
}

TEST_F(CallConstruction, FixedCountMustMatch)
{
    EXPECT_EQ(Build("MA", {Number(1)}), nullptr);
    EXPECT_EQ(err, "函数'MA'参数个数不匹配");
    EXPECT_EQ(Build("MA", Numbers(3)), nullptr);
    EXPECT_EQ(err, "函数'MA'参数个数不匹配");
    err.clear();
    // A null argument list is accepted as no arguments. This goes around Build, which is why err
    // is cleared by hand above.
    CExpress* close = parser.CreateFunc_NoQuote_Express("CLOSE", nullptr, err);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(err, "");
    EXPECT_TRUE(close->m_pFunction->args.empty());
}

TEST_F(CallConstruction, VariadicLimitsAreInclusive)
{
    // STRCAT takes 2 to 20 arguments. One outside either end sets a message, and both ends
    // themselves pass.
    struct Case {
        int n;
        const char* message;
    } cases[] = {
        {1, "函数'STRCAT'参数个数不匹配, 参数太少."},
        {2, ""},
        {20, ""},
        {21, "函数'STRCAT'参数太多了,超出系统的最大值."},
    };
    for (const Case& c : cases) {
        CExpress* node = Build("STRCAT", Texts(c.n));
        // The count messages of a variadic built-in come with the node.
        EXPECT_NE(node, nullptr) << c.n;
        EXPECT_EQ(err, c.message) << c.n;
    }
}

TEST_F(CallConstruction, DefaultCheckWrapsTheCheckersMessage)
{
    EXPECT_EQ(Build("MA", {Text("x"), Number(5)}), nullptr);
    EXPECT_EQ(err, "函数'MA'数据类型错误! [第1个参数不是数值类型]");
    // S is a string variable, so the check needs the symbol table to see its type, and the message
    // then names the variable as well as the position.
    parser.AddVar("S", "x");
    EXPECT_EQ(Build("REF", {Variable("S"), Number(1)}), nullptr);
    EXPECT_EQ(err, "函数'REF'数据类型错误! [第1个参数, 变量S不是数值类型]");
    // The record's own checker: STRLEFT wants a text first.
    EXPECT_EQ(Build("STRLEFT", {Number(2), Number(2)}), nullptr);
    EXPECT_EQ(err, "函数'STRLEFT'数据类型错误! [第1个参数不是字符串类型]");
    EXPECT_NE(Build("STRLEFT", {Text("abc"), Number(2)}), nullptr);
    EXPECT_EQ(err, "");
}

TEST_F(CallConstruction, UncheckedBuiltinAcceptsAnything)
{
    // VARCAT waives the default check.
    EXPECT_NE(Build("VARCAT", {Number(1), Text("a")}), nullptr);
    EXPECT_EQ(err, "");
}

TEST_F(CallConstruction, DrawingBlockIsMadeEvenWhenTheCheckFails)
{
    CExpress* ok = Build("STICKLINE", Numbers(5));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(ok->m_pFunction->drawBlock, nullptr);
    // Node and call point to the same block; it is not a second copy.
    EXPECT_EQ(ok->m_pDrawBlock, ok->m_pFunction->drawBlock);
    const uint32_t type = ok->m_pFunction->drawBlock->drawType;
    EXPECT_EQ(type, DRAWTYPE_STICKLINE);
    const double* firstSeries = ok->m_pFunction->drawBlock->series[0];
    EXPECT_NE(firstSeries, nullptr);

    // The call is refused for its text argument, yet its block has already joined the parser's
    // list. A null result therefore does not mean that the list is unchanged.
    EXPECT_EQ(Build("DRAWICON", {Text("x"), Number(1), Number(2)}), nullptr);
    EXPECT_EQ(err.rfind("函数'DRAWICON'数据类型错误! [", 0), 0u) << err;
    ASSERT_EQ(parser.m_vecDrawOutput.size(), 2u);
    EXPECT_EQ(parser.m_vecDrawOutput[0], ok->m_pFunction->drawBlock);
    const uint32_t failedType = parser.m_vecDrawOutput[1]->drawType;
    EXPECT_EQ(failedType, DRAWTYPE_DRAWICON);
}

TEST_F(CallConstruction, ReferencesWithoutQuotes)
{
    // SH600000$MACD.DIF(12, 26, 9) with a stored MACD.
    CExpress* node = Build("SH600000$MACD.DIF", {Number(12), Number(26), Number(9)});
    ASSERT_NE(node, nullptr) << err;
    EXPECT_EQ(err, "");
    CFunction* call = node->m_pFunction;
    EXPECT_EQ(call->name, "STKINDI");
    // The security and the formula with its line come first as two texts, then the caller's own
    // arguments in order: 2 + 3 = 5.
    ASSERT_EQ(call->args.size(), 5u);
    EXPECT_EQ(*call->args[0]->m_pValue->m_pString, "SH600000");
    EXPECT_EQ(*call->args[1]->m_pValue->m_pString, "MACD.DIF");
    EXPECT_EQ(call->args[2]->m_pValue->m_pSeries[0], 12.0);
    EXPECT_EQ(call->args[4]->m_pValue->m_pSeries[0], 9.0);

    // A built-in without arguments of another security, with a trailing argument.
    node = Build("SH600000$CLOSE", {Number(1)});
    ASSERT_NE(node, nullptr) << err;
    EXPECT_EQ(node->m_pFunction->args.size(), 3u);

    // MA exists but takes arguments, so it gets a message of its own. XYZ is quoted without its
    // line name, the last three names whole. S$MACD fails although MACD is stored, so a known
    // formula after the $ is not enough.
    struct Case {
        const char* name;
        const char* message;
    } refused[] = {
        {"SH600000$MA", "引用的函数'MA'不支持"},
        {"XYZ.ABC", "引用的技术指标或函数'XYZ'不存在"},
        {"\"$X\"", "引用的技术指标或函数'\"$X\"'不存在"},
        {"A#B$C", "引用的技术指标或函数'A#B$C'不存在"},
        {"S$MACD", "引用的技术指标或函数'S$MACD'不存在"},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(Build(c.name, {Number(1)}), nullptr) << c.name;
        EXPECT_EQ(err, c.message) << c.name;
    }
}

TEST_F(CallConstruction, SelfReferenceIgnoresAsciiCase)
{
    parser.m_strFormulaName = "MACD";
    // Neither another letter case nor a security in front makes the reference count as a different
    // formula.
    for (const char* name : {"MACD.DIF", "macd.DIF", "SZ000001$Macd.DEA"}) {
        EXPECT_EQ(Build(name, {Number(1)}), nullptr) << name;
        EXPECT_NE(err.find("内不能再次自引用"), std::string::npos) << name;
    }
    // err still holds the message for the last name of the loop, with the formula spelled as it
    // was typed there.
    EXPECT_EQ(err, "技术指标'Macd'内不能再次自引用.引用的指标和本指标重名.");
}

TEST_F(CallConstruction, StoreUnavailableMeansNoStoredFormulas)
{
    SetStoredFormulaFinder(nullptr);
    EXPECT_EQ(Build("MACD.DIF", {Number(1)}), nullptr);
    EXPECT_EQ(err, "引用的技术指标或函数'MACD'不存在");
    // Starts out non-null, so the check below shows that a failed lookup overwrites the pointer
    // with null.
    FORMULA* found = reinterpret_cast<FORMULA*>(g_storedMacd);
    EXPECT_FALSE(parser.IsRefFormula("MACD", found));
    EXPECT_EQ(found, nullptr);
}

TEST_F(CallConstruction, LongNamesGiveBoundedMessages)
{
    const std::string name300(300, 'Q');
    EXPECT_EQ(Build(name300.c_str(), {Number(1)}), nullptr);
    // A name of 300 bytes still fits and is quoted in full.
    EXPECT_EQ(err, "引用的技术指标或函数'" + name300 + "'不存在");

    // A checker message about a 300-byte variable is cut, then wrapped whole.
    const std::string variable300(300, 'V');
    parser.AddVar(variable300.c_str(), "text");
    EXPECT_EQ(Build("MA", {Variable(variable300.c_str()), Number(5)}), nullptr);
    const std::string head = "函数'MA'数据类型错误! [第1个参数, 变量V";
    ASSERT_EQ(err.rfind(head, 0), 0u) << err;
    ASSERT_EQ(err.back(), ']');
    // Taking off the wrapper's text leaves the checker's message, at most 99 bytes. The closing
    // bracket checked above shows that the cut falls inside that message and not in the wrapper.
    EXPECT_LE(err.size() - std::strlen("函数'MA'数据类型错误! []"), 99u);

    // A name far beyond the message buffer is cut at a character boundary.
    std::string huge = "a";  // puts the cut point inside a double-byte character
    while (huge.size() < 5000)
        huge += "指标";
    EXPECT_EQ(Build(huge.c_str(), {Number(1)}), nullptr);
    ASSERT_FALSE(err.empty());
    EXPECT_LT(err.size(), 2048u);
    EXPECT_TRUE(EndsOnCharacterBoundary(err)) << err.size();
    // The cut takes from the end, so the start of the message survives.
    EXPECT_EQ(err.rfind("引用的技术指标或函数'", 0), 0u);
}

}  // namespace
