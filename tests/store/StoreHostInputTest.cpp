// The exported store functions called with null pointers, negative counts and records a
// host left half-filled: each returns its failure value and never crashes.
#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "tests/support/StoreFixture.h"

using namespace storetest;

namespace {

class StoreHostInput : public StoreTest {};

}  // namespace

TEST_F(StoreHostInput, NullPointersGiveTheFailureValue) {
  UseNewStore(13);
  sqlite3* db = Open();
  char err[1024] = "";
  // The text starts non-empty, so finding it empty afterwards shows that Para2Str cleared the
  // output even though it had no parameters to write.
  std::string text = "kept";

  Para2Str(2, nullptr, &text);
  EXPECT_EQ(text, "");
  Para2Str(1, nullptr, nullptr);
  // The starting 5 is a marker: a count of 0 afterwards proves that Str2Para wrote the output on
  // its failure path and did not merely leave it alone.
  int count = 5;
  EXPECT_EQ(Str2Para(nullptr, "N,1,2,3,4,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5,5", &count), nullptr);
  EXPECT_EQ(count, 0);
  VQHELPER::CAllocRegistry reg;
  EXPECT_EQ(Str2Para(&reg, nullptr, &count), nullptr);
  YPos2Str(3, nullptr, &text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(Str2YPos(nullptr, nullptr, 10), 0);
  // A call without an expectation, here and further down, has no result to compare. The check is
  // that it returns at all, since a crash would end the whole test run.
  SplitString(nullptr, ',', nullptr);
  EXPECT_FALSE(IsParaExist(3, nullptr, "N", -1));
  SetUserParaToDefault(nullptr);

  EXPECT_EQ(FORMULA_DB_GetFormulaSimpleListByHandle(nullptr, err, sizeof err), nullptr);
  EXPECT_EQ(GetFormulaFromDBWithOpenHandle(nullptr, 0, db, err), nullptr);
  EXPECT_EQ(GetFormulaFromDBWithOpenHandle("X", 0, nullptr, err), nullptr);
  EXPECT_EQ(FORMULA_DB_GetCount(nullptr), 0);
  EXPECT_EQ(FORMULA_DB_GetFormula(nullptr, 0), nullptr);
  EXPECT_EQ(FORMULA_DB_GetFormulaByName(nullptr, 0, "X"), nullptr);
  EXPECT_EQ(GetFormula(nullptr, 1), nullptr);
  EXPECT_EQ(FindFormulaIndexByName(nullptr, "X"), -1);
  EXPECT_FALSE(IsFormulaExist(nullptr, 0, "X", -1));
  SaveFormula(nullptr, nullptr);
  DeleteFormula(nullptr, 1);
  FORMULA_DB_ReleaseFormulaList(nullptr);
  FORMULA_DB_ReleaseFormula(nullptr);
  FORMULA_DB_ReleaseExtraProps(nullptr);

  // The list must exist even when the caller gives no place for an error text, because the calls
  // below need a real list to pair with null names and a null record. The new store holds no
  // formulas, so the count of 0 at the end of this group also shows that saving a null record
  // added nothing.
  CFormulaList* list = FORMULA_DB_GetFormulaList(nullptr, 0);  // no message buffer at all
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(FORMULA_DB_GetFormulaByName(list, 0, nullptr), nullptr);
  EXPECT_EQ(FindFormulaIndexByName(list, nullptr), -1);
  EXPECT_FALSE(IsFormulaExist(list, 0, nullptr, -1));
  SaveFormula(list, nullptr);
  EXPECT_EQ(FORMULA_DB_GetCount(list), 0);

  EXPECT_FALSE(SaveFormulaToDB(nullptr, err));
  EXPECT_FALSE(SaveFormulaToDBWithOpenHandle(nullptr, err, db));
  EXPECT_FALSE(SaveFormulaListToDB(nullptr, nullptr));
  // A vector that exists but holds a null entry is a separate case from the null vector above: the
  // check has to be made for the elements too.
  std::vector<FORMULA*> withNull = {nullptr};
  EXPECT_FALSE(SaveFormulaListToDB(&withNull, err));
  EXPECT_FALSE(DeleteFormulaFromDBWithOpenHandle(1, nullptr, nullptr));
  EXPECT_FALSE(DeleteFormulaFromDBWithOpenHandleByName(nullptr, 0, db, nullptr));
  // Deleting an fid that no row has counts as success, because a DELETE that matches nothing is no
  // SQL error. The call above fails only for want of a connection.
  EXPECT_TRUE(DeleteFormulaFromDBWithOpenHandle(12345, db, nullptr));
  EXPECT_FALSE(SaveFormulaExtraPropToDB(db, nullptr, nullptr, err));
  EXPECT_EQ(ReadFormulaExtraPropFormDB(db, 1, nullptr), nullptr);

  EXPECT_FALSE(FORMULA_DB_ModifyVersion(14, nullptr));
  // This look-up answers -1 for "not found", so a caller must compare with -1 and not treat the
  // result as a boolean.
  EXPECT_EQ(FORMULA_DB_IsExistFormula(nullptr, 0, "X"), -1);
  EXPECT_EQ(FORMULA_DB_IsExistFormula(db, 0, nullptr), -1);
  EXPECT_FALSE(FORMULA_DB_IsSystemFormula(nullptr, 0, "X"));
  EXPECT_FALSE(FORMULA_DB_IsSystemFormula(db, 0, nullptr));
  EXPECT_FALSE(IsExistDatabaseElement(db, 0, nullptr, nullptr, 0));
  FORMULA_DB_ChangePara(nullptr, nullptr, nullptr, nullptr, err, sizeof err);
  // These two are the exception to the test's name: with null arguments they report SQLITE_OK, as
  // having nothing to do is no error.
  EXPECT_EQ(FORMULA_DB_ExecQuery(nullptr, db, nullptr, 0), SQLITE_OK);
  EXPECT_EQ(FORMULA_DB_Trans_exec(db, nullptr), SQLITE_OK);

  EXPECT_FALSE(ExportFormula(nullptr, nullptr, nullptr));
  EXPECT_EQ(ImportFormula(nullptr, nullptr), nullptr);
  EXPECT_EQ(FORMULA_DB_OpenDatabaseByFullpath(nullptr, nullptr), nullptr);
  Formula_GetDBPath(nullptr);  // the path is computed; there is nowhere to put the text
  EXPECT_EQ(FORMULA_Init2(nullptr, 3), 0);
  EXPECT_FALSE(FORMULA_SetCipherPassphrase(""));
}

TEST_F(StoreHostInput, CountsOutOfRangeAreClampedOrRefused) {
  UseNewStore(12);
  std::string text = "kept";
  FORMULA_PARA p;
  std::memset(&p, 0, sizeof p);
  Para2Str(-5, &p, &text);
  EXPECT_EQ(text, "");
  // INT_MIN has no positive counterpart in an int, so code that negated the count to clamp it
  // would overflow here, though it would pass with -5.
  Para2Str(INT_MIN, &p, &text);
  EXPECT_EQ(text, "");
  double v[2] = {1, 2};
  YPos2Str(-1, v, &text);
  EXPECT_EQ(text, "");
  // The sevens are markers. Had the negative capacity been ignored, out[0] would have become 1,
  // the first number in the text.
  double out[2] = {7, 7};
  EXPECT_EQ(Str2YPos("1,2,3", out, -3), 0);
  EXPECT_EQ(out[0], 7.0);
  EXPECT_FALSE(IsParaExist(-1, &p, "", -1));
  // The digits name a day in May, which is quarter 2, so the 1 is the fallback for a value that is
  // no date. The next two inputs need the same fallback before any conversion, since casting 1e300
  // or NaN to an int is undefined in C++.
  EXPECT_EQ(get_quarter(-20130515.0), 1);
  EXPECT_EQ(get_quarter(1e300), 1);
  EXPECT_EQ(get_quarter(std::numeric_limits<double>::quiet_NaN()), 1);
  char err[1024] = "";
  CFormulaList* list = FORMULA_DB_GetFormulaList(err, -7);
  ASSERT_NE(list, nullptr);
  // The extreme indexes catch a bounds check that does arithmetic on the index, which could wrap
  // round, instead of comparing it directly.
  EXPECT_EQ(FORMULA_DB_GetFormula(list, INT_MIN), nullptr);
  EXPECT_EQ(FORMULA_DB_GetFormula(list, INT_MAX), nullptr);
  EXPECT_EQ(FORMULA_Init2(u"/x", -4), 0);

  // A record whose counts were never written: negative and huge counts are clamped, a
  // count without its array reads as none.
  OwnedFormula m(0, "Counts", "X:1;");
  m.f.paracount = 3;
  m.f.para = nullptr;
  m.f.yposcount = -9;
  m.f.ypos2count = 1000;
  char* noText = nullptr;
  m.f.help = noText;
  m.f.flag = noText;
  ASSERT_TRUE(SaveFormulaToDB(&m.f, err)) << err;
  // The third column counts commas as the length of ypos2 minus its length without them: "1,2,3,4"
  // would give 7 - 4 = 3. So the count of 1000 was cut to four values.
  auto rows = Rows(store_, "select para, ypos, length(ypos2) - length(replace(ypos2, ',', '')), help, flag "
                           "from formula where name='Counts'");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "");
  EXPECT_EQ(rows[0][1], "");
  EXPECT_EQ(rows[0][2], "3");  // four values: three commas
  EXPECT_EQ(rows[0][3], "");
  EXPECT_EQ(rows[0][4], "");
  // The same record is saved a second time, now with a negative count as well as no array; only
  // success is checked.
  m.f.paracount = -2;
  ASSERT_TRUE(SaveFormulaToDB(&m.f, err)) << err;
}

TEST_F(StoreHostInput, UnterminatedFixedFieldsAreReadWithinTheirWidth) {
  UseNewStore(12);
  OwnedFormula m(0, "", "X:1;");
  std::memset(m.f.name, 'N', sizeof m.f.name);  // 50 bytes, no terminator
  std::memset(m.f.des, 'D', sizeof m.f.des);
  m.AddPara("P", 1);
  std::memset(m.params[0].name, 'P', sizeof m.params[0].name);
  m.Sync();
  char err[1024] = "";
  ASSERT_TRUE(SaveFormulaToDB(&m.f, err)) << err;
  // The row is found through the fid that the record holds after the save.
  auto rows = Rows(store_, "select name, des, para from formula where fid=" + std::to_string(m.f.fid));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], std::string(50, 'N'));
  EXPECT_EQ(rows[0][1], std::string(100, 'D'));
  // The comma right after the fiftieth P shows that reading stopped at the field's width and did
  // not run on into the parameter's next member.
  EXPECT_EQ(rows[0][2].substr(0, 51), std::string(50, 'P') + ",");
  // Read back, each is cut to its field and terminated.
  CFormulaList* list = FORMULA_DB_GetFormulaList(err, sizeof err);
  ASSERT_EQ(FORMULA_DB_GetCount(list), 1);
  FORMULA* f = FORMULA_DB_GetFormula(list, 0);
  // A field of 50 bytes keeps 49 characters and the terminator, so a name that fills its field
  // loses its last character on the way through the store. The same holds for des, 100 to 99.
  EXPECT_EQ(std::string(f->name), std::string(49, 'N'));
  EXPECT_EQ(std::string(f->des), std::string(99, 'D'));
  // The unary plus hands the macro a plain value. It takes its arguments by reference, which a
  // packed member or bit-field would not allow.
  ASSERT_EQ(+f->paracount, 1);
  EXPECT_EQ(std::string(f->para[0].name), std::string(49, 'P'));
}
