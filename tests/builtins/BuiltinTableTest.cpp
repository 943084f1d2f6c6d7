// Integrity of the static built-in table after the load-time sort.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "FunctionInfo.h"
#include "builtins/ArgCheckers.h"
#include "builtins/FunctionTable.h"
#include "builtins/Handlers.h"

namespace {

// Walks the records of the sorted built-in table and compares their fields with lists and counts
// written out in the tests. The expectations are kept apart from the table on purpose of
// comparison, so adding, removing or renaming a built-in usually means updating several of them
// together. Records are read straight from the array and not through the manager's name lookup,
// which keeps the checks independent of the search.
const FUNCTION_INFO* Table() { return g_FunctionManage.GetFunctionTable(); }

// Scans for the exact name, so it works whatever the order of the table, and returns the first of
// two equal names. A miss records a failure and returns a zeroed static record, so the reference
// stays valid and the test can go on.
const FUNCTION_INFO& Rec(const char* name) {
  for (int i = 0; i < MAX_FUNCTION_COUNT; ++i)
    if (std::strcmp(Table()[i].name, name) == 0) return Table()[i];
  ADD_FAILURE() << "no record " << name;
  static FUNCTION_INFO none{};
  return none;
}

TEST(BuiltinTable, SortedByCaseInsensitiveNameWithOneDuplicate) {
  EXPECT_STREQ(Table()[0].name, "ABS");
  EXPECT_STREQ(Table()[MAX_FUNCTION_COUNT - 1].name, "ZIG");
  int ties = 0;
  for (int i = 1; i < MAX_FUNCTION_COUNT; ++i) {
    // Comparing each record with the one before it is enough to prove the order of the whole
    // table.
    const int c = CompareFunctionName(Table()[i - 1].name, Table()[i].name);
    EXPECT_LE(c, 0) << Table()[i - 1].name << " / " << Table()[i].name;
    if (c == 0) {
      ++ties;
      EXPECT_STREQ(Table()[i].name, "BARSSINCE");
      // The two BARSSINCE records must be equal byte for byte, so it makes no difference which of
      // them a search finds.
      EXPECT_EQ(std::memcmp(&Table()[i - 1], &Table()[i], sizeof(FUNCTION_INFO)), 0);
    }
  }
  EXPECT_EQ(ties, 1);
  std::set<std::string> names;
  for (int i = 0; i < MAX_FUNCTION_COUNT; ++i) names.insert(Table()[i].name);
  // 254 records with one name present twice leave 253 distinct names.
  EXPECT_EQ(names.size(), 253u);
}

TEST(BuiltinTable, UnderscoreSortsBeforeLetters) {
  int at = -1;
  for (int i = 0; i < MAX_FUNCTION_COUNT; ++i)
    if (std::strcmp(Table()[i].name, "DRAWTEXT") == 0) at = i;
  ASSERT_GE(at, 0);
  // Keeps the three look-ahead indexes below inside the table.
  ASSERT_LT(at + 3, MAX_FUNCTION_COUNT);
  // The underscore is 95 and lies below the lower-case letters, which start at 97, but above the
  // upper-case ones, which end at 90. Folding to upper case would move DRAWTEXT_FIX behind
  // DRAWTEXTREL.
  EXPECT_STREQ(Table()[at + 1].name, "DRAWTEXT_FIX");
  EXPECT_STREQ(Table()[at + 2].name, "DRAWTEXTABS");
  EXPECT_STREQ(Table()[at + 3].name, "DRAWTEXTREL");
}

TEST(BuiltinTable, CompareFunctionNameFoldsLikeStricmp) {
  EXPECT_EQ(CompareFunctionName("ma", "MA"), 0);
  // A name that is the beginning of another one sorts first.
  EXPECT_LT(CompareFunctionName("MA", "MAX"), 0);
  EXPECT_GT(CompareFunctionName("MAX", "ma"), 0);
  EXPECT_LT(CompareFunctionName("A_", "AA"), 0);    // '_' before letters folded to lower case
  EXPECT_GT(CompareFunctionName("A_", "A@"), 0);
  // Read as a signed char, 0xB0 would be negative and sort before the letters; unsigned it is 176
  // and sorts after them.
  EXPECT_GT(CompareFunctionName("\xB0\xA1", "Z"), 0);  // bytes compare unsigned
}

TEST(BuiltinTable, NamesAndConstantFields) {
  for (int i = 0; i < MAX_FUNCTION_COUNT; ++i) {
    const FUNCTION_INFO& r = Table()[i];
    // The length is bounded by the field, so a name without a terminator cannot run on into the
    // next field.
    const size_t len = strnlen(r.name, sizeof(r.name));
    EXPECT_GE(len, 1u);
    EXPECT_LE(len, 16u) << r.name;
    for (size_t k = 0; k < len; ++k) {
      const char c = r.name[k];
      EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') << r.name;
    }
    // The rest of the name field has to be zero, because records are compared with memcmp
    // elsewhere and leftover bytes would make equal names differ.
    for (size_t k = len; k < sizeof(r.name); ++k) EXPECT_EQ(r.name[k], 0) << r.name;
    EXPECT_EQ(+r.attr, 15u) << r.name;
    EXPECT_EQ(+r.reserved, 0) << r.name;
    EXPECT_NE(+r.handler, nullptr) << r.name;
    EXPECT_GE(+r.argCount, 0) << r.name;
    // A maxArgs of 0 means a fixed count given by argCount; any other value is the upper limit and
    // cannot be below the minimum.
    EXPECT_TRUE(+r.maxArgs == 0 || +r.maxArgs >= +r.argCount) << r.name;
  }
}

TEST(BuiltinTable, CategoryCounts) {
  // The position is the category number: entry 12 is 1 for RGB, entry 18 is 8. The entries add up
  // to the 254 records, with BARSSINCE counted twice.
  const int expected[19] = {25, 10, 20, 54, 17, 24, 17, 16, 2, 1, 1, 29, 1, 0, 1, 25, 2, 1, 8};
  int counts[19] = {};
  for (int i = 0; i < MAX_FUNCTION_COUNT; ++i) {
    // Must stop the test, since the category is used as an array index on the next line.
    ASSERT_LT(+Table()[i].category, 19u) << Table()[i].name;
    ++counts[Table()[i].category];
  }
  for (int c = 0; c < 19; ++c) EXPECT_EQ(counts[c], expected[c]) << "category " << c;
}

TEST(BuiltinTable, FlagsByRule) {
  const std::set<std::string> blocks = {"DQBLOCK", "DQBLOCKLEAD", "GNBLOCK", "GNBLOCKLEAD",
                                        "GNBLOCKNUM", "HYBLOCK", "HYBLOCKLEAD", "INBLOCK"};
  for (int i = 0; i < MAX_FUNCTION_COUNT; ++i) {
    const FUNCTION_INFO& r = Table()[i];
    const std::string n = r.name;
    // Starts from the default and is overridden for the listed names; the block names and the two
    // string list names do not overlap.
    uint32_t want = FUNCFLAG_DEFAULT;
    if (blocks.count(n)) want = FUNCFLAG_BLOCK;
    if (n == "VAR2STR" || n == "VARCAT") want = FUNCFLAG_STRINGLIST;
    EXPECT_EQ(+r.flags, want) << n;
    // Checked in both directions: each listed name has the block category, and no other record has
    // it.
    EXPECT_EQ(+r.category == CATEGORY_BLOCK, blocks.count(n) == 1) << n;
    EXPECT_EQ(+r.noDefaultCheck, n == "VARCAT" ? 1 : 0) << n;
  }
}

TEST(BuiltinTable, DrawTypesFollowTheListing) {
  // The position in this list is the draw type, so the order matters: POLYLINE is 0, DRAWTEXT 5
  // and FILLRGN 11. A new entry goes where its type number puts it.
  const char* const drawing[DRAWTYPE_COUNT] = {
      "POLYLINE",    "DRAWLINE",     "DRAWKLINE",    "STICKLINE",   "DRAWICON",     "DRAWTEXT",
      "DRAWNUMBER",  "DRAWBAND",     "DRAWBARCHART", "FLOATRGN",    "DRAWTWR",      "FILLRGN",
      "DRAWGBK",     "HORILINE",     "DRAWFLAGTEXT", "DRAWMOVETEXT", "DRAWTEXTABS", "DRAWTEXTREL",
      "PARTLINE",    "PERCENTBAR",   "VERTLINE",     "FLOATSTICK",  "DRAWRECTABS",  "DRAWRECTREL",
      "DRAWURL",     "DRAWTEXT_FIX", "DRAWBMP",      "STRIP",       "DRAWNUMBER_FIX"};
  std::map<std::string, uint32_t> type;
  // The list must fill the whole array; a missing entry would be a null pointer, from which no
  // string can be built.
  for (uint32_t t = 0; t < DRAWTYPE_COUNT; ++t) type[drawing[t]] = t;
  int drawingCount = 0;
  for (int i = 0; i < MAX_FUNCTION_COUNT; ++i) {
    const FUNCTION_INFO& r = Table()[i];
    auto it = type.find(r.name);
    if (it != type.end()) {
      ++drawingCount;
      EXPECT_EQ(+r.isDrawing, 1) << r.name;
      EXPECT_EQ(+r.drawType, it->second) << r.name;
      EXPECT_EQ(+r.category, CATEGORY_DRAWING) << r.name;
      EXPECT_EQ(+r.resultType, 0u) << r.name;
    } else {
      // A record outside the list must look undrawn in all three fields, so a drawing function
      // left out of the list fails here.
      EXPECT_EQ(+r.isDrawing, 0) << r.name;
      EXPECT_EQ(+r.drawType, DRAWTYPE_NONE) << r.name;
      EXPECT_NE(+r.category, CATEGORY_DRAWING) << r.name;
    }
  }
  // Catches a listed name that has no record, which the loop alone would pass over.
  EXPECT_EQ(drawingCount, 29);
}

TEST(BuiltinTable, ResultTypes) {
  const std::set<std::string> strings = {
      "STRLEFT", "STRRIGHT", "STRMID", "STRCAT", "UPPERSTR", "LOWERSTR", "CON2STR",
      "NUMTOSTRN", "NUMTOSTR", "STR", "MARKET", "MARKETLABEL", "MARKETNAME", "TYPE", "TYPESTR",
      "CODE", "NAME", "UNDERLYINGCODE", "UNDERLYINGMARKET", "HYBLOCK", "GNBLOCK", "DQBLOCK",
      "HYBLOCKLEAD", "GNBLOCKLEAD", "DQBLOCKLEAD"};
  for (int i = 0; i < MAX_FUNCTION_COUNT; ++i) {
    const FUNCTION_INFO& r = Table()[i];
    const std::string n = r.name;
    // 0 is a number series, 1 a text and 2 a list of texts. The evaluator's output buffer has to
    // match this type, so a wrong value would make a handler write through the wrong kind of
    // pointer.
    uint32_t want = strings.count(n) ? 1 : 0;
    if (n == "VAR2STR" || n == "VARCAT") want = 2;
    EXPECT_EQ(+r.resultType, want) << n;
  }
}

TEST(BuiltinTable, ArgumentCounts) {
  // The min member is compared with argCount and max with maxArgs, so {4, 20} accepts 4 to 20
  // arguments and {3, 0} exactly 3.
  struct Count {
    const char* name;
    int min, max;
  };
  // Every variadic built-in, and fixed ones across the categories.
  const Count counts[] = {
      {"FLOATRGN", 4, 20}, {"FILLRGN", 4, 10}, {"PARTLINE", 3, 10}, {"FLOATSTICK", 4, 20},
      {"STKINDI", 2, 20},  {"STRCAT", 2, 20},  {"VARCAT", 0, 20},   {"LOGGER", 1, 50},
      {"HIGH", 0, 0},      {"ASKPRICE", 1, 0}, {"DATETOD1970", 1, 0}, {"SMA", 3, 0},
      {"TMA", 3, 0},       {"FINDHIGH", 4, 0}, {"TFILT", 5, 0},      {"TTFILTER", 5, 0},
      {"RANGE", 3, 0},     {"BETWEEN", 3, 0},  {"LONGCROSS", 3, 0},  {"NOT", 1, 0},
      {"MOD", 2, 0},       {"COVAR", 3, 0},    {"LFS", 0, 0},        {"PEAK", 3, 0},
      {"DRAWLINE", 5, 0},  {"DRAWTWR", 1, 0},  {"DRAWGBK", 2, 0},    {"DRAWNUMBER_FIX", 5, 0},
      {"RGB", 3, 0},       {"STRMID", 3, 0},   {"VAR2STR", 2, 0},    {"INBLOCK", 1, 0},
      {"BARSSINCE", 1, 0}, {"DRAWNULL", 0, 0}, {"IFN", 3, 0},        {"DYNAINFO", 1, 0}};
  for (const auto& c : counts) {
    const FUNCTION_INFO& r = Rec(c.name);
    EXPECT_EQ(+r.argCount, c.min) << c.name;
    EXPECT_EQ(+r.maxArgs, c.max) << c.name;
  }
  int variadic = 0;
  // The comparison adds 1 for each record with an upper limit. The result must be the eight names
  // with a non-zero max at the head of the list, so a ninth variadic built-in has to be added
  // there too.
  for (int i = 0; i < MAX_FUNCTION_COUNT; ++i) variadic += +Table()[i].maxArgs > 0;
  EXPECT_EQ(variadic, 8);
}

TEST(BuiltinTable, CheckersAndHelpTexts) {
  // A name missing from this map must have a null checker. DRAWTEXTABS and DRAWTEXTREL use the
  // checker of DRAWFLAGTEXT.
  const std::map<std::string, ArgChecker> checkers = {
      {"INBLOCK", CheckArgs_String},       {"STR2CON", CheckArgs_String},
      {"STRTONUM", CheckArgs_String},      {"STRCAT", CheckArgs_String},
      {"STRCMP", CheckArgs_String},        {"UPPERSTR", CheckArgs_String},
      {"LOWERSTR", CheckArgs_String},      {"CODELIKE", CheckArgs_String},
      {"NAMELIKE", CheckArgs_String},      {"LOGGER", CheckArgs_Any},
      {"STKINDI", CheckArgs_STKINDI},      {"STRLEFT", CheckArgs_STRLEFT},
      {"STRRIGHT", CheckArgs_STRRIGHT},    {"STRMID", CheckArgs_STRMID},
      {"STRFIND", CheckArgs_STRFIND},      {"DRAWTEXT_FIX", CheckArgs_DRAWTEXT_FIX},
      {"DRAWGBK", CheckArgs_DRAWGBK},      {"DRAWTEXT", CheckArgs_DRAWTEXT},
      {"DRAWFLAGTEXT", CheckArgs_DRAWFLAGTEXT}, {"DRAWTEXTABS", CheckArgs_DRAWFLAGTEXT},
      {"DRAWTEXTREL", CheckArgs_DRAWFLAGTEXT},  {"DRAWMOVETEXT", CheckArgs_DRAWMOVETEXT}};
  // The texts are compared byte for byte with the table's GBK strings, so these literals must also
  // be compiled to GBK; as UTF-8 they would not match.
  const std::map<std::string, std::string> help = {
      {"MARKET", "取得当前股票的市场代码。"},
      {"MARKETLABEL", "取得当前股票的市场代码。"},
      {"MARKETNAME", "取得当前股票的市场名称。"},
      {"TYPE", "取得股票类别。"},
      {"TYPESTR", "股票类别(文本)。"},
      {"UNDERLYINGCODE", "标的品种代码"},
      {"UNDERLYINGMARKET", "标的品种市场"},
      {"CODE", "品种代码"},
      {"NAME", "品种名称"},
      {"CODELIKE", "品种代码模糊匹配"},
      {"NAMELIKE", "品种名称模糊匹配"},
      {"VAR2STR", "VAR2STR(A,N):取A的每一个值转为字符串,小数位数N."},
      {"VARCAT", "VARCAT(A,B,C,D,...):将多个字符串相加成一个字符串"}};
  int helpCount = 0;
  for (int i = 0; i < MAX_FUNCTION_COUNT; ++i) {
    const FUNCTION_INFO& r = Table()[i];
    auto c = checkers.find(r.name);
    EXPECT_EQ(+r.checker, c == checkers.end() ? nullptr : c->second) << r.name;
    auto h = help.find(r.name);
    if (h == help.end()) {
      EXPECT_EQ(+r.help, nullptr) << r.name;
    } else {
      ++helpCount;
      ASSERT_NE(+r.help, nullptr) << r.name;
      EXPECT_EQ(std::string(+r.help), h->second) << r.name;
    }
  }
  // Shows that each of the 13 entries above was met in the table, as an entry without a record
  // would not be noticed in the loop.
  EXPECT_EQ(helpCount, 13);
  // GBK bytes, not UTF-8: "品" is C6 B7 in GBK.
  EXPECT_EQ(std::string(+Rec("CODE").help).substr(0, 2), "\xC6\xB7");
}

TEST(BuiltinTable, SharedAndOwnHandlers) {
  // Each pair saves one handler. IF, IFC and IFF take two pairs because three names share a single
  // one.
  const std::pair<const char*, const char*> shared[] = {
      {"MARKET", "MARKETLABEL"}, {"IF", "IFC"},       {"IF", "IFF"},       {"PWINNER", "PWINNERB"},
      {"STDDEV", "STDP"},        {"BETA2", "BETAEX"}, {"SUMBAR", "SUMBARS"}};
  for (const auto& [a, b] : shared) EXPECT_EQ(+Rec(a).handler, +Rec(b).handler) << a << " " << b;
  EXPECT_EQ(+Rec("MOD").handler, &Builtin_MOD);
  EXPECT_EQ(+Rec("NOT").handler, &Builtin_NOT);
  // HIGH and H are bound to different functions, so a change to one does not reach the other.
  EXPECT_EQ(+Rec("HIGH").handler, &HighSeries);
  EXPECT_EQ(+Rec("H").handler, &Builtin_H);
  EXPECT_EQ(+Rec("RANGE").handler, &Builtin_RANGE);
  EXPECT_EQ(+Rec("BETWEEN").handler, &Builtin_BETWEEN);
  EXPECT_EQ(+Rec("RANGE").category, CATEGORY_SERIES);
  // Apart from the listed sharing, every name has its own handler.
  std::map<BuiltinHandler, int> uses;
  for (int i = 0; i < MAX_FUNCTION_COUNT; ++i) ++uses[+Table()[i].handler];
  // 254 records less the repeated BARSSINCE and the 7 shared names leave 246 distinct handlers. A
  // new name that reuses a handler needs a pair above and a larger deduction here.
  EXPECT_EQ(uses.size(), 254u - 1 /*BARSSINCE*/ - 7);
}

}  // namespace
