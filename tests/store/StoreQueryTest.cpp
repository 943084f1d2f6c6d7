// Store version row and the small queries.
#include <gtest/gtest.h>

#include "tests/support/StoreFixture.h"

using namespace storetest;

namespace {
class StoreQuery : public StoreTest {};
}  // namespace

TEST_F(StoreQuery, VersionRowReadAndWritten) {
  UseNewStore(0);  // no version row
  EXPECT_EQ(FORMULA_DB_GetDBVersion(), 0);
  sqlite3* db = Open();
  ASSERT_TRUE(FORMULA_DB_ModifyVersion(13, db));
  EXPECT_EQ(FORMULA_DB_GetDBVersion(), 13);
  ASSERT_TRUE(FORMULA_DB_ModifyVersion(14, db));
  EXPECT_EQ(FORMULA_DB_GetDBVersion(), 14);
  EXPECT_EQ(Cell(store_, "select count(*) from formula where name='@version'"), "1");
  EXPECT_EQ(Cell(store_, "select type is null and fid is not null from formula where name='@version'"), "1");
  EXPECT_EQ(FORMULA_GetVersion(), 0);  // the process-wide version is not changed

  // A row holding "0" is updated in place, never doubled.
  Exec(store_, "update formula set src='0' where name='@version'");
  ASSERT_TRUE(FORMULA_DB_ModifyVersion(15, db));
  EXPECT_EQ(Cell(store_, "select count(*) from formula where name='@version'"), "1");
  EXPECT_EQ(FORMULA_DB_GetDBVersion(), 15);
  EXPECT_FALSE(FORMULA_DB_ModifyVersion(15, nullptr));
}

TEST_F(StoreQuery, VersionOfStoresThatCannotBeRead) {
  std::memset(g_szDbPath, 0, kDbPathSize);
  std::memcpy(g_szDbPath, store_.data(), store_.size());
  EXPECT_EQ(FORMULA_DB_GetDBVersion(), -1);  // no file
  FILE* f = std::fopen(store_.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("this is not a database, just some text long enough to be a header....", f);
  std::fclose(f);
  EXPECT_EQ(FORMULA_DB_GetDBVersion(), -1);
  std::filesystem::remove(store_);
  Exec(store_, "CREATE TABLE other(x)");
  EXPECT_EQ(FORMULA_DB_GetDBVersion(), -1);
  std::filesystem::remove(store_);
  MakeStore(0);
  Exec(store_, "INSERT INTO formula (name, src) VALUES('@version', 'x13')");
  EXPECT_EQ(FORMULA_DB_GetDBVersion(), 0);
}

TEST_F(StoreQuery, ExistenceAndSystemFlag) {
  UseNewStore(12);
  Exec(store_,
       "INSERT INTO formula (type,name,flag) VALUES(0,'SYS',' [s] ');"
       "INSERT INTO formula (type,name,flag) VALUES(0,'NOTSYS','[SYS]');"
       "INSERT INTO formula (type,name,flag) VALUES(0,'O''Q',NULL);"
       "INSERT INTO formula (type,name,flag) VALUES(1,'数[s]',' 数[S]');");
  sqlite3* db = Open();
  EXPECT_TRUE(FORMULA_DB_IsSystemFormula(db, 0, "SYS"));
  EXPECT_FALSE(FORMULA_DB_IsSystemFormula(db, 0, "NOTSYS"));
  EXPECT_FALSE(FORMULA_DB_IsSystemFormula(db, 0, "O'Q"));
  EXPECT_FALSE(FORMULA_DB_IsSystemFormula(db, 0, "MISSING"));
  EXPECT_TRUE(FORMULA_DB_IsSystemFormula(db, 1, "数[s]"));
  EXPECT_FALSE(FORMULA_DB_IsSystemFormula(db, 1, "SYS"));

  const std::string fid = Cell(store_, "select fid from formula where name='O''Q'");
  EXPECT_EQ(std::to_string(FORMULA_DB_IsExistFormula(db, 0, "O'Q")), fid);
  EXPECT_EQ(FORMULA_DB_IsExistFormula(db, 1, "O'Q"), -1);
  EXPECT_EQ(FORMULA_DB_IsExistFormula(db, 0, "' or 1=1 --"), -1);
  EXPECT_EQ(FORMULA_DB_IsExistFormula(nullptr, 0, "SYS"), -1);
}

TEST_F(StoreQuery, DatabaseElements) {
  UseNewStore(12);
  sqlite3* db = Open();
  char err[64] = "";
  EXPECT_TRUE(IsExistDatabaseElement(db, 0, "formula", err, sizeof err));
  EXPECT_FALSE(IsExistDatabaseElement(db, 1, "formula", err, sizeof err));
  EXPECT_FALSE(IsExistDatabaseElement(db, 0, "nothing", err, sizeof err));
  Exec(store_, "CREATE INDEX by_name ON formula(name)");
  EXPECT_TRUE(IsExistDatabaseElement(db, 1, "by_name", err, sizeof err));
  EXPECT_FALSE(IsExistDatabaseElement(db, 7, "by_name", err, sizeof err));
  EXPECT_FALSE(IsExistDatabaseElement(nullptr, 0, "formula", err, sizeof err));
  EXPECT_STRNE(err, "");
}

TEST_F(StoreQuery, ChangeParaWritesOnlyTheParameterText) {
  UseNewStore(12);
  OwnedFormula m(0, "KDJ", "K:1;");
  m.AddPara("N", 9);
  char err[1024] = "";
  ASSERT_TRUE(SaveFormulaToDB(&m.f, err)) << err;
  m.params[0].def = 14;
  m.src = "changed";
  m.Sync();
  err[0] = '\0';
  FORMULA_DB_ChangePara(&m.f, nullptr, nullptr, nullptr, err, sizeof err);
  EXPECT_STREQ(err, "");
  EXPECT_EQ(Cell(store_, "select para from formula where name='KDJ'").substr(0, 23), "N,1.00,100.00,14.00,1.0");
  EXPECT_EQ(Cell(store_, "select src from formula where name='KDJ'"), "K:1;");
  FORMULA* listed = FORMULA_DB_GetFormulaByName(FORMULA_DB_GetFormulaList(err, sizeof err), 0, "KDJ");
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(+listed->para[0].def, 14.0);

  std::strcpy(m.params[0].name, "N;2");
  FORMULA_DB_ChangePara(&m.f, nullptr, nullptr, nullptr, err, sizeof err);
  EXPECT_STREQ(err, "参数名不能包含逗号或分号");
  EXPECT_EQ(Cell(store_, "select para from formula where name='KDJ'").substr(0, 2), "N,");
}

TEST_F(StoreQuery, ChangeParaOfAFormulaWithoutARowSaysSo) {
  // err is written only on failure, so a caller that cleared it reads an empty text as
  // "stored": a change that reached no row must not look like that.
  UseNewStore(12);
  OwnedFormula m(0, "NoRow", "K:1;");
  m.AddPara("N", 9);
  for (int fid : {-1, 77}) {
    m.f.fid = fid;
    char err[1024] = "";
    FORMULA_DB_ChangePara(&m.f, nullptr, nullptr, nullptr, err, sizeof err);
    EXPECT_EQ(std::string(err), "要更新的公式不存在(fid:" + std::to_string(fid) + ")");
  }
  EXPECT_EQ(Cell(store_, "select count(*) from formula where para is not null"), "0");
}

TEST_F(StoreQuery, ExecQueryRunsTheCallersSql) {
  UseNewStore(12);
  sqlite3* db = Open();
  char err[32] = "";
  EXPECT_NE(FORMULA_DB_ExecQuery("selec nonsense", db, err, sizeof err), SQLITE_OK);
  EXPECT_STREQ(err, "near \"selec\": syntax error");
  EXPECT_EQ(FORMULA_DB_ExecQuery("insert into formula (name) values('viaHandle')", db, err, sizeof err), SQLITE_OK);
  EXPECT_EQ(FORMULA_DB_ExecQuery("insert into formula (name) values('viaStore')", nullptr, err, sizeof err),
            SQLITE_OK);
  EXPECT_EQ(Cell(store_, "select count(*) from formula where name like 'via%'"), "2");
  char tiny[8] = "";
  EXPECT_NE(FORMULA_DB_ExecQuery("selec nonsense", db, tiny, sizeof tiny), SQLITE_OK);
  EXPECT_STREQ(tiny, "near \"s");  // cut to the buffer
  EXPECT_EQ(FORMULA_DB_Trans_exec(db, "BEGIN; DELETE FROM formula; ROLLBACK;"), SQLITE_OK);
  EXPECT_EQ(Cell(store_, "select count(*) from formula where name like 'via%'"), "2");
  EXPECT_NE(FORMULA_DB_Trans_exec(nullptr, "select 1"), SQLITE_OK);
  EXPECT_EQ(LoadDatabaseByMemory(), nullptr);
  EXPECT_TRUE(UnloadDatabaseToFile());
}
