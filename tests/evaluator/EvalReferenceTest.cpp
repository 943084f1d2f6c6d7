// Splitting reference texts and building the STKINDI call of a reference.
#include <random>
#include <string>

#include "tests/support/EvalFixture.h"
#include "evaluator/StoredFormulaLookup.h"
#include "runtime/CaseFold.h"

namespace {

// Checks how a reference text is cut into market, code, formula, output and period, and how such a
// text becomes a call node or an error message. The split tests call ParseRefString directly,
// while the call tests go through Build with a finder that knows a single stored formula, so they
// don't depend on what a store holds. That finder is process-wide state: SetUp swaps it in and
// TearDown puts the earlier one back. A last test sends pseudo-random texts through both paths.
alignas(8) unsigned char g_storedKdj[16];

// The result is only an address to compare against: the bytes behind it are not filled in as a
// FORMULA, so a test must not read fields through it. The name matches in any case, so "kdj" and
// "Kdj" are found too.
FORMULA* FindKdjOnly(const char* name)
{
    return GbkEqualNoCase(name, "KDJ") ? reinterpret_cast<FORMULA*>(g_storedKdj) : nullptr;
}

// One row of the split table. The rows fill the fields by position, so a field added or moved here
// changes the meaning of every row.
struct SplitCase {
    const char* text;
    int market;  // 7: left unchanged
    const char* code;
    const char* formula;
    const char* output;
    // The code listed in the period table below, such as 10 for WEEK, or -1 when no known period
    // word was found.
    int period;
    const char* prefix;  // "(unset)": not assigned
    const char* rest;
    // In these rows it is true just where the text holds "$", "." or "##". A single "#" is not
    // enough: "KDJ#week" gives false although its period is still read as 10.
    bool result;
};

class ReferenceSplit : public EvalFixture, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(ReferenceSplit, Parts)
{
    const SplitCase& c = GetParam();
    // The starting values tell an untouched result from a cleared one. 7 and "(unset)" survive
    // where the split assigns nothing, while "junk" has to be overwritten in each row, if only
    // with an empty text.
    int market = 7;
    std::string code = "junk", formula = "junk", output = "junk", prefix = "(unset)", rest;
    KLINEPERIOD period = PERIOD_YEAR;
    const bool result = parser.ParseRefString(c.text, market, code, formula, output, period, false, prefix, rest);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(market, c.market);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(formula, c.formula);
    EXPECT_EQ(output, c.output);
    EXPECT_EQ(static_cast<int>(period), c.period);
    EXPECT_EQ(prefix, c.prefix);
    EXPECT_EQ(rest, c.rest);
}

// In "SH600000$MACD.DIF##WEEK" the part before "$" is the prefix; SH gives market 1 and the
// remainder is the code 600000. After the "$", the "." parts MACD from DIF and WEEK gives period
// 10. Enclosing quotes are dropped from the rest, but the period suffix stays in it.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReferenceSplit,
    ::testing::Values(
        SplitCase{"\"MACD.DIF\"", 7, "", "MACD", "DIF", -1, "(unset)", "MACD.DIF", true},
        SplitCase{"SH600000$MACD.DIF##WEEK", 1, "600000", "MACD", "DIF", 10, "SH600000", "MACD.DIF##WEEK", true},
        SplitCase{"sz000001$KDJ.K#DAY", 0, "000001", "KDJ", "K", 9, "sz000001", "KDJ.K#DAY", true},
        SplitCase{"sh600000$CLOSE", 1, "600000", "CLOSE", "", -1, "sh600000", "CLOSE", true},
        SplitCase{"MACD#MIN5", 7, "", "MACD", "", -1, "(unset)", "MACD#MIN5", false},
        SplitCase{"MACD##min5", 7, "", "MACD", "", -1, "(unset)", "MACD##min5", true},
        SplitCase{"KDJ#week", 7, "", "KDJ", "", 10, "(unset)", "KDJ#week", false},
        SplitCase{"\"\"KDJ.J\"\"", 7, "", "KDJ", "J", -1, "(unset)", "KDJ.J", true},
        SplitCase{"MA", 7, "", "MA", "", -1, "(unset)", "MA", false},
        SplitCase{"", 7, "", "", "", -1, "(unset)", "", false},
        SplitCase{"指标.线#RT", 7, "", "指标", "线", 16, "(unset)", "指标.线#RT", true},
        // Malformed: no room for the market word, or a "#" before the "$": no formula part.
        SplitCase{"$X", 7, "", "", "", -1, "(unset)", "X", true},
        SplitCase{"S$MACD", 7, "", "", "", -1, "(unset)", "MACD", true},
        SplitCase{"A#B$C", 0, "B", "", "", -1, "A#B", "C", true}));

TEST(ReferencePeriodWords, Table)
{
    // Words match in any case but only as a whole, so "WEE" and "WEEKS" give -1. The number comes
    // first in minute periods: "5MIN" is known, "MIN5" is not.
    struct Case {
        const char* word;
        int code;
    } cases[] = {
        {"TICK", 0},  {"1MIN", 1},   {"3min", 2},   {"5MIN", 3},     {"15MIN", 4},   {"30MIN", 5},
        {"60MIN", 6}, {"120MIN", 7}, {"ANYMIN", 8}, {"Day", 9},      {"WEEK", 10},   {"MONTH", 11},
        {"SEASON", 12}, {"HALFYEAR", 13}, {"year", 14}, {"ANYDAY", 15}, {"RT", 16}, {"", -1},
        {"MIN5", -1}, {"WEEKS", -1}, {"WEE", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMyParserBase::ParseRefPeriodName(c.word), c.code) << c.word;
    EXPECT_EQ(CMyParserBase::ParseRefPeriodName(nullptr), -1);
}

class ReferenceCall : public EvalFixture {
protected:
    // The setter returns the finder it replaces; without keeping it, TearDown would have nothing
    // to restore.
    void SetUp() override { previousFinder_ = SetStoredFormulaFinder(&FindKdjOnly); }
    // The finder the process had (the store's) is put back for the tests that follow.
    void TearDown() override { SetStoredFormulaFinder(previousFinder_); }
    StoredFormulaFinder previousFinder_ = nullptr;

    // Returns the node, or null with the reason in err. Clearing err first keeps the message of an
    // earlier refusal from being taken for one of this call.
    CExpress* Build(const char* text)
    {
        err.clear();
        return parser.CreateRefFmlExpress(text, err);
    }

    std::string err;
};

TEST_F(ReferenceCall, StoredFormulaBecomesAStkindiCall)
{
    CExpress* node = Build("\"kdj.K#WEEK\"");
    ASSERT_NE(node, nullptr) << err;
    EXPECT_EQ(err, "");
    CFunction* call = node->m_pFunction;
    EXPECT_EQ(call->name, "STKINDI");
    // The expected handler and argument count are read from the registry, so this test follows a
    // change made there.
    FUNCTION_INFO stkindi;
    ASSERT_TRUE(g_FunctionManage.FindFunction("STKINDI", &stkindi));
    const BuiltinHandler handler = stkindi.handler;
    const int32_t argCount = stkindi.argCount;
    EXPECT_EQ(call->handler, handler);
    EXPECT_EQ(call->argCount, argCount);
    ASSERT_EQ(call->args.size(), 2u);
    EXPECT_EQ(call->args[0]->m_nKind, 2u);
    EXPECT_EQ(*call->args[0]->m_pValue->m_pString, "");  // no security prefix
    // The second argument keeps the spelling and the period suffix of the reference; just the
    // quotes are gone.
    EXPECT_EQ(*call->args[1]->m_pValue->m_pString, "kdj.K#WEEK");
    FORMULA* formula = nullptr;
    EXPECT_TRUE(parser.IsRefFormula("Kdj", formula));
    EXPECT_EQ(formula, reinterpret_cast<FORMULA*>(g_storedKdj));
}

TEST_F(ReferenceCall, BuiltinWithoutArgumentsOfAnotherSecurity)
{
    // The finder does not know CLOSE, so the name has to be accepted as a built-in function. The
    // text before "$" becomes the first argument whole, market letters included.
    CExpress* node = Build("SH600000$CLOSE");
    ASSERT_NE(node, nullptr) << err;
    EXPECT_EQ(*node->m_pFunction->args[0]->m_pValue->m_pString, "SH600000");
    EXPECT_EQ(*node->m_pFunction->args[1]->m_pValue->m_pString, "CLOSE");
}

TEST_F(ReferenceCall, Refusals)
{
    // Two kinds of refusal differ in wording: MA and HHV exist but cannot be referenced, while
    // NOSUCH is not found at all. For "$X" and "A#B$C" the split leaves no formula name, so the
    // message shows the whole text as it was passed, with its quotes.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"MA", "引用的函数'MA'不支持"},
        {"SZ000001$HHV.X", "引用的函数'HHV'不支持"},
        {"NOSUCH.LINE", "引用的技术指标或函数'NOSUCH'不存在"},
        {"$X", "引用的技术指标或函数'$X'不存在"},
        {"\"A#B$C\"", "引用的技术指标或函数'\"A#B$C\"'不存在"},
        {".DIF", "技术指标''内不能再次自引用.引用的指标和本指标重名."},  // engines have no name
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Build(c.text), nullptr) << c.text;
        EXPECT_EQ(err, c.message) << c.text;
    }
    // The finder knows KDJ, yet a formula of that name may not refer to itself. The comparison
    // ignores case, and the message keeps the spelling of the reference.
    parser.m_strFormulaName = "KDJ";
    EXPECT_EQ(Build("Kdj.K"), nullptr);
    EXPECT_EQ(err, "技术指标'Kdj'内不能再次自引用.引用的指标和本指标重名.");
}

}  // namespace

namespace {

// Texts made of the reference markers, letters and double-byte characters, cut anywhere:
// every split stays inside the text and every reference either compiles or is refused
// with a message.
TEST_F(ReferenceCall, HostileTextsNeverBreakTheSplit)
{
    // The lone \x81 is a lead byte without its trail byte, so it can end a text or swallow the
    // first byte of the next piece.
    const char* pieces[] = {"$", "#", "##", ".", "\"", "SH", "sz", "600000", "KDJ", "MA", "CLOSE",
                            "指", "\x81", "WEEK", ""};
    // The fixed seed and the plain remainders below give the same texts in each run, so a failure
    // can be repeated.
    std::mt19937 random(20240101);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int n = static_cast<int>(random() % 7);
        for (int k = 0; k < n; ++k)
            text += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        // 5 is no market the split may assign, so finding it afterwards means the market was left
        // alone.
        int market = 5;
        std::string code, formula, output, prefix, rest;
        KLINEPERIOD period = PERIOD_DAY;
        parser.ParseRefString(text.c_str(), market, code, formula, output, period, false, prefix, rest);
        // Code, formula and output are cut from separate stretches of the text, so together they
        // cannot be longer than it.
        ASSERT_LE(code.size() + formula.size() + output.size(), text.size()) << text;
        ASSERT_LE(rest.size(), text.size()) << text;
        ASSERT_TRUE(market == 0 || market == 1 || market == 5) << text;
        const int p = static_cast<int>(period);
        ASSERT_TRUE(p >= -1 && p <= 16) << text;
        CExpress* node = Build(text.c_str());
        // Exactly one of the two must come back: a node with an empty err, or null with a message.
        ASSERT_TRUE((node != nullptr) == err.empty()) << text << " / " << err;
    }
}

}  // namespace
