#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/SourceScanners.h"

namespace {

struct WordCase {
  const char* source;
  bool index;
  bool extra;
  bool quote;
  bool finance;
};

TEST(EngineSourceScanners, WordListsDecideEachKindOfData) {
  const WordCase cases[] = {
      {"X:BETA(5);", true, false, false, false},
      {"MyIndexLine:=C; X:MyIndexLine;", true, false, false, false},
      {"X:COSTEX(C,O);", false, true, false, false},
      {"X:PWINNERB(1);", false, true, false, false},
      {"X:lfs;", false, true, false, false},
      {"X:ppart(3);", false, true, false, false},
      {"X:CAPITAL;", false, true, false, false},
      {"X:DYNAINFO(3);", false, true, true, false},
      {"X:FINANCE(7);", false, true, false, true},
      {"X:Finance(7);", false, true, false, true},
      {"X:ISSUEDATE;", false, false, false, true},
      {"X:askprice(1)+BidVol(2);", false, false, true, false},
      {"X:ISSELLORDER;", false, false, true, false},
      {"{a comment naming beta} X:C;", true, false, false, false},
      {"X:MA(C,5);", false, false, false, false},
      {"", false, false, false, false},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(FormulaUsesIndexData(c.source), c.index);
    EXPECT_EQ(FormulaUsesExtraData(c.source), c.extra);
    EXPECT_EQ(FormulaUsesQuoteData(c.source), c.quote);
    EXPECT_EQ(FormulaUsesFinance(c.source), c.finance);
  }
}

TEST(EngineSourceScanners, NullSourceGivesFalseAndNoIds) {
  EXPECT_FALSE(FormulaUsesIndexData(nullptr));
  EXPECT_FALSE(FormulaUsesExtraData(nullptr));
  EXPECT_FALSE(FormulaUsesQuoteData(nullptr));
  EXPECT_FALSE(FormulaUsesFinance(nullptr));
  std::vector<int> ids{4};
  EXPECT_TRUE(FormulaUsesPfin(nullptr, &ids));  // the vector is not cleared: 4 is still there
  EXPECT_EQ(ids, std::vector<int>{4});
  std::vector<int> none;
  EXPECT_FALSE(FormulaUsesPfin(nullptr, &none));
  EXPECT_FALSE(FormulaUsesPfin("X:C;", nullptr));
}

TEST(EngineSourceScanners, DoubleByteTrailBytesNeverMatch) {
  // 0x81 0x62 is one double-byte character whose second byte is the code of 'b'; the bytes
  // that follow spell "eta" but do not start on a character boundary together with it.
  const std::string hidden = std::string("X:\x81") + "beta;";
  // \x81b is one character, then "eta": "beta" never starts on a boundary.
  EXPECT_FALSE(FormulaUsesIndexData(hidden.c_str()));
  // Upper-casing leaves the trail byte alone: \x81 'c' followed by "ost" is no "COST".
  const std::string cost = std::string("X:\x81") + "cost;";
  EXPECT_FALSE(FormulaUsesExtraData(cost.c_str()));
  // After a whole double-byte character a word is found as usual.
  const std::string after = std::string("X:\xB9\xC9") + "beta;";
  EXPECT_TRUE(FormulaUsesIndexData(after.c_str()));
  // The trail byte of the double-byte character is 'p': "pfin(3)" starting there is no call.
  std::vector<int> ids;
  const std::string pfin = std::string("\x81") + "pfin(3); pfin(4);";
  CollectPfinIds(pfin.c_str(), &ids);
  EXPECT_EQ(ids, std::vector<int>{4});
}

struct PfinCase {
  const char* source;
  std::vector<int> ids;
};

TEST(EngineSourceScanners, PfinIdsInSourceOrder) {
  const PfinCase cases[] = {
      {"pfin(12); PFIN ( 3 ); pfin(x); pfinx(4); pfin();", {12, 3, 0}},
      {"pfin(-2)", {-2}},
      {"pfin(7.9)", {7}},
      {"pfin(abs(3))", {0}},
      {"pfin(5)+pfin(5)", {5, 5}},
      {"pfin(8) pfin(9", {8}},
      {"pfin(\t\n6\r )", {6}},
      {"pfin(99999999999)", {2147483647}},
      {"pfin(-99999999999)", {-2147483647 - 1}},
      {"X:C;", {}},
      {"pfin", {}},
  };
  for (const PfinCase& c : cases) {
    SCOPED_TRACE(c.source);
    std::vector<int> ids;
    EXPECT_EQ(FormulaUsesPfin(c.source, &ids), !c.ids.empty());
    EXPECT_EQ(ids, c.ids);
  }
}

// A "pfin" that is no call (a longer name, a comment) must not hide a call that follows it:
// the scan resumes right after that word, not after the next "(".
TEST(EngineSourceScanners, ANameHoldingPfinDoesNotHideTheNextCall) {
  const PfinCase cases[] = {
      {"PFINX:=PFIN(3); A:PFINX;", {3}},
      {"{pfin data} A:PFIN(4);", {4}},
      {"MYPFIN:=1; B:PFIN(5)+MYPFIN;", {5}},
      {"pfinx(4); pfin(6)", {6}},
      {"pfinx(4)", {}},
  };
  for (const PfinCase& c : cases) {
    SCOPED_TRACE(c.source);
    std::vector<int> ids;
    EXPECT_EQ(FormulaUsesPfin(c.source, &ids), !c.ids.empty());
    EXPECT_EQ(ids, c.ids);
  }
}

TEST(EngineSourceScanners, CollectAppendsToExistingIds) {
  std::vector<int> ids{1};
  CollectPfinIds("PFIN(2)", &ids);
  EXPECT_EQ(ids, (std::vector<int>{1, 2}));
}

}  // namespace
