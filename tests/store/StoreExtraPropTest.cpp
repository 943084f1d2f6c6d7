// Output-line properties in table dec.
#include <gtest/gtest.h>

#include "tests/support/StoreFixture.h"

using namespace storetest;

namespace {

// Tests how a formula's line properties are written to table dec and read back. A save replaces
// the rows of the formula's fid with the map's entries as one unit; a read builds a map keyed by
// line_name that the caller must hand to FORMULA_DB_ReleaseExtraProps. Both take an open
// connection or null, in which case they work on the store at g_szDbPath.
class StoreExtraProp : public StoreTest {};

// line_dist is left out because the store rounds it, so callers compare it themselves. The unary +
// passes a copied value instead of a reference to the field, which C++ does not allow for packed
// fields or bit-fields.
void ExpectSameProp(const FORMULA_EXTRAPROP& a, const FORMULA_EXTRAPROP& b) {
  EXPECT_STREQ(a.line_name, b.line_name);
  EXPECT_EQ(+a.line_type, +b.line_type);
  EXPECT_EQ(+a.line_color_type, +b.line_color_type);
  EXPECT_EQ(+a.line_color, +b.line_color);
  EXPECT_EQ(+a.line_width, +b.line_width);
  EXPECT_EQ(+a.line_dist_type, +b.line_dist_type);
  EXPECT_STREQ(a.s_prop1, b.s_prop1);
  EXPECT_STREQ(a.s_prop2, b.s_prop2);
  EXPECT_STREQ(a.s_prop3, b.s_prop3);
  EXPECT_EQ(+a.i_prop1, +b.i_prop1);
  EXPECT_EQ(+a.i_prop2, +b.i_prop2);
  EXPECT_EQ(+a.i_prop3, +b.i_prop3);
  EXPECT_EQ(+a.f_prop1, +b.f_prop1);
  EXPECT_EQ(+a.f_prop2, +b.f_prop2);
  EXPECT_EQ(+a.f_prop3, +b.f_prop3);
}

}  // namespace

TEST_F(StoreExtraProp, SaveReplacesTheRowsAndReadsThemBack) {
  UseNewStore(12);
  OwnedFormula m(0, "MA'S", "MA1:MA(C,5);MA2:MA(C,10);");
  char err[1024] = "";
  ASSERT_TRUE(SaveFormulaToDB(&m.f, err)) << err;
  const std::string fid = std::to_string(m.f.fid);
  // A leftover row under the same fid; the save must remove it, or three rows would be found
  // below.
  Exec(store_, "insert into dec (fid,line_name) values(" + fid + ",'OLD')");

  FORMULA_EXTRAPROP ma2 = MakeProp("MA2", 1, 0.123456);
  FORMULA_EXTRAPROP ma1 = MakeProp("MA1", 5, -3);
  FormulaExtraPropMap props{{"MA2", &ma2}, {"MA1", &ma1}};
  sqlite3* db = Open();
  ASSERT_TRUE(SaveFormulaExtraPropToDB(db, &m.f, &props, err)) << err;
  auto rows = Rows(store_, "select line_name,name,type,line_dist,s_prop1 from dec where fid=" + fid + " order by rowid");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], "MA1");  // key order
  EXPECT_EQ(rows[1][0], "MA2");
  EXPECT_EQ(rows[0][1], "MA'S");
  EXPECT_EQ(rows[0][2], "0");
  EXPECT_EQ(rows[1][3], "0.12346");
  EXPECT_EQ(rows[0][4], "a'b");

  FormulaExtraPropMap* back = ReadFormulaExtraPropFormDB(db, m.f.fid, err);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->size(), 2u);
  FORMULA_EXTRAPROP expected1 = ma1;
  ExpectSameProp(*back->at("MA1"), expected1);
  EXPECT_EQ(+back->at("MA1")->line_dist, -3.0);
  ExpectSameProp(*back->at("MA2"), ma2);
  // Five decimals are kept: 0.123456 was stored as 0.12346, and the lost digit does not come back.
  EXPECT_EQ(+back->at("MA2")->line_dist, 0.12346);
  EXPECT_EQ(+back->at("MA2")->line_type, 1);
  EXPECT_EQ(+back->at("MA2")->line_color_type, 2);
  FORMULA_DB_ReleaseExtraProps(back);

  // A null map removes the rows.
  ASSERT_TRUE(SaveFormulaExtraPropToDB(nullptr, &m.f, nullptr, err)) << err;
  // A formula without rows reads as null, not as an empty map, so callers must test the pointer
  // first.
  EXPECT_EQ(ReadFormulaExtraPropFormDB(nullptr, m.f.fid, err), nullptr);
  EXPECT_EQ(Cell(store_, "select count(*) from dec"), "0");
}

TEST_F(StoreExtraProp, LongTextsAreCutAtACharacterBoundary) {
  UseNewStore(12);
  // The texts are 45 and 21 bytes long. line_name keeps 39; s_prop1 keeps 1 + 9 * 2 = 19, as the
  // tenth GBK character, bytes 20 and 21, is dropped whole.
  Exec(store_, "insert into dec (fid,line_name,s_prop1) values(5,'" + std::string(45, 'L') +
                   "','A数数数数数数数数数数')");
  FormulaExtraPropMap* back = ReadFormulaExtraPropFormDB(nullptr, 5, nullptr);
  ASSERT_NE(back, nullptr);
  const FORMULA_EXTRAPROP* p = back->begin()->second;
  EXPECT_EQ(std::string(p->line_name), std::string(39, 'L'));
  EXPECT_EQ(std::string(p->s_prop1), "A数数数数数数数数数");  // 19 bytes: nine characters
  EXPECT_EQ(+p->line_type, 0);  // absent values read as 0
  FORMULA_DB_ReleaseExtraProps(back);
}

TEST_F(StoreExtraProp, ALaterRowOfTheSameLineWins) {
  UseNewStore(12);
  // Both rows map to the key X; they are read in order and the second value replaces the first.
  Exec(store_, "insert into dec (fid,line_name,line_type) values(5,'X',1);"
               "insert into dec (fid,line_name,line_type) values(5,'X',2);");
  FormulaExtraPropMap* back = ReadFormulaExtraPropFormDB(nullptr, 5, nullptr);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->size(), 1u);
  EXPECT_EQ(+back->at("X")->line_type, 2);
  FORMULA_DB_ReleaseExtraProps(back);
}

TEST_F(StoreExtraProp, ReadFailuresReadAsNoProperties) {
  UseNewStore(12, /*withDec=*/false);
  char err[1024] = "untouched";
  EXPECT_EQ(ReadFormulaExtraPropFormDB(nullptr, 1, err), nullptr);
  // Reading from a store without table dec leaves err alone, whereas the save below reports the
  // missing table. A store that cannot be opened is reported by the reader too.
  EXPECT_STREQ(err, "untouched");
  OwnedFormula m(0, "M", "X:1;");
  FORMULA_EXTRAPROP x = MakeProp("X", 1, 1);
  FormulaExtraPropMap props{{"X", &x}};
  EXPECT_FALSE(SaveFormulaExtraPropToDB(nullptr, &m.f, &props, err));
  EXPECT_STREQ(err, "no such table: dec");

  std::memset(g_szDbPath, 0, kDbPathSize);
  const std::string missing = dir_ + "/missing.dat";
  std::memcpy(g_szDbPath, missing.data(), missing.size());
  EXPECT_EQ(ReadFormulaExtraPropFormDB(nullptr, 1, err), nullptr);
  EXPECT_STREQ(err, "unable to open database file");
}

TEST_F(StoreExtraProp, AFailedSaveKeepsTheFormulasOldRows) {
  MakeStore(12, /*withDec=*/false);
  UseStore(12);
  Exec(store_, std::string("CREATE TABLE dec (fid, type, name, line_name CHECK (line_name != 'BAD'), line_type, "
                           "line_color_type, line_color, line_width, line_dist_type, line_dist, s_prop1, s_prop2, "
                           "s_prop3, i_prop1, i_prop2, i_prop3, f_prop1, f_prop2, f_prop3);") +
                   "INSERT INTO dec (fid, line_name) VALUES(3, 'KEEP');");
  OwnedFormula m(0, "M", "X:1;");
  m.f.fid = 3;
  FORMULA_EXTRAPROP a = MakeProp("A", 1, 1);
  FORMULA_EXTRAPROP bad = MakeProp("BAD", 1, 1);
  // A goes in before BAD breaks the CHECK, so the failure comes after KEEP was deleted and A
  // inserted; both changes must be rolled back.
  FormulaExtraPropMap props{{"A", &a}, {"BAD", &bad}};
  char err[1024] = "";
  EXPECT_FALSE(SaveFormulaExtraPropToDB(nullptr, &m.f, &props, err));
  EXPECT_STREQ(err, "CHECK constraint failed: line_name != 'BAD'");
  EXPECT_EQ(Cell(store_, "select group_concat(line_name) from dec"), "KEEP");
}
