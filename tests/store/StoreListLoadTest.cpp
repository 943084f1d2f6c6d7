// The list reader joins table dec to the formulas in memory: for every definition of table
// dec a store may carry, each listed formula gets exactly the properties the query of its
// own fid ("SELECT * FROM dec WHERE fid = ?") finds, in that query's row order.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/StoreFixture.h"
#include "store/QueryTable.h"

using namespace storetest;

namespace {

// The oracle: the rows of one fid read with the plain query, converted by the store's
// reading rules (atol / atof of the text, texts cut to their fields), later line names in
// place of earlier ones. Kept as text so that a difference shows field by field.
std::map<std::string, std::string> ExpectedProps(const std::string& path, int fid) {
  std::map<std::string, std::string> expected;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return expected;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT * FROM dec WHERE fid = ?", -1, &stmt, nullptr) == SQLITE_OK) {
    sqlite3_bind_int(stmt, 1, fid);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::map<std::string, std::string> cells;
      for (int c = sqlite3_column_count(stmt) - 1; c >= 0; --c) {  // the first of a name wins
        const unsigned char* t = sqlite3_column_text(stmt, c);
        std::string name = sqlite3_column_name(stmt, c);
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        cells[name] = t == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(t));
      }
      // A text keeps what fits its field before the terminator, whole characters only.
      auto cut = [&](const char* name, size_t width) {
        const std::string& t = cells[name];
        size_t end = 0;
        while (end < t.size()) {
          const size_t step = static_cast<unsigned char>(t[end]) >= 0x81 && end + 1 < t.size() ? 2 : 1;
          if (end + step > width - 1) break;
          end += step;
        }
        return t.substr(0, end);
      };
      // atol's value, held at the 32-bit limits.
      auto num = [&](const char* name) {
        const long v = std::atol(cells[name].c_str());
        return std::to_string(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
      };
      auto real = [&](const char* name) { return std::to_string(std::atof(cells[name].c_str())); };
      const std::string line = cut("line_name", 40);
      expected[line] = line + "|" + num("line_type") + "|" + num("line_color_type") + "|" + num("line_color") +
                       "|" + num("line_width") + "|" + num("line_dist_type") + "|" + real("line_dist") + "|" +
                       cut("s_prop1", 20) + "|" + cut("s_prop2", 20) + "|" + cut("s_prop3", 20) + "|" +
                       num("i_prop1") + "|" + num("i_prop2") + "|" + num("i_prop3") + "|" + real("f_prop1") +
                       "|" + real("f_prop2") + "|" + real("f_prop3");
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return expected;
}

std::map<std::string, std::string> ListedProps(const FORMULA* f) {
  std::map<std::string, std::string> listed;
  if (f->extraprops == nullptr) return listed;
  for (const auto& [key, p] : *f->extraprops) {
    FORMULA_EXTRAPROP r;
    std::memcpy(&r, p, sizeof r);
    auto d = [](double v) { return std::to_string(v); };
    auto i = [](int v) { return std::to_string(v); };
    listed[key] = std::string(r.line_name) + "|" + i(r.line_type) + "|" + i(r.line_color_type) + "|" +
                  i(r.line_color) + "|" + i(r.line_width) + "|" + i(r.line_dist_type) + "|" + d(r.line_dist) +
                  "|" + r.s_prop1 + "|" + r.s_prop2 + "|" + r.s_prop3 + "|" + i(r.i_prop1) + "|" +
                  i(r.i_prop2) + "|" + i(r.i_prop3) + "|" + d(r.f_prop1) + "|" + d(r.f_prop2) + "|" +
                  d(r.f_prop3);
  }
  return listed;
}

// Formulas with fids 5, 6, 7 and 1000000; dec rows keyed in every way a fid cell can hold.
constexpr char kFormulas[] =
    "INSERT INTO formula VALUES(5,0,'FIVE',0,'',0,'','A:C;','','','','','','');"
    "INSERT INTO formula VALUES(6,0,'SIX',0,'',0,'','B:C;','','','','','','');"
    "INSERT INTO formula VALUES(7,1,'SEVEN',0,'',0,'','C:C>O;','','','','','','');"
    "INSERT INTO formula VALUES(1000000,0,'BIG',0,'',0,'','D:C;','','','','','','');";
constexpr char kRows[] =
    "INSERT INTO dec VALUES(5,0,'FIVE','MA1',1,2,255,3,0,0.5,'a''b','s2','',1,2,3,1.5,2.5,3.5);"
    "INSERT INTO dec VALUES(6,0,'SIX','L',1,0,0,1,0,1.25,'','','',0,0,0,0,0,0);"
    "INSERT INTO dec VALUES(5,0,'FIVE','MA2',4,0,0,1,0,0.12346,'长长长长长长长长长长','','',0,0,0,0,0,0);"
    "INSERT INTO dec VALUES('5',0,'FIVE','TXT',9,0,0,1,0,0,'','','',0,0,0,0,0,0);"
    "INSERT INTO dec VALUES('05',0,'FIVE','ZERO',9,0,0,1,0,0,'','','',0,0,0,0,0,0);"
    "INSERT INTO dec VALUES(6.0,0,'SIX','REAL',9,0,0,1,0,0,'','','',0,0,0,0,0,0);"
    "INSERT INTO dec VALUES(6.5,0,'SIX','HALF',9,0,0,1,0,0,'','','',0,0,0,0,0,0);"
    "INSERT INTO dec VALUES(5,0,'FIVE','MA1',7,7,7,7,7,7.0,'later','','',7,7,7,7,7,7);"
    "INSERT INTO dec VALUES(NULL,0,'X','NUL',9,0,0,1,0,0,'','','',0,0,0,0,0,0);"
    "INSERT INTO dec VALUES(99,0,'GONE','ORPHAN',9,0,0,1,0,0,'','','',0,0,0,0,0,0);"
    "INSERT INTO dec VALUES(1000000,0,'BIG','B',NULL,'12abc','9999999999',-5,' 3',NULL,NULL,'x',NULL,"
    "'1e3','-0',NULL,'2.5x','',NULL);";

const char* const kDecColumns =
    "type INTEGER, name TEXT, line_name TEXT, line_type INTEGER, line_color_type INTEGER, line_color "
    "INTEGER, line_width INTEGER, line_dist_type INTEGER, line_dist REAL, s_prop1 TEXT, s_prop2 TEXT, "
    "s_prop3 TEXT, i_prop1 INTEGER, i_prop2 INTEGER, i_prop3 INTEGER, f_prop1 REAL, f_prop2 REAL, f_prop3 REAL";

struct DecDefinition {
  const char* label;
  std::string create;         // table dec (empty: none)
  const char* rows = "dec";    // where the rows are inserted
};

class StoreListLoad : public StoreTest, public ::testing::WithParamInterface<DecDefinition> {};

}  // namespace

TEST_P(StoreListLoad, EachFormulaGetsWhatItsOwnQueryFinds) {
  const DecDefinition& def = GetParam();
  MakeStore(12, false);
  UseStore(12);
  Exec(store_, std::string(kFormulas) + def.create);
  if (!def.create.empty()) {
    std::string rows = kRows;
    const std::string from = "INSERT INTO dec ", to = std::string("INSERT INTO ") + def.rows + " ";
    for (size_t at = rows.find(from); at != std::string::npos; at = rows.find(from, at + to.size()))
      rows.replace(at, from.size(), to);
    Exec(store_, rows);
  }
  char err[1024] = "";
  CFormulaList* list = FORMULA_DB_GetFormulaList(err, sizeof err);
  ASSERT_NE(list, nullptr) << err;
  ASSERT_EQ(FORMULA_DB_GetCount(list), 4);
  for (int i = 0; i < FORMULA_DB_GetCount(list); ++i) {
    const FORMULA* f = FORMULA_DB_GetFormula(list, i);
    const auto expected = ExpectedProps(store_, f->fid);
    EXPECT_EQ(ListedProps(f), expected) << def.label << " fid " << f->fid;
    // No rows: no map at all, as the single-formula read gives.
    EXPECT_EQ(f->extraprops == nullptr, expected.empty()) << def.label << " fid " << f->fid;
  }
}

namespace {
class StoreListJoin : public StoreTest {};
}  // namespace

// The joins of the integer definition worked out by hand.
TEST_F(StoreListJoin, PropertiesOfTheIntegerDefinitionByHand) {
  MakeStore(12, false);
  UseStore(12);
  Exec(store_, std::string(kFormulas) + "CREATE TABLE dec (fid INTEGER, " + kDecColumns + ");" + kRows);
  char err[1024] = "";
  CFormulaList* list = FORMULA_DB_GetFormulaList(err, sizeof err);
  ASSERT_NE(list, nullptr) << err;
  auto props = [&](const char* name) { return ListedProps(FORMULA_DB_GetFormulaByName(list, 0, name)); };
  // fid 5: MA1 from its later row; '5' and '05' become the integer 5 in an INTEGER column.
  const std::string chars9 = "长长长长长长长长长";  // 18 bytes: the tenth character does not fit
  EXPECT_EQ(props("FIVE"), (std::map<std::string, std::string>{
                               {"MA1", "MA1|7|7|7|7|7|7.000000|later|||7|7|7|7.000000|7.000000|7.000000"},
                               {"MA2", "MA2|4|0|0|1|0|0.123460|" + chars9 + "|||0|0|0|0.000000|0.000000|0.000000"},
                               {"TXT", "TXT|9|0|0|1|0|0.000000||||0|0|0|0.000000|0.000000|0.000000"},
                               {"ZERO", "ZERO|9|0|0|1|0|0.000000||||0|0|0|0.000000|0.000000|0.000000"}}));
  // fid 6: 6.0 is stored as 6, 6.5 matches no formula.
  EXPECT_EQ(props("SIX"), (std::map<std::string, std::string>{
                              {"L", "L|1|0|0|1|0|1.250000||||0|0|0|0.000000|0.000000|0.000000"},
                              {"REAL", "REAL|9|0|0|1|0|0.000000||||0|0|0|0.000000|0.000000|0.000000"}}));
  EXPECT_EQ(+FORMULA_DB_GetFormulaByName(list, 1, "SEVEN")->extraprops, nullptr);
  // Odd cells: NULL reads 0, '12abc' as atol reads it, a too large integer at the 32-bit
  // limit, '1e3' stored by the INTEGER column as 1000, '2.5x' as atof reads it.
  EXPECT_EQ(props("BIG"), (std::map<std::string, std::string>{
                              {"B", "B|0|12|2147483647|-5|3|0.000000||x||1000|0|0|2.500000|0.000000|0.000000"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Definitions, StoreListLoad,
    ::testing::Values(
        DecDefinition{"integer", std::string("CREATE TABLE dec (fid INTEGER, ") + kDecColumns + ");"},
        DecDefinition{"indexed", std::string("CREATE TABLE dec (fid INTEGER, ") + kDecColumns +
                                     "); CREATE INDEX dec_fid ON dec(fid, line_name);"},
        DecDefinition{"text", std::string("CREATE TABLE dec (fid TEXT, ") + kDecColumns + ");"},
        DecDefinition{"varchar", std::string("CREATE TABLE dec (fid VARCHAR(10), ") + kDecColumns + ");"},
        DecDefinition{"untyped", std::string("CREATE TABLE dec (fid, ") + kDecColumns + ");"},
        DecDefinition{"real", std::string("CREATE TABLE dec (fid REAL, ") + kDecColumns + ");"},
        DecDefinition{"numeric", std::string("CREATE TABLE dec (fid NUMERIC, ") + kDecColumns + ");"},
        DecDefinition{"upper-case names", std::string("CREATE TABLE dec (FID INTEGER, ") + kDecColumns + ");"},
        DecDefinition{"without rowid", std::string("CREATE TABLE dec (fid INTEGER, ") + kDecColumns +
                                           ", PRIMARY KEY(line_name, line_width)) WITHOUT ROWID;"},
        DecDefinition{"view", std::string("CREATE TABLE dec_rows (fid INTEGER, ") + kDecColumns +
                                  "); CREATE VIEW dec AS SELECT * FROM dec_rows;",
                      "dec_rows"},
        DecDefinition{"none", ""}),
    [](const ::testing::TestParamInfo<DecDefinition>& info) {
      std::string name;
      for (const char* p = info.param.label; *p != '\0'; ++p)
        name += (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') ? *p : '_';
      return name;
    });
