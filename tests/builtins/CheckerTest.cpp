// Accept/reject tables of the argument checkers, with their exact GBK messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FunctionInfo.h"
#include "ParserBase.h"
#include "VQHelper.h"
#include "Values.h"
#include "builtins/ArgCheckers.h"

namespace {

// How one argument expression is made.
enum ArgKind {
  NUM,        // number literal
  TEXT,       // string literal
  LIST,       // string-list literal
  CALL,       // call of the built-in `name` (record from the registry, name as written)
  VAR_NUM,    // declared number variable `name`
  VAR_TEXT,   // declared string variable `name`
  VAR_LIST,   // declared string-list variable
  VAR_NONE,   // undeclared variable
  CONST_NUM,  // constant `name` with a number value in the table
  CONST_TEXT, // constant `name` whose table value is a string
  CONST_NONE, // constant that is not in the table
  CONST_OWN_TEXT,  // constant node carrying its own string value
  LIT_EMPTY,  // literal node without a value
  OTHER,      // a node of another kind (argument list)
};

// Rows fill this by position, kind first. The name is a borrowed pointer, so the string behind it
// has to live until Make returns.
struct Arg {
  ArgKind kind;
  const char* name = "";
};

class CheckerTest : public ::testing::Test {
 protected:
  CheckerTest() {
    // The bar count is set in the constructor, before a test body creates its first value through
    // helper.
    helper.SetBarCount(3);
    parser.m_pHelper = &helper;
  }

  // Builds one node through helper. For declared variables and table constants it also registers
  // the name in the fixture's parser, so a checker has to be given that same parser to find them.
  CExpress* Make(const Arg& a) {
    CExpress* e = CreateExpress(&helper);
    switch (a.kind) {
      case NUM:
        e->m_nKind = EXPRESS_LITERAL;
        e->m_pValue = CreateNumberValue(1.0, &helper);
        break;
      case TEXT:
        e->m_nKind = EXPRESS_LITERAL;
        e->m_pValue = CreateStringValue("x", &helper);
        break;
      case LIST:
        e->m_nKind = EXPRESS_LITERAL;
        e->m_pValue = CreateStringListValue(&helper);
        break;
      // The braces are required: without them the later case labels would jump past the
      // initialisation of f, which C++ rejects.
      case CALL: {
        e->m_nKind = EXPRESS_CALL;
        CFunction* f = CreateFunction(&helper);
        f->name = a.name;
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. After a failed lookup the node is still returned and the test goes on.
        // The lookup has to accept "code" in lower case too, while f->name keeps the spelling that
        // the message must show.
        EXPECT_TRUE(g_FunctionManage.FindFunction(a.name, &f->info)) << a.name;
        e->m_pFunction = f;
        break;
      }
      // The three nodes look alike and carry no type of their own. The second argument of AddVar
      // gives the variable its type: 0.0 a number, "t" a string, a vector pointer a string list.
      case VAR_NUM:
      case VAR_TEXT:
      case VAR_LIST: {
        e->m_nKind = EXPRESS_VARIABLE;
        e->m_strName = a.name;
        if (a.kind == VAR_NUM) parser.AddVar(a.name, 0.0);
        if (a.kind == VAR_TEXT) parser.AddVar(a.name, "t");
        if (a.kind == VAR_LIST) {
          std::vector<std::string> list = {"a"};
          parser.AddVar(a.name, &list);
        }
        break;
      }
      // The same node as a declared variable, but with no entry in the parser. The numeric checker
      // rejects it without a message, while the string checker reports its usual "not a string"
      // text.
      case VAR_NONE:
        e->m_nKind = EXPRESS_VARIABLE;
        e->m_strName = a.name;
        break;
      case CONST_NUM:
        e->m_nKind = EXPRESS_CONST;
        e->m_strName = a.name;
        parser.AddConst(a.name, 5.0);
        break;
      case CONST_TEXT:
        e->m_nKind = EXPRESS_CONST;
        e->m_strName = a.name;
        parser.m_mapConst[a.name] = CreateStringValue("c", &helper);  // key given upper-case
        break;
      case CONST_NONE:
        e->m_nKind = EXPRESS_CONST;
        e->m_strName = a.name;
        break;
      case CONST_OWN_TEXT:
        e->m_nKind = EXPRESS_CONST;
        e->m_strName = a.name;
        // The value sits on the node and not in the parser's table. The expected message therefore
        // gives only the position, whereas a string found through the table is reported with the
        // constant's name.
        e->m_pValue = CreateStringValue("own", &helper);
        break;
      case LIT_EMPTY:
        e->m_nKind = EXPRESS_LITERAL;
        break;
      case OTHER:
        // Stands for a node kind the numeric checker has no rule for: the table expects it to be
        // accepted.
        e->m_nKind = EXPRESS_ARGLIST;
        break;
    }
    return e;
  }

  // Keeps the order of args, which matters because the messages count positions from 1.
  std::vector<CExpress*> MakeAll(const std::vector<Arg>& args) {
    std::vector<CExpress*> v;
    for (const auto& a : args) v.push_back(Make(a));
    return v;
  }

  // Declared before parser, so it is constructed first and destroyed last, and the pointer held by
  // parser stays valid for the parser's whole life.
  VQHELPER::CVQHelper helper;
  CMyParserBase parser;
};

struct Case {
  const char* label;
  ArgChecker checker;
  std::vector<Arg> args;
  bool accepted;
  // A rejected row may expect an empty text: some rejections give no reason, such as DRAWTEXT with
  // two arguments.
  const char* message;  // expected message after the call (from an empty start)
};

// Rows hold only names and kinds, so filling the table at program start touches neither the
// registry nor a parser; that waits for Make. Limits on the argument count differ by checker:
// STRLEFT rejects a third argument, while DRAWFLAGTEXT ignores a fourth.
const Case kCases[] = {
    // Numeric
    {"no arguments", CheckArgs_Numeric, {}, true, ""},
    {"MA(CLOSE,5)", CheckArgs_Numeric, {{CALL, "CLOSE"}, {NUM}}, true, ""},
    {"MA(NAME,5)", CheckArgs_Numeric, {{CALL, "NAME"}, {NUM}}, false, "第1个参数, 函数NAME返回不是数值类型"},
    {"call name as written", CheckArgs_Numeric, {{NUM}, {CALL, "code"}}, false, "第2个参数, 函数code返回不是数值类型"},
    {"string variable", CheckArgs_Numeric, {{VAR_TEXT, "S"}, {NUM}}, false, "第1个参数, 变量S不是数值类型"},
    {"list variable", CheckArgs_Numeric, {{VAR_LIST, "Lst"}}, false, "第1个参数, 变量Lst不是数值类型"},
    {"number variable any case", CheckArgs_Numeric, {{VAR_NUM, "abc"}}, true, ""},
    {"undeclared variable", CheckArgs_Numeric, {{VAR_NONE, "Q"}}, false, ""},
    {"string literal second", CheckArgs_Numeric, {{NUM}, {TEXT}}, false, "第2个参数不是数值类型"},
    {"literal without value", CheckArgs_Numeric, {{LIT_EMPTY}}, false, ""},
    {"number constant", CheckArgs_Numeric, {{CONST_NUM, "N"}}, true, ""},
    {"string constant", CheckArgs_Numeric, {{NUM}, {CONST_TEXT, "K"}}, false, "第2个参数, 变量K不是数值类型"},
    {"missing constant", CheckArgs_Numeric, {{CONST_NONE, "Z"}}, false, ""},
    {"empty constant name", CheckArgs_Numeric, {{CONST_NONE, ""}}, false, ""},
    {"constant with own string", CheckArgs_Numeric, {{CONST_OWN_TEXT, "P"}}, false, "第1个参数不是数值类型"},
    {"other kind accepted", CheckArgs_Numeric, {{OTHER}, {NUM}}, true, ""},
    {"first bad argument wins", CheckArgs_Numeric, {{TEXT}, {VAR_TEXT, "S"}}, false, "第1个参数不是数值类型"},
    // String
    {"string ok", CheckArgs_String, {{TEXT}, {CALL, "CODE"}, {VAR_TEXT, "S"}}, true, ""},
    {"string none", CheckArgs_String, {}, true, ""},
    {"string number", CheckArgs_String, {{TEXT}, {NUM}}, false, "第2个参数不是字符串类型"},
    {"STRCAT with VAR2STR", CheckArgs_String, {{TEXT}, {TEXT}, {CALL, "VAR2STR"}}, false, "第3个参数不是字符串类型"},
    {"string undeclared var", CheckArgs_String, {{VAR_NONE, "U"}}, false, "第1个参数不是字符串类型"},
    // Any
    {"LOGGER mixture", CheckArgs_Any, {{TEXT}, {NUM}, {LIST}, {VAR_NONE, "U"}}, true, ""},
    // Signatures
    {"STRLEFT(CODE,2)", CheckArgs_STRLEFT, {{CALL, "CODE"}, {NUM}}, true, ""},
    {"STRLEFT(2,2)", CheckArgs_STRLEFT, {{NUM}, {NUM}}, false, "第1个参数不是字符串类型"},
    {"STRLEFT(CODE,CODE)", CheckArgs_STRLEFT, {{CALL, "CODE"}, {CALL, "CODE"}}, false, "第2个参数不是数值类型"},
    {"STRLEFT list", CheckArgs_STRLEFT, {{LIST}, {NUM}}, false, "第1个参数不是字符串类型"},
    {"STRLEFT too many", CheckArgs_STRLEFT, {{TEXT}, {NUM}, {NUM}}, false, "函数参数过多！"},
    {"STRRIGHT ok", CheckArgs_STRRIGHT, {{TEXT}, {NUM}}, true, ""},
    {"STRMID ok", CheckArgs_STRMID, {{TEXT}, {NUM}, {VAR_NUM, "N1"}}, true, ""},
    {"STRMID third", CheckArgs_STRMID, {{TEXT}, {NUM}, {TEXT}}, false, "第3个参数不是数值类型"},
    {"STRFIND ok", CheckArgs_STRFIND, {{TEXT}, {TEXT}, {NUM}}, true, ""},
    {"STRFIND second", CheckArgs_STRFIND, {{TEXT}, {NUM}, {NUM}}, false, "第2个参数不是字符串类型"},
    {"STKINDI number first", CheckArgs_STKINDI, {{NUM}, {TEXT}}, false, "第1个参数不是字符串类型"},
    {"STKINDI params", CheckArgs_STKINDI, {{TEXT}, {TEXT}, {NUM}, {NUM}, {NUM}}, true, ""},
    {"STKINDI text param", CheckArgs_STKINDI, {{TEXT}, {TEXT}, {NUM}, {TEXT}}, false, "第4个参数不是数值类型"},
    {"DRAWTEXT_FIX string", CheckArgs_DRAWTEXT_FIX, {{NUM}, {NUM}, {NUM}, {NUM}, {TEXT}}, true, ""},
    {"DRAWTEXT_FIX list", CheckArgs_DRAWTEXT_FIX, {{NUM}, {NUM}, {NUM}, {NUM}, {LIST}}, true, ""},
    {"DRAWTEXT_FIX number", CheckArgs_DRAWTEXT_FIX, {{NUM}, {NUM}, {NUM}, {NUM}, {NUM}}, false,
     "参数类型不支持,本函数参数前4个是数值,第五个参数应该是字符串或字符串序列."},
    {"DRAWGBK colour", CheckArgs_DRAWGBK, {{NUM}, {NUM}}, true, ""},
    {"DRAWGBK picture", CheckArgs_DRAWGBK, {{NUM}, {TEXT}}, true, ""},
    {"DRAWGBK string first", CheckArgs_DRAWGBK, {{TEXT}, {NUM}}, false, "参数类型不支持"},
    {"DRAWTEXT ok", CheckArgs_DRAWTEXT, {{NUM}, {NUM}, {TEXT}}, true, ""},
    {"DRAWTEXT list", CheckArgs_DRAWTEXT, {{NUM}, {NUM}, {LIST}}, true, ""},
    {"DRAWTEXT 2 args", CheckArgs_DRAWTEXT, {{NUM}, {NUM}}, false, ""},
    {"DRAWTEXT text first", CheckArgs_DRAWTEXT, {{TEXT}, {NUM}, {TEXT}}, false, "第1个参数不是数值类型"},
    {"DRAWTEXT text second", CheckArgs_DRAWTEXT, {{NUM}, {TEXT}, {TEXT}}, false, "第2个参数不是数值类型"},
    {"DRAWTEXT number third", CheckArgs_DRAWTEXT, {{NUM}, {NUM}, {NUM}}, false, "第3个参数不是字符串或字符串序列类型"},
    {"DRAWFLAGTEXT short", CheckArgs_DRAWFLAGTEXT, {{NUM}, {NUM}}, false, "参数数量不足"},
    {"DRAWFLAGTEXT extra ignored", CheckArgs_DRAWFLAGTEXT, {{NUM}, {NUM}, {TEXT}, {TEXT}}, true, ""},
    {"DRAWFLAGTEXT third", CheckArgs_DRAWFLAGTEXT, {{NUM}, {NUM}, {NUM}}, false, "第3个参数不是字符串或字符串序列类型"},
    {"DRAWMOVETEXT ok", CheckArgs_DRAWMOVETEXT, {{NUM}, {LIST}}, true, ""},
    {"DRAWMOVETEXT short", CheckArgs_DRAWMOVETEXT, {{NUM}}, false, "参数数量不足"},
    {"DRAWMOVETEXT first", CheckArgs_DRAWMOVETEXT, {{TEXT}, {TEXT}}, false, "第1个参数不是数值类型"},
    {"DRAWMOVETEXT second", CheckArgs_DRAWMOVETEXT, {{NUM}, {NUM}}, false, "第2个参数不是字符串或字符串序列类型"},
};

TEST_F(CheckerTest, AcceptRejectTable) {
  for (const auto& c : kCases) {
    CMyParserBase fresh;
    // Set before the assignment below, which replaces the whole parser, its helper pointer
    // included. Starting each row with a new parser keeps names declared by one row from deciding
    // the next.
    fresh.m_pHelper = &helper;
    parser = fresh;
    // Has to follow the reset, since building the arguments declares their names in parser.
    std::vector<CExpress*> args = MakeAll(c.args);
    std::string msg;
    // The unary plus applies to the returned value, not to the function pointer, and promotes a
    // small integer type to int. Accepting therefore has to yield exactly 1 to equal true.
    EXPECT_EQ(+c.checker(&args, &parser, &msg), c.accepted) << c.label;
    EXPECT_EQ(msg, c.message) << c.label;
  }
}

// A null vector counts as zero arguments, so the outcome depends on whether the checker demands a
// minimum: STRLEFT accepts it, DRAWFLAGTEXT reports too few.
TEST_F(CheckerTest, NullArgumentVectorIsNoArguments) {
  std::string msg;
  EXPECT_TRUE(CheckArgs_Numeric(nullptr, &parser, &msg));
  EXPECT_TRUE(CheckArgs_String(nullptr, &parser, &msg));
  EXPECT_TRUE(CheckArgs_STRLEFT(nullptr, &parser, &msg));
  EXPECT_FALSE(CheckArgs_DRAWFLAGTEXT(nullptr, &parser, &msg));
  EXPECT_EQ(msg, "参数数量不足");
  // Unlike a null vector, a null element is an argument that is present but has no type, so both
  // checkers reject it.
  std::vector<CExpress*> withNull = {nullptr};
  EXPECT_FALSE(CheckArgs_Numeric(&withNull, &parser, nullptr));  // no message buffer: no crash
  EXPECT_FALSE(CheckArgs_String(&withNull, &parser, nullptr));
}

TEST_F(CheckerTest, SignatureCheckClearsAnEarlierMessage) {
  std::vector<CExpress*> args = MakeAll({{TEXT}, {NUM}});
  // The earlier text has to vanish even though the call succeeds and has nothing to report.
  std::string msg = "stale";
  EXPECT_TRUE(CheckArgs_STRLEFT(&args, &parser, &msg));
  EXPECT_EQ(msg, "");
}

// A name far longer than the message buffer: rejected, message cut inside the buffer at a
// character boundary.
TEST_F(CheckerTest, LongNamesAreCutAtACharacterBoundary) {
  std::string ascii(300, 'V');
  std::string gbk;
  for (int i = 0; i < 150; ++i) gbk += "变";
  // The leading "V" shifts every double-byte character by one byte. With a fixed buffer size, the
  // cut would split a character in one of the two GBK names, whichever parity the size has.
  for (const std::string& name : {ascii, gbk, "V" + gbk}) {
    CMyParserBase fresh;
    fresh.m_pHelper = &helper;
    parser = fresh;
    std::vector<CExpress*> args = MakeAll({{VAR_TEXT, name.c_str()}});
    std::string msg;
    EXPECT_FALSE(CheckArgs_Numeric(&args, &parser, &msg));
    EXPECT_LE(msg.size(), CHECKER_MESSAGE_SIZE - 1);
    // One byte may be missing from a full buffer: the half of a character that had to be dropped.
    // A shorter message would mean the cut took too much.
    EXPECT_GE(msg.size(), CHECKER_MESSAGE_SIZE - 2);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(msg.rfind("第1个参数, 变量", 0), 0u);
    // Walk the text as GBK: it must not end inside a double-byte character.
    size_t i = 0;
    // The walk starts at the front because a trail byte can have the same value as a lead byte. If
    // the text ended in a lone lead byte, i would step to size + 1 and the comparison below would
    // fail.
    while (i < msg.size()) {
      const unsigned char c = static_cast<unsigned char>(msg[i]);
      i += (c >= 0x81 && c <= 0xFE) ? 2 : 1;
    }
    EXPECT_EQ(i, msg.size()) << "cut inside a character";
  }
  // A long call name is bounded the same way.
  CFunction* f = CreateFunction(&helper);
  // Built by hand because Make uses one name for both the node and the lookup. Here the record is
  // that of CODE, which returns a string, under a name of 300 letters.
  f->name = std::string(300, 'n');
  g_FunctionManage.FindFunction("CODE", &f->info);
  CExpress* call = CreateExpress(&helper);
  call->m_nKind = EXPRESS_CALL;
  call->m_pFunction = f;
  std::vector<CExpress*> args = {call};
  std::string msg;
  EXPECT_FALSE(CheckArgs_Numeric(&args, &parser, &msg));
  // The part of the name that is cut is single-byte, so no half character is dropped and the
  // buffer is filled exactly.
  EXPECT_EQ(msg.size(), CHECKER_MESSAGE_SIZE - 1);
}

}  // namespace

namespace {

// The checker's message as call construction wraps it.
TEST_F(CheckerTest, CallConstructionWrapsTheCheckerMessage) {
  // Hides the file-level Case inside this test. An empty err means that construction must succeed.
  struct Case {
    const char* name;
    std::vector<Arg> args;
    const char* err;
  };
  const Case cases[] = {
      {"MA", {{CALL, "NAME"}, {NUM}}, "函数'MA'数据类型错误! [第1个参数, 函数NAME返回不是数值类型]"},
      {"ref", {{NUM}, {TEXT}}, "函数'ref'数据类型错误! [第2个参数不是数值类型]"},
      {"STRLEFT", {{NUM}, {NUM}}, "函数'STRLEFT'数据类型错误! [第1个参数不是字符串类型]"},
      {"VARCAT", {{NUM}, {TEXT}, {LIST}}, ""},  // no checker runs
      {"LOGGER", {{TEXT}, {LIST}}, ""},
      {"MA", {{CALL, "CLOSE"}, {NUM}}, ""},
  };
  // The parser isn't reset between rows: they use only literals and built-in calls, so nothing is
  // declared in it.
  for (const auto& c : cases) {
    std::vector<CExpress*> args = MakeAll(c.args);
    std::string err;
    CExpress* node = parser.CreateFunc_NoQuote_Express(c.name, &args, err);
    EXPECT_EQ(err, c.err) << c.name;
    // A node must be missing exactly when an error is expected; *c.err is the first character,
    // zero for an empty text.
    EXPECT_EQ(node == nullptr, *c.err != 0) << c.name;
  }
}

}  // namespace
