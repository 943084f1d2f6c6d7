// The list reader against its oracle: every record of the cached list equals, in every field a
// host can read, the record that the plain row-to-record conversion (a table of the rows,
// RecordFromRow, the line properties of one fid's own query) makes of the same row, over
// rows that stress each rule: cut texts, GBK boundaries, zero bytes, numbers in odd forms,
// malformed parameter items, long texts and odd dec rows.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/StoreFixture.h"
#include "store/ExtraProps.h"
#include "store/FormulaCipher.h"
#include "store/FormulaRecord.h"
#include "store/QueryTable.h"
#include "store/SqlStatement.h"

using namespace storetest;

namespace {

// Makes an SQL text literal by doubling inner quotes, so It's becomes 'It''s'. Without that the
// quote would end the literal early and break the whole script.
std::string Lit(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// A parameter item of n fields, its numbers taken from a list of odd forms.
std::string Item(const std::string& name, int fields, std::mt19937& rng) {
  static const char* const kNumbers[] = {"12.00", "1e3", " 5", "0x10", "inf", "-nan", "-", "", "12abc",
                                         "-0.00", "1.5E-3", "99999999999999999999", "3.14159"};
  // The name counts as the first field, so fields = 25 gives the name and 24 numbers.
  std::string item = name;
  for (int k = 1; k < fields; ++k) item += std::string(",") + kNumbers[rng() % (sizeof kNumbers / sizeof *kNumbers)];
  return item;
}

class StoreListOracle : public StoreTest {
 protected:
  // Rows of many kinds; the same seed gives the same store.
  void FillStore() {
    // A fixed seed lets a failure be run again, and gives versions 12 and 13 the same rows to
    // read.
    std::mt19937 rng(20270104);
    const std::string gbkName = std::string(24, 'A') + "指标公式名称很长很长的";  // crosses 49 bytes mid-character
    // The CAST entry is an SQL expression that yields a text with a zero byte inside. It must stay
    // last, because the random choice below leaves out the last entry.
    const std::vector<std::string> names = {"MA", gbkName, "It's", std::string(80, 'Z'), "CAST(X'41004243' AS TEXT)"};
    const std::vector<std::string> texts = {"NULL", "''", "'plain'", Lit(std::string(150, 'd')),
                                            Lit(std::string(97, 'x') + "说明"), "CAST(X'61006263' AS TEXT)",
                                            Lit(std::string(40000, 's')), Lit(std::string(300, 't'))};
    const std::vector<std::string> ints = {"0", "3", "'3x'", "2.9", "99999999999", "-99999999999", "NULL", "' 7'"};
    const std::vector<std::string> ypos = {"NULL", "''", "'20,80,'", "'1,2,3,4,5,6,7,8,9,10,11'", "'abc'",
                                           "'1e2,-3'", "'5,,'"};
    // One transaction around all the inserts. Otherwise SQLite would commit every row on its own,
    // which is far slower.
    std::string sql = "BEGIN;";
    for (int i = 0; i < 3000; ++i) {
      auto pick = [&](const std::vector<std::string>& v) { return v[rng() % v.size()]; };
      // Row 4 takes the CAST expression as it stands, since quoting it would store its source
      // text. The other rows get a quoted name with i appended, which keeps names distinct. The
      // test pairs records by position after sorting by name, so equal names could come in a
      // different order in the two reads.
      std::string name = i < static_cast<int>(names.size()) && names[static_cast<size_t>(i)].rfind("CAST", 0) == 0
                             ? names[static_cast<size_t>(i)]
                             : Lit(names[rng() % (names.size() - 1)] + std::to_string(i));
      std::string para;
      switch (rng() % 6) {
        case 0: para = "NULL"; break;
        case 1: para = "''"; break;
        case 2: para = Lit(Item("N", 25, rng)); break;
        case 3: para = Lit(Item("N", 25, rng) + ";" + Item(std::string(60, 'p'), 25, rng) + ";"); break;
        // One item has a field fewer than the usual 25 and one a field more, with an empty item
        // between them and a well-formed one in the middle. Both readers must agree on which of
        // them count.
        case 4: para = Lit(Item("A", 24, rng) + ";;" + Item("参数", 25, rng) + ";" + Item("B", 26, rng)); break;
        default: para = Lit(Item("M", 25, rng) + ";" + Item("K", 25, rng) + ";" + Item("L", 25, rng)); break;
      }
      sql += "INSERT INTO formula VALUES(NULL," + pick(ints) + "," + name + "," + pick(ints) + "," + pick(texts) +
             "," + pick(ints) + "," + para + "," + pick(texts) + "," + pick(ypos) + "," + pick(ypos) + "," +
             pick(texts) + "," + pick(texts) + "," + pick(texts) + "," + pick(texts) + ");";
      if (i % 3 == 0) {
        // Two lines, sometimes the same line name twice, sometimes a fid as text or real.
        const std::string fid = std::to_string(i + 2);
        // Expects formula i to have received fid i + 2. Row 0 writes its fid as the text '2', row
        // 3 as 5.0 and row 6 as plain 8, so the join meets three spellings of a key.
        const std::string fidCell = i % 9 == 0 ? Lit(fid) : (i % 9 == 3 ? fid + ".0" : fid);
        // For even i both rows are named DIF, so the readers must agree on which of the two is
        // kept; for odd i there are two separate lines.
        for (const char* line : {"DIF", i % 2 == 0 ? "DIF" : "DEA"}) {
          sql += "INSERT INTO dec VALUES(" + fidCell + ",0,'n','" + line + "'," + pick(ints) + ",2,255,1,0," +
                 (rng() % 2 ? "0.12346" : "'x'") + "," + pick(texts) + ",'b',NULL,1,2,3,0.25,NULL,1e300);";
        }
      }
    }
    // No formula reaches this fid, so the row must not turn up in any record.
    sql += "INSERT INTO dec VALUES(999999,0,'n','ORPHAN',1,2,3,4,5,0.5,'a','b','c',1,2,3,1,2,3);COMMIT;";
    Exec(store_, sql);
  }
};

// Gives a null pointer its own mark, so that null and the empty text count as different.
std::string Text(const char* t) { return t == nullptr ? "<null>" : std::string(t); }

// Every field a host reads, side by side.
void ExpectSameRecord(const FORMULA& listed, const FORMULA& oracle) {
  // The plus makes a plain value of the field, so EXPECT_EQ binds its references to a copy and not
  // to the field inside the record.
  EXPECT_EQ(+listed.fid, +oracle.fid);
  EXPECT_EQ(+listed.type, +oracle.type);
  // Takes the whole array, so the bytes after the terminator must agree too.
  EXPECT_EQ(std::string(listed.name, sizeof listed.name), std::string(oracle.name, sizeof oracle.name));
  EXPECT_EQ(std::string(listed.des, sizeof listed.des), std::string(oracle.des, sizeof oracle.des));
  EXPECT_EQ(+listed.subtype, +oracle.subtype);
  EXPECT_EQ(+listed.drawtype, +oracle.drawtype);
  // Must stop here on a difference, because the memcmp below reads this many items from both
  // records.
  ASSERT_EQ(+listed.paracount, +oracle.paracount);
  EXPECT_EQ(listed.para == nullptr, oracle.para == nullptr);
  if (listed.paracount > 0) {
    // Compares bytes, not numbers: two equal NaN patterns pass, while -0.0 and 0.0 differ.
    EXPECT_EQ(std::memcmp(listed.para, oracle.para, sizeof(FORMULA_PARA) * static_cast<size_t>(listed.paracount)), 0);
  }
  EXPECT_EQ(+listed.yposcount, +oracle.yposcount);
  // Covers all 80 bytes, including entries beyond yposcount.
  EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&listed) + offsetof(FORMULA, ypos),
                        reinterpret_cast<const char*>(&oracle) + offsetof(FORMULA, ypos), 80),
            0);
  EXPECT_EQ(+listed.ypos2count, +oracle.ypos2count);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&listed) + offsetof(FORMULA, ypos2),
                        reinterpret_cast<const char*>(&oracle) + offsetof(FORMULA, ypos2), 32),
            0);
  EXPECT_EQ(Text(listed.pwd), Text(oracle.pwd));
  EXPECT_EQ(Text(listed.src), Text(oracle.src));
  EXPECT_EQ(Text(listed.paratip), Text(oracle.paratip));
  EXPECT_EQ(Text(listed.help), Text(oracle.help));
  EXPECT_EQ(Text(listed.flag), Text(oracle.flag));
  // The code below follows both pointers, so a null on one side has to end the comparison.
  ASSERT_EQ(listed.extraprops == nullptr, oracle.extraprops == nullptr);
  if (listed.extraprops == nullptr) return;
  ASSERT_EQ(listed.extraprops->size(), oracle.extraprops->size());
  for (auto a = listed.extraprops->begin(), b = oracle.extraprops->begin(); a != listed.extraprops->end(); ++a, ++b) {
    EXPECT_EQ(a->first, b->first);
    EXPECT_EQ(std::memcmp(a->second, b->second, sizeof(FORMULA_EXTRAPROP)), 0) << a->first;
  }
}

}  // namespace

TEST_F(StoreListOracle, EveryListedRecordEqualsThePlainConversionOfItsRow) {
  for (int version : {12, 13}) {
    SCOPED_TRACE(version);
    // Drops the list cached by the previous pass. Otherwise the second version would be handed the
    // records of the first.
    ReleaseGlobalFormulaList();
    std::filesystem::remove(store_);
    UseNewStore(version);
    FillStore();
    char err[1024] = "";
    CFormulaList* list = FORMULA_DB_GetFormulaList(err, sizeof err);
    ASSERT_NE(list, nullptr) << err;
    EXPECT_STREQ(err, "");

    sqlite3* db = Open();
    {  // the statement is finalised before the connection closes
      // Must select and sort as the list reader does, because record i of the list is compared
      // with row i of this table.
      SqlStatement query(db, "select * from formula where name != '@version' order by name asc");
      CQueryTable table;
      ASSERT_EQ(table.Load(query), SQLITE_OK);
      ASSERT_EQ(FORMULA_DB_GetCount(list), table.nRow);
      ASSERT_GT(table.nRow, 2900);
      int withProps = 0, withParams = 0;
      for (int i = 0; i < table.nRow; ++i, table.NextRow()) {
        RecordBlocks heap(nullptr);
        FORMULA* oracle = RecordFromRow(table, heap, true);
        // The oracle passes through the decryption step from version 13 on, as the listed records
        // do.
        if (version >= 13) DecryptFormulaText(oracle, nullptr, true);
        oracle->extraprops = ReadExtraProps(db, oracle->fid, nullptr);
        const FORMULA* listed = FORMULA_DB_GetFormula(list, i);
        ASSERT_NE(listed, nullptr);
        SCOPED_TRACE(testing::Message() << "row " << i << " fid " << oracle->fid);
        ExpectSameRecord(*listed, *oracle);
        withProps += oracle->extraprops != nullptr;
        withParams += oracle->paracount > 0;
        FORMULA_DB_ReleaseFormula(oracle);
        // A failed ASSERT in ExpectSameRecord leaves just that helper, so the loop checks here and
        // stops at the first differing row. The oracle has been released by then.
        if (HasFailure()) return;
      }
      // The store exercised what it was made for.
      EXPECT_GT(withProps, 900);
      // About four of six parameter cases hold a well-formed item, near 2000 of 3000 rows. The
      // bound guards against a comparison that passes because there was little to compare.
      EXPECT_GT(withParams, 1000);
    }
    CloseAll();
  }
}
