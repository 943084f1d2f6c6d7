// The data context's tables: constants, variables, output lines, unnamed names, release.
#include <cstring>
#include <string>

#include "tests/support/EvalFixture.h"

namespace {

using SymbolTables = EvalFixture;

// All spellings lead to the same value object. Variables and output lines are separate tables:
// "abc" is a variable at once but an output only after AddOutput. An unknown or null name gives
// null.
TEST_F(SymbolTables, VariableNamesFoldAsciiCase)
{
    parser.AddVar("abc", 1.0);
    ASSERT_TRUE(parser.IsVar("ABC"));
    CValue* value = parser.GetVar("Abc");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value, parser.GetVar("abc"));
    EXPECT_EQ(Series(value), Same(1.0));
    EXPECT_FALSE(parser.IsOutput("abc"));
    EXPECT_TRUE(parser.AddOutput("abc", nullptr, nullptr));
    EXPECT_TRUE(parser.IsOutput("ABC"));
    EXPECT_EQ(parser.GetVar("nosuch"), nullptr);
    EXPECT_EQ(parser.GetVar(nullptr), nullptr);
}

// Declaring a name again is ignored, even with another type: S stays the string "first" after a
// number and a list were offered. Changing the type needs TransVarDataType or an assignment.
TEST_F(SymbolTables, FirstEntryWins)
{
    parser.AddConst("N", 5);
    parser.AddConst("n", 7);
    EXPECT_EQ(Series(parser.GetConst("N")), Same(5.0));
    EXPECT_EQ(parser.m_mapConst.size(), 1u);

    parser.AddVar("S", "first");
    parser.AddVar("s", 3.0);
    const std::vector<std::string> list{"x"};
    parser.AddVar("S", &list);
    CValue* s = parser.GetVar("S");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_nType, VALUE_STRING);
    EXPECT_EQ(*s->m_pString, "first");

    parser.AddVar("L", &list);
    CValue* l = parser.GetVar("l");
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->m_nType, VALUE_STRINGLIST);
    EXPECT_EQ(*l->m_pStringList, list);
    EXPECT_NE(l->m_pStringList, &list);  // a copy of the caller's list
}

TEST_F(SymbolTables, ConstSeriesIsTheCallersArray)
{
    double series[kBars] = {1, 2, 3, 4, 5};
    parser.AddConstSeries("EXTRA", series);
    // Changed after registration on purpose: the constant shows 30 because no copy is taken. The
    // caller's array must therefore stay alive as long as the constant is read.
    series[2] = 30;
    CValue* value = parser.GetConst("extra");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->m_pSeries, series);
    EXPECT_EQ(Series(value), (std::vector<double>{1, 2, 30, 4, 5}));
    EXPECT_TRUE(parser.IsConst("Extra"));
    // The result stays 0 although EXTRA is found as a constant, so it cannot be used as the size
    // of the constant table.
    EXPECT_EQ(parser.GetConstSum(), 0);
}

TEST_F(SymbolTables, RedeclaredOutputMovesToTheEndWithItsNewStyle)
{
    // The second to fourth values come back below as lineStyle, color and thickness; the first is
    // not checked here.
    DECORATE red{3, 0, 0x0000FF, 1};
    DECORATE blue{3, 8, 0xFF0000, 2};
    ASSERT_TRUE(parser.AddOutput("MA1", &red, nullptr));
    ASSERT_TRUE(parser.AddOutput("MA2", nullptr, nullptr));
    // Only the case differs, so this is the same line: the old entry goes and the new one is
    // appended with its new spelling. Positions noted earlier shift, and MA2 moves from 1 to 0.
    ASSERT_TRUE(parser.AddOutput("ma1", &blue, nullptr));
    ASSERT_EQ(parser.m_vecOutput.size(), 2u);
    EXPECT_STREQ(parser.m_vecOutput[0].name, "MA2");
    EXPECT_STREQ(parser.m_vecOutput[1].name, "ma1");
    const FORMULA_LINEINFO last = parser.m_vecOutput[1];
    EXPECT_EQ(last.color, 0xFF0000);
    EXPECT_EQ(last.lineStyle, 8);
    EXPECT_EQ(last.thickness, 2);
    // A line declared without a style gets style 0, color -1 and thickness 1.
    const FORMULA_LINEINFO plain = parser.m_vecOutput[0];
    EXPECT_EQ(plain.lineStyle, 0);
    EXPECT_EQ(plain.color, -1);
    EXPECT_EQ(plain.thickness, 1);
    EXPECT_EQ(parser.GetOutput("MA1"), parser.m_vecOutput.begin() + 1);
    // An unknown name gives end(), so a caller has to compare before using the iterator.
    EXPECT_EQ(parser.GetOutput("MA3"), parser.m_vecOutput.end());
    parser.RemoveOutput("Ma2");
    ASSERT_EQ(parser.m_vecOutput.size(), 1u);
    parser.RemoveOutput("nosuch");
    EXPECT_EQ(parser.m_vecOutput.size(), 1u);
}

// Two GBK characters whose trail bytes differ only in ASCII case are different names, for
// output lines exactly as for variables: whatever IsOutput finds, GetVar finds too.
TEST_F(SymbolTables, OutputNamesFoldLikeVariableNames)
{
    const char* declared = "a\x81\x61";  // 'a' and a double-byte character with trail 'a'
    parser.AddVar(declared, 0.0);
    ASSERT_TRUE(parser.AddOutput(declared, nullptr, nullptr));
    // Folding byte by byte, blind to the lead byte \x81, would turn the trail \x61 into \x41 and
    // wrongly accept the last two spellings.
    struct Case {
        const char* query;
        bool found;
    } cases[] = {
        {"a\x81\x61", true},
        {"A\x81\x61", true},   // the ASCII letter folds
        {"a\x81\x41", false},  // the trail byte does not
        {"A\x81\x41", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parser.IsOutput(c.query), c.found) << c.query;
        EXPECT_EQ(parser.IsVar(c.query), c.found) << c.query;
        EXPECT_EQ(parser.GetVar(c.query) != nullptr, c.found) << c.query;
    }
}

TEST_F(SymbolTables, OutputNameMustFitItsRecord)
{
    // 99 characters is the longest name accepted, leaving room for the terminator in 100 bytes.
    // Longer names are refused, not cut, since two cut names could become equal.
    const std::string fits(99, 'X');
    const std::string tooLong(100, 'Y');
    const std::string hostile(300, 'Z');
    EXPECT_TRUE(parser.AddOutput(fits.c_str(), nullptr, nullptr));
    EXPECT_FALSE(parser.AddOutput(tooLong.c_str(), nullptr, nullptr));
    EXPECT_FALSE(parser.AddOutput(hostile.c_str(), nullptr, nullptr));
    EXPECT_FALSE(parser.AddOutput(nullptr, nullptr, nullptr));
    ASSERT_EQ(parser.m_vecOutput.size(), 1u);
    EXPECT_EQ(std::string(parser.m_vecOutput[0].name), fits);
    EXPECT_FALSE(parser.IsOutput(tooLong.c_str()));
    // A refused re-declaration leaves the existing line alone.
    EXPECT_FALSE(parser.AddOutput((fits + "X").c_str(), nullptr, nullptr));
    EXPECT_TRUE(parser.IsOutput(fits.c_str()));
}

TEST_F(SymbolTables, UnnamedOutputsAreNumberedPerContext)
{
    char name[100];
    const char* expected[] = {"<UNNAMED>1", "<UNNAMED>2", "<UNNAMED>3"};
    for (const char* e : expected) {
        std::memset(name, 0, sizeof name);
        parser.GetUnnameOutputName(name, sizeof name);
        EXPECT_STREQ(name, e);
    }
    // Releasing the tables does not restart the numbering, so the next name is 4.
    parser.FreeResource();
    parser.GetUnnameOutputName(name, sizeof name);
    EXPECT_STREQ(name, "<UNNAMED>4");
    // Five bytes hold four characters and the terminator. The shortened name still uses up number
    // 5, which is why the next full one is 6.
    char small[5];
    parser.GetUnnameOutputName(small, sizeof small);
    EXPECT_STREQ(small, "<UNN");
    parser.GetUnnameOutputName(name, sizeof name);
    EXPECT_STREQ(name, "<UNNAMED>6");
}

TEST_F(SymbolTables, TransVarDataTypeReplacesTheVariable)
{
    parser.AddVar("X", 3.0);
    CValue* before = parser.GetVar("X");
    // The old value is replaced, not converted: 3.0 becomes an empty string, not "3". Pointers
    // fetched before the call no longer lead to the variable.
    parser.TransVarDataType("x", VALUE_STRING);
    CValue* text = parser.GetVar("X");
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text, before);
    ASSERT_EQ(text->m_nType, VALUE_STRING);
    EXPECT_EQ(*text->m_pString, "");

    parser.TransVarDataType("X", VALUE_STRINGLIST);
    CValue* list = parser.GetVar("X");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->m_nType, VALUE_STRINGLIST);
    EXPECT_TRUE(list->m_pStringList->empty());

    parser.TransVarDataType("X", VALUE_NUMBER);
    EXPECT_EQ(Series(parser.GetVar("X")), Same(VQHELPER::CVQHelper::GetNullValue()));

    // A variable cannot hold a drawing, so this type removes the entry and puts nothing in its
    // place.
    parser.TransVarDataType("X", VALUE_DRAW);
    EXPECT_FALSE(parser.IsVar("X"));
    parser.RemoveVar("X");  // not a variable any more: ignored
    parser.RemoveVar(nullptr);
}

TEST_F(SymbolTables, FreeResourceEmptiesTheTablesOnly)
{
    parser.AddConst("N", 1);
    parser.AddVar("A", 1.0);
    parser.AddOutput("A", nullptr, nullptr);
    // A null entry is enough to fill the table, and the release has to cope with it.
    parser.m_vecDrawOutput.push_back(nullptr);
    parser.m_vecCapital.resize(kBars);
    parser.m_mapPfin[7].assign(kBars, PFIN_ITEM{20240102, 1.5});
    parser.SetErrInfo("err");
    CProgram* program = CreateProgram(&helper);
    parser.m_pProgram = program;
    // The bars, the quote and the market are set as the counterpart: they must survive the release
    // that empties everything set above.
    parser.m_vecKLine.resize(kBars);
    parser.m_quote.lastPrice = 12.5f;
    parser.m_nMarket = 1;

    parser.FreeResource();
    EXPECT_TRUE(parser.m_mapConst.empty());
    EXPECT_TRUE(parser.m_mapVar.empty());
    EXPECT_TRUE(parser.m_vecOutput.empty());
    EXPECT_TRUE(parser.m_vecDrawOutput.empty());
    EXPECT_TRUE(parser.m_vecCapital.empty());
    EXPECT_TRUE(parser.m_mapPfin.empty());
    EXPECT_EQ(parser.m_pProgram, nullptr);
    // Starts non-empty so that the check fails if GetErrInfo leaves its argument alone when there
    // is no error.
    std::string err = "x";
    parser.GetErrInfo(err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(parser.m_vecKLine.size(), static_cast<size_t>(kBars));
    const float lastPrice = parser.m_quote.lastPrice;
    EXPECT_EQ(lastPrice, 12.5f);
    EXPECT_EQ(parser.m_nMarket, 1);
}

TEST_F(SymbolTables, NewContextHasItsInitialValues)
{
    CMyParserBase fresh;
    // The first unnamed output of a new context therefore gets number 1.
    EXPECT_EQ(fresh.m_nUnnamedIndex, 1);
    // The pointer refers to the object's own bars, so copying the object has to set it anew.
    EXPECT_EQ(fresh.m_pVecKLine, &fresh.m_vecKLine);
    EXPECT_EQ(fresh.m_pHelper, nullptr);
    EXPECT_EQ(fresh.m_bSkip, 0);
    EXPECT_EQ(fresh.m_pKLine, nullptr);
    const uint32_t market = fresh.m_stockInfo.market;
    EXPECT_EQ(market, 0u);
    // Without a helper nothing can be entered, and nothing breaks.
    fresh.AddConst("N", 1);
    fresh.AddVar("A", 1.0);
    EXPECT_FALSE(fresh.IsConst("N"));
    EXPECT_FALSE(fresh.IsVar("A"));
}

TEST_F(SymbolTables, CopyOwnsItsBarsAndFinanceSeries)
{
    parser.m_vecKLine.resize(3);
    parser.m_mapPfin[1].assign(kBars, PFIN_ITEM{20240102, 2.0});
    parser.AddVar("A", 1.0);
    // A plain copy of the members would leave m_pVecKLine pointing at the source's bars. Variables
    // are treated differently: both contexts hold the same value objects, so a change inside one
    // shows in the other.
    CMyParserBase copy(parser);
    EXPECT_EQ(copy.m_pVecKLine, &copy.m_vecKLine);
    EXPECT_EQ(copy.m_vecKLine.size(), 3u);
    EXPECT_EQ(copy.GetVar("A"), parser.GetVar("A"));
    // The source is emptied first, so the 2.0 read at the last bar can only come from the copy's
    // own finance series.
    parser.FreeResource();
    ASSERT_EQ(copy.m_mapPfin.count(1), 1u);
    const double v = copy.m_mapPfin[1][4].value;
    EXPECT_EQ(v, 2.0);

    CMyParserBase assigned;
    // Assignment has its own path besides the copy constructor and must redirect the bar pointer
    // as well.
    assigned = copy;
    EXPECT_EQ(assigned.m_pVecKLine, &assigned.m_vecKLine);
    EXPECT_EQ(assigned.m_mapPfin.size(), 1u);
}

TEST_F(SymbolTables, ErrorTextRoundTrip)
{
    parser.SetErrInfo("语法错");
    std::string out;
    parser.GetErrInfo(out);
    EXPECT_EQ(out, "语法错");
    // Null clears the error, and the text read back is empty instead of the earlier message.
    parser.SetErrInfo(nullptr);
    parser.GetErrInfo(out);
    EXPECT_EQ(out, "");
}

}  // namespace
