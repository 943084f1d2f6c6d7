// Inspection functions: compile only, no market data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Formula.h"
#include "FormulaCore.h"
#include "FunctionInfo.h"
#include "ParserBase.h"

namespace {

// These texts are compared byte for byte with what TestFormula writes, so this file has to keep
// the same character encoding as the engine's messages. The truncation test also cuts kScreening
// by byte count.
const std::string kScreening = "条件选股公式输出只能有一个!";
const std::string kTrading = "交易系统公式输出只能是ENTERLONG,EXITLONG,ENTERSHORT,EXITSHORT中的一个!";
const std::string kWrite = "请编写公式!";

// A row's message is read only when ok is false.
struct TestCase {
  int type;
  const char* source;
  bool ok;
  const std::string* message;  // null: any message (a compile error) when it fails
};

TEST(EngineInspection, TestFormulaChecksTheOutputsOfEachType) {
  // Type 2 checks each line's name, ignoring case: exitshort passes, while the unnamed C<O is
  // refused even though a valid ENTERLONG precedes it. Type 1 refuses a second output; types 0 and
  // 3 accept two.
  const TestCase cases[] = {
      {2, "ENTERLONG:C>O; exitshort:C<O;", true, nullptr},
      {2, "BUY:C>O;", false, &kTrading},
      {2, "ENTERLONG:C>O; C<O;", false, &kTrading},
      {1, "A:C; B:O;", false, &kScreening},
      {1, "A:C>O;", true, nullptr},
      {0, "A:C; B:O;", true, nullptr},
      {3, "A:C; B:O;", true, nullptr},
      {0, "", false, &kWrite},
      {1, "", false, &kWrite},
      {0, "A:C+;", false, nullptr},
  };
  for (const TestCase& c : cases) {
    SCOPED_TRACE(c.source);
    // The marker text shows whether the buffer was written: success must leave it alone, and
    // failure must replace it with a non-empty message.
    char err[1024] = "untouched";
    EXPECT_EQ(TestFormula(c.type, nullptr, c.source, 0, nullptr, 0, err, sizeof(err)), c.ok);
    if (c.ok) {
      EXPECT_STREQ(err, "untouched");
    } else if (c.message != nullptr) {
      EXPECT_EQ(std::string(err), *c.message);
    } else {
      EXPECT_NE(std::string(err), "untouched");
      EXPECT_GT(std::strlen(err), 0u);
    }
  }
  char err[64] = "";
  // A null source is refused with the same message as an empty one.
  EXPECT_FALSE(TestFormula(0, nullptr, nullptr, 0, nullptr, 0, err, sizeof(err)));
  EXPECT_EQ(std::string(err), kWrite);
}

TEST(EngineInspection, AReferenceToTheFormulaItselfIsRefused) {
  char err[1024] = "";
  EXPECT_FALSE(TestFormula(0, "MYF", "X:\"MYF.DIF\";", 0, nullptr, 0, err, sizeof(err)));
  EXPECT_NE(std::string(err).find("技术指标'MYF'内不能再次自引用"), std::string::npos) << err;
  // Without the name the same source is a reference to another formula, not a self-reference.
  err[0] = '\0';
  // The result is ignored on purpose and only the message is checked. The buffer is emptied first,
  // since text left from the call above would make the search succeed.
  TestFormula(0, nullptr, "X:\"MYF.DIF\";", 0, nullptr, 0, err, sizeof(err));
  EXPECT_EQ(std::string(err).find("自引用"), std::string::npos) << err;
}

TEST(EngineInspection, ParameterNamesAreConstantsDuringTheTest) {
  const char* names[] = {"N", "M"};
  char err[1024] = "";
  EXPECT_TRUE(TestFormula(0, nullptr, "X:MA(C,N)+M;", 0, names, 2, err, sizeof(err))) << err;
  // Same source and array, but a count of 1 makes only N known, so M is an undefined name and the
  // compile fails.
  EXPECT_FALSE(TestFormula(0, nullptr, "X:MA(C,N)+M;", 0, names, 1, err, sizeof(err)));
}

TEST(EngineInspection, MessagesAreCutToTheCallersBuffer) {
  char err[16];
  std::memset(err, 'x', sizeof(err));
  // The size passed is 11 although the array has 16 bytes: at most 10 bytes of text and a
  // terminator fit in indexes 0 to 10, so index 11 must still hold the fill byte.
  EXPECT_FALSE(TestFormula(1, nullptr, "A:C; B:O;", 0, nullptr, 0, err, 11));
  const size_t len = strnlen(err, sizeof(err));
  EXPECT_LE(len, 10u);
  EXPECT_EQ(len % 2, 0u);  // the message is all double-byte characters: no half is left
  EXPECT_EQ(err[11], 'x');
  EXPECT_EQ(std::string(err), kScreening.substr(0, len));
  EXPECT_FALSE(TestFormula(1, nullptr, "A:C; B:O;", 0, nullptr, 0, nullptr, 0));  // no buffer: no write
}

TEST(EngineInspection, IsSymbolAcceptsExactlyOneName) {
  // Blanks around a name are tolerated, blanks inside are not. A dotted reference with a # suffix
  // counts as one name, and so do bytes outside ASCII. Operators, drawing keywords, quoted text
  // and a trailing semicolon are refused.
  const struct {
    const char* text;
    bool symbol;
  } cases[] = {
      {"MA5", true},      {" MA5 ", true},  {"MACD.DIF", true}, {"KDJ.K#WEEK", true},
      {"\xB9\xC9\xC6\xB1", true},           {"", false},        {"5", false},
      {"MA 5", false},    {"AND", false},   {"COLORRED", false}, {"\"MA5\"", false},
      {"MA5;", false},    {"'text'", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSymbol(c.text), c.symbol) << c.text;
  EXPECT_FALSE(IsSymbol(nullptr));
}

// Owns the source text that formula.src points into, so an object must stay where it was built and
// outlive the use of its formula: a copy's pointer would still refer to the first object's text.
// The zeroed record means no parameters unless a test sets them.
struct SourceFormula {
  explicit SourceFormula(const char* source) : src(source) {
    std::memset(&formula, 0, sizeof(formula));
    formula.src = src.data();
  }
  std::string src;
  FORMULA formula;
};

TEST(EngineInspection, OutputInfoListsTheLinesWithTheirDecorations) {
  SourceFormula f("A:C; B:O,COLORRED,LINETHICK2; C;");
  OUTPUT_INFO_LIST* list = FORMULA_CORE_GetOutputInfo(&f.formula);
  ASSERT_NE(list, nullptr);
  // The list is laid out as a vector of pointers: last minus first is the number of lines, and end
  // may lie beyond last.
  OUTPUT_INFO** first = list->first;
  OUTPUT_INFO** last = list->last;
  OUTPUT_INFO** end = list->end;
  ASSERT_EQ(last - first, 3);
  EXPECT_GE(end, last);
  const OUTPUT_INFO a = *list->first[0];
  const OUTPUT_INFO b = *list->first[1];
  const OUTPUT_INFO c = *list->first[2];
  EXPECT_STREQ(a.name, "A");
  // Line A has no decorations, so these are the defaults: style 0, colour -1 for none given,
  // thickness 1.
  EXPECT_EQ(a.lineStyle, 0);
  EXPECT_EQ(a.color, -1);
  EXPECT_EQ(a.thickness, 1);
  EXPECT_STREQ(b.name, "B");
  // Red sits in the lowest byte of the colour value.
  EXPECT_EQ(b.color, 0x0000FF);
  EXPECT_EQ(b.thickness, 2);
  // The generated number is not the line's position: this is the third line, yet the first without
  // a name, and it gets 1.
  EXPECT_STREQ(c.name, "<UNNAMED>1");
  FORMULA_CORE_ReleaseOutputInfo(list);
  FORMULA_CORE_ReleaseOutputInfo(nullptr);
}

TEST(EngineInspection, OutputInfoOfBadInput) {
  EXPECT_EQ(FORMULA_CORE_GetOutputInfo(nullptr), nullptr);
  SourceFormula bad("A:C+;");
  EXPECT_EQ(FORMULA_CORE_GetOutputInfo(&bad.formula), nullptr);
  SourceFormula none("");
  // A null source, like a null formula or a compile error, gives a null list and not an empty one.
  none.formula.src = nullptr;
  EXPECT_EQ(FORMULA_CORE_GetOutputInfo(&none.formula), nullptr);
}

TEST(EngineInspection, OutputInfoUsesTheParametersOfPeriodZero) {
  SourceFormula f("X:MA(C,N);");
  FORMULA_PARA p;
  std::memset(&p, 0, sizeof(p));
  std::strcpy(p.name, "N");
  p.value[0] = 5;
  f.formula.para = &p;
  f.formula.paracount = 1;
  OUTPUT_INFO_LIST* list = FORMULA_CORE_GetOutputInfo(&f.formula);
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->first[0]->name, "X");
  FORMULA_CORE_ReleaseOutputInfo(list);
  // The para pointer still refers to p; the count alone decides that N is not defined.
  f.formula.paracount = 0;  // without the parameter N is unknown
  EXPECT_EQ(FORMULA_CORE_GetOutputInfo(&f.formula), nullptr);
}

TEST(EngineInspection, RefFormulaOutputVarAsksTheOutputList) {
  SourceFormula f("DIF:C-O; DEA:C;");
  CMyParserBase ctx;
  // Output names are matched ignoring case. A null formula or one that does not compile has no
  // outputs, so the answer is false.
  EXPECT_TRUE(ctx.IsRefFormulaOutputVar("dif", &f.formula));
  EXPECT_TRUE(ctx.IsRefFormulaOutputVar("DEA", &f.formula));
  EXPECT_FALSE(ctx.IsRefFormulaOutputVar("MACD", &f.formula));
  EXPECT_FALSE(ctx.IsRefFormulaOutputVar("DIF", nullptr));
  SourceFormula bad("DIF:C-;");
  EXPECT_FALSE(ctx.IsRefFormulaOutputVar("DIF", &bad.formula));
}

TEST(EngineInspection, CalcMinLen) {
  EXPECT_EQ(FORMULA_CORE_GetCalcMinLen(nullptr, 9), 1);
  SourceFormula good("X:MA(C,5);");
  // The result is 0 even though MA(C,5) spans five bars, and it stays 0 for another period or a
  // source that does not compile; only a null formula gives 1.
  EXPECT_EQ(FORMULA_CORE_GetCalcMinLen(&good.formula, 9), 0);
  EXPECT_EQ(FORMULA_CORE_GetCalcMinLen(&good.formula, 55), 0);
  SourceFormula bad("X:MA(C,;");
  EXPECT_EQ(FORMULA_CORE_GetCalcMinLen(&bad.formula, 9), 0);
}

TEST(EngineInspection, FunctionTableIsTheRegistrysTable) {
  const FUNCTION_INFO* table = FORMULA_CORE_GetFunctionInfo();
  ASSERT_NE(table, nullptr);
  // Compares addresses: callers get the registry's own table, not a copy.
  EXPECT_EQ(table, g_FunctionManage.GetFunctionTable());
  // Every built-in the registry finds is one of the 254 records.
  for (const char* name : {"MA", "EMA", "DRAWTEXT", "ZIG"}) {
    FUNCTION_INFO info;
    ASSERT_TRUE(g_FunctionManage.FindFunction(name, &info)) << name;
    bool inTable = false;
    for (int i = 0; i < MAX_FUNCTION_COUNT; ++i) inTable = inTable || std::strcmp(table[i].name, name) == 0;
    EXPECT_TRUE(inTable) << name;
  }
}

}  // namespace
