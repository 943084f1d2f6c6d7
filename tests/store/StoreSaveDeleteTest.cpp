// Saving and deleting stored formulas.
#include <gtest/gtest.h>

#include "tests/support/StoreFixture.h"
#include "runtime/Clock.h"

using namespace storetest;

namespace {

constexpr char kPasswordHex[] = "A184418E556C209126593DA7E46909A8";      // "abc12", see StoreCipherTest
constexpr char kSource16Hex[] = "F642C6D60C77963E337238F7C9EF2648";      // "MA5:MA(CLOSE,5);" under it

LocalClock FixedClock() { return LocalClock{2013, 5, 8, 9, 5, 3, 0, 3}; }

class StoreSave : public StoreTest {};
class StoreDelete : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    SetClockSourceForTesting(&FixedClock);
  }
  void TearDown() override {
    SetClockSourceForTesting(nullptr);
    StoreTest::TearDown();
  }
};


}  // namespace

TEST_F(StoreSave, InsertSetsFidAndUpdateRewritesTheRow) {
  UseNewStore(12);
  OwnedFormula m(0, "MACD", "DIF:EMA(C,12)-EMA(C,26);");
  m.AddPara("SHORT", 12);
  m.AddPara("LONG", 26);
  SetYPos(m.f, {20, 80});
  m.f.subtype = 4;
  m.f.drawtype = 5;
  char err[1024] = "";
  ASSERT_TRUE(SaveFormulaToDB(&m.f, err)) << err;
  ASSERT_GT(+m.f.fid, 0);
  const std::string fid = std::to_string(m.f.fid);
  auto rows = Rows(store_, "select type,name,subtype,drawtype,para,src,ypos,ypos2 from formula where fid=" + fid);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "0");
  EXPECT_EQ(rows[0][2], "4");
  EXPECT_EQ(rows[0][3], "5");
  EXPECT_EQ(rows[0][4].substr(0, 34), "SHORT,1.00,100.00,12.00,1.00,12.00");
  EXPECT_NE(rows[0][4].find(";LONG,1.00,100.00,26.00"), std::string::npos);
  EXPECT_EQ(rows[0][5], "DIF:EMA(C,12)-EMA(C,26);");
  EXPECT_EQ(rows[0][6], "20.00,80.00");
  EXPECT_EQ(rows[0][7], "");

  const int firstFid = m.f.fid;
  m.src = "DIF:EMA(C,10);";
  m.Sync();
  m.f.type = 2;  // the type is never rewritten
  ASSERT_TRUE(SaveFormulaToDB(&m.f, err)) << err;
  EXPECT_EQ(+m.f.fid, firstFid);
  EXPECT_EQ(Cell(store_, "select count(*) from formula where name!='@version'"), "1");
  EXPECT_EQ(Cell(store_, "select src from formula where fid=" + fid), "DIF:EMA(C,10);");
  EXPECT_EQ(Cell(store_, "select type from formula where fid=" + fid), "0");
}

TEST_F(StoreSave, QuotesAndGbkTextsAreStoredUnchanged) {
  UseNewStore(12);
  OwnedFormula m(1, "O'Neil选股", "X:C>O';");
  m.SetDes("It's \"quoted\"; 说明");
  m.flag = "[S]'";
  m.help = "help'';--";
  m.paratip = "tip'";
  m.AddPara("N'", 5);
  m.Sync();
  char err[1024] = "";
  ASSERT_TRUE(SaveFormulaToDB(&m.f, err)) << err;

  sqlite3* db = Open();
  FORMULA* back = GetFormulaFromDBWithOpenHandle("O'Neil选股", 1, db, err);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->name, "O'Neil选股");
  EXPECT_STREQ(back->des, "It's \"quoted\"; 说明");
  EXPECT_STREQ(back->src, "X:C>O';");
  EXPECT_STREQ(back->flag, "[S]'");
  EXPECT_STREQ(back->help, "help'';--");
  EXPECT_STREQ(back->paratip, "tip'");
  ASSERT_EQ(+back->paracount, 1);
  EXPECT_STREQ(back->para[0].name, "N'");
  EXPECT_EQ(+back->fid, +m.f.fid);
  FORMULA_DB_ReleaseFormula(back);
}

TEST_F(StoreSave, ProtectedFormFromVersionThirteen) {
  struct Case {
    int version;
    const char* pwd;
    const char* storedPwd;
    const char* storedSrc;
  } cases[] = {
      {13, "abc12", kPasswordHex, kSource16Hex},
      {14, "abc12", kPasswordHex, kSource16Hex},
      {12, "abc12", "abc12", "MA5:MA(CLOSE,5);"},
      {13, "", "", "MA5:MA(CLOSE,5);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    ReleaseGlobalFormulaList();
    std::filesystem::remove(store_);
    UseNewStore(c.version);
    OwnedFormula m(0, "P", "MA5:MA(CLOSE,5);");
    m.pwd = c.pwd;
    m.Sync();
    char* const pwd = m.f.pwd;
    char* const src = m.f.src;
    char err[1024] = "";
    ASSERT_TRUE(SaveFormulaToDB(&m.f, err)) << err;
    EXPECT_EQ(+m.f.pwd, pwd);
    EXPECT_EQ(+m.f.src, src);
    EXPECT_STREQ(m.f.pwd, c.pwd);
    EXPECT_STREQ(m.f.src, "MA5:MA(CLOSE,5);");
    auto rows = Rows(store_, "select pwd,src from formula where name='P'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], c.storedPwd);
    EXPECT_EQ(rows[0][1], c.storedSrc);
  }
}

TEST_F(StoreSave, UnknownVersionIsReadOnTheSavesConnection) {
  MakeStore(13);
  UseStore(-1);  // the start-up read failed
  OwnedFormula m(0, "P", "MA5:MA(CLOSE,5);");
  m.pwd = "abc12";
  m.Sync();
  char err[1024] = "";
  ASSERT_TRUE(SaveFormulaToDB(&m.f, err)) << err;
  EXPECT_EQ(Cell(store_, "select src from formula where name='P'"), kSource16Hex);
  EXPECT_EQ(FORMULA_GetVersion(), -1);
}

TEST_F(StoreSave, UniqueTypeAndNameIsEnforced) {
  UseNewStore(12);
  OwnedFormula a(0, "KDJ", "K:1;");
  OwnedFormula b(0, "KDJ", "K:2;");
  OwnedFormula c(1, "KDJ", "K:3;");
  char err[1024] = "";
  ASSERT_TRUE(SaveFormulaToDB(&a.f, err)) << err;
  EXPECT_FALSE(SaveFormulaToDB(&b.f, err));
  EXPECT_STREQ(err, "UNIQUE constraint failed: formula.type, formula.name");
  EXPECT_EQ(+b.f.fid, -1);
  EXPECT_TRUE(SaveFormulaToDB(&c.f, err)) << err;  // another type may share the name
}

TEST_F(StoreSave, UpdateOfAMissingRowFailsAndWritesNothing) {
  UseNewStore(12);
  OwnedFormula m(0, "GONE", "X:1;");
  LinePropX lineX(m);
  m.f.fid = 77;
  char err[1024] = "";
  EXPECT_FALSE(SaveFormulaToDB(&m.f, err));
  EXPECT_STREQ(err, "要更新的公式不存在(fid:77)");
  EXPECT_EQ(Cell(store_, "select count(*) from dec"), "0");
  EXPECT_EQ(+m.f.fid, 77);
}

TEST_F(StoreSave, FailedLinePropertySaveLeavesNoRowAndRestoresTheRecord) {
  UseNewStore(13, /*withDec=*/false);
  OwnedFormula m(0, "P", "MA5:MA(CLOSE,5);");
  m.pwd = "abc12";
  m.Sync();
  char* const pwd = m.f.pwd;
  char* const src = m.f.src;
  FORMULA_EXTRAPROP prop = MakeProp("MA5", 1, 0.5);
  FormulaExtraPropMap props{{"MA5", &prop}};
  m.f.extraprops = &props;
  char err[1024] = "";
  EXPECT_FALSE(SaveFormulaToDB(&m.f, err));
  EXPECT_STREQ(err, "no such table: dec");
  EXPECT_EQ(+m.f.fid, -1);
  EXPECT_EQ(+m.f.pwd, pwd);
  EXPECT_EQ(+m.f.src, src);
  EXPECT_EQ(Cell(store_, "select count(*) from formula where name='P'"), "0");
}

TEST_F(StoreSave, SaveNestsInACallersTransaction) {
  UseNewStore(12);
  sqlite3* db = Open();
  ASSERT_EQ(FORMULA_DB_Trans_exec(db, "BEGIN"), SQLITE_OK);
  OwnedFormula m(0, "T", "X:1;");
  char err[1024] = "";
  ASSERT_TRUE(SaveFormulaToDBWithOpenHandle(&m.f, err, db)) << err;
  ASSERT_EQ(FORMULA_DB_Trans_exec(db, "ROLLBACK"), SQLITE_OK);
  EXPECT_EQ(Cell(store_, "select count(*) from formula where name='T'"), "0");
}

TEST_F(StoreSave, ANewFormulaNeverInheritsLinePropertiesOfADeletedOne) {
  UseNewStore(12);
  OwnedFormula a(0, "A", "X:1;");
  LinePropX lineX(a);
  char err[1024] = "";
  ASSERT_TRUE(SaveFormulaToDB(&a.f, err)) << err;
  EXPECT_EQ(Cell(store_, "select count(*) from dec where fid=" + std::to_string(a.f.fid)), "1");
  // The row goes, its dec rows stay behind (as an older writer would leave them).
  Exec(store_, "delete from formula where fid=" + std::to_string(a.f.fid));
  OwnedFormula b(0, "B", "Y:2;");
  ASSERT_TRUE(SaveFormulaToDB(&b.f, err)) << err;
  ASSERT_EQ(+b.f.fid, +a.f.fid);  // SQLite reused the row id
  EXPECT_EQ(Cell(store_, "select count(*) from dec where fid=" + std::to_string(b.f.fid)), "0");
}

TEST_F(StoreSave, ParameterNamesTheTextCannotHoldAreRefused) {
  UseNewStore(12);
  for (const char* bad : {"A,B", "A;B"}) {
    OwnedFormula m(0, std::string("P") + bad, "X:1;");
    m.AddPara(bad, 3);
    char err[1024] = "";
    EXPECT_FALSE(SaveFormulaToDB(&m.f, err));
    EXPECT_EQ(std::string(err), std::string("参数名不能包含逗号或分号:") + bad);
  }
  EXPECT_EQ(Cell(store_, "select count(*) from formula where name!='@version'"), "0");
}

TEST_F(StoreSave, SaveFailuresReportTheMessage) {
  char err[1024] = "";
  // No store at the path: the store is never created.
  std::memset(g_szDbPath, 0, kDbPathSize);
  const std::string missing = dir_ + "/none/KivPrm.dat";
  std::memcpy(g_szDbPath, missing.data(), missing.size());
  OwnedFormula m(0, "P", "X:1;");
  EXPECT_FALSE(SaveFormulaToDB(&m.f, err));
  EXPECT_STREQ(err, "unable to open database file");
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_FALSE(SaveFormulaToDBWithOpenHandle(&m.f, err, nullptr));
  EXPECT_FALSE(SaveFormulaToDBWithOpenHandle(nullptr, err, nullptr));
}

TEST_F(StoreSave, SaveFormulaListToDB) {
  UseNewStore(12);
  char err[1024] = "untouched";
  std::vector<FORMULA*> none;
  EXPECT_FALSE(SaveFormulaListToDB(&none, err));
  EXPECT_FALSE(SaveFormulaListToDB(nullptr, err));
  EXPECT_STREQ(err, "untouched");

  OwnedFormula a(0, "A", "X:1;");
  OwnedFormula dup(0, "A", "X:2;");
  OwnedFormula c(0, "C", "X:3;");
  std::vector<FORMULA*> list = {&a.f, &dup.f, &c.f};
  EXPECT_FALSE(SaveFormulaListToDB(&list, err));
  EXPECT_STREQ(err, "UNIQUE constraint failed: formula.type, formula.name");
  // The record before the failing one stays saved; the ones after it are not tried.
  EXPECT_EQ(Cell(store_, "select group_concat(name) from formula where name!='@version'"), "A");
}

TEST_F(StoreDelete, DeleteByFidRemovesRowAndPropertiesAndLogs) {
  UseNewStore(12);
  OwnedFormula a(0, "A", "X:1;");
  LinePropX lineX(a);
  char err[1024] = "";
  ASSERT_TRUE(SaveFormulaToDB(&a.f, err)) << err;
  const std::string fid = std::to_string(a.f.fid);
  ASSERT_TRUE(DeleteFormulaFromDB(a.f.fid));
  EXPECT_EQ(Cell(store_, "select count(*) from formula where fid=" + fid), "0");
  EXPECT_EQ(Cell(store_, "select count(*) from dec where fid=" + fid), "0");
  EXPECT_EQ(ReadFile(logPath_), "20130508-90503 DeleteFormulaFromDB succ! para:" + fid + "\r\n");

  // An fid without a row still succeeds.
  EXPECT_TRUE(DeleteFormulaFromDB(999));
}

TEST_F(StoreDelete, DeleteOfAListedFormulaLogsItsName) {
  UseNewStore(12);
  OwnedFormula a(3, "彩K", "X:1;");
  char err[1024] = "";
  ASSERT_TRUE(SaveFormulaToDB(&a.f, err)) << err;
  ASSERT_NE(FORMULA_DB_GetFormulaList(err, sizeof err), nullptr);
  ASSERT_TRUE(DeleteFormulaFromDB(a.f.fid));
  EXPECT_EQ(ReadFile(logPath_), "20130508-90503 DeleteFormulaFromDB succ! fid:" + std::to_string(a.f.fid) +
                                    " type:3 name:彩K\r\n");
  // The cached list still holds it.
  EXPECT_NE(GetFormula(FORMULA_DB_GetFormulaList(err, sizeof err), a.f.fid), nullptr);
}

TEST_F(StoreDelete, DeleteWithOpenHandle) {
  UseNewStore(12);
  OwnedFormula a(0, "A", "X:1;");
  char err[1024] = "";
  ASSERT_TRUE(SaveFormulaToDB(&a.f, err)) << err;
  std::string message = "untouched";
  EXPECT_FALSE(DeleteFormulaFromDBWithOpenHandle(a.f.fid, nullptr, &message));
  EXPECT_EQ(message, "untouched");
  sqlite3* db = Open();
  ASSERT_TRUE(DeleteFormulaFromDBWithOpenHandle(a.f.fid, db, &message));
  EXPECT_EQ(Cell(store_, "select count(*) from formula where name='A'"), "0");
  EXPECT_EQ(ReadFile(logPath_), "20130508-90503 DeleteFormulaFromDBWithOpenHandle succ! para:" +
                                    std::to_string(a.f.fid) + "\r\n");
  // The connection stays usable.
  EXPECT_EQ(FORMULA_DB_Trans_exec(db, "select 1"), SQLITE_OK);
}

TEST_F(StoreDelete, DeleteByNameRemovesItsPropertiesByFidAndByName) {
  UseNewStore(12);
  OwnedFormula a(0, "A'1", "X:1;");
  LinePropX lineX(a);
  char err[1024] = "";
  ASSERT_TRUE(SaveFormulaToDB(&a.f, err)) << err;
  const std::string fid = std::to_string(a.f.fid);
  // A property row recorded under an older name of the same formula.
  Exec(store_, "insert into dec (fid,type,name,line_name) values(" + fid + ",0,'OLD','Y')");
  OwnedFormula other(0, "B", "X:1;");
  ASSERT_TRUE(SaveFormulaToDB(&other.f, err)) << err;
  Exec(store_, "insert into dec (fid,type,name,line_name) values(" + std::to_string(other.f.fid) + ",0,'B','Z')");

  sqlite3* db = Open();
  std::string message;
  ASSERT_TRUE(DeleteFormulaFromDBWithOpenHandleByName("A'1", 0, db, &message)) << message;
  EXPECT_EQ(Cell(store_, "select count(*) from formula where name=\"A'1\""), "0");
  EXPECT_EQ(Cell(store_, "select count(*) from dec where fid=" + fid), "0");
  EXPECT_EQ(Cell(store_, "select count(*) from dec"), "1");  // B's row stays
  EXPECT_EQ(ReadFile(logPath_),
            "20130508-90503 DeleteFormulaFromDBWithOpenHandleByName succ! para: 0 A'1 \r\n");
  EXPECT_FALSE(DeleteFormulaFromDBWithOpenHandleByName("B", 0, nullptr, &message));
}

TEST_F(StoreDelete, AFailedDeleteLeavesTheFormula) {
  UseNewStore(12, /*withDec=*/false);
  OwnedFormula a(0, "A", "X:1;");
  char err[1024] = "";
  ASSERT_TRUE(SaveFormulaToDB(&a.f, err)) << err;
  EXPECT_FALSE(DeleteFormulaFromDB(a.f.fid));
  sqlite3* db = Open();
  std::string message;
  EXPECT_FALSE(DeleteFormulaFromDBWithOpenHandle(a.f.fid, db, &message));
  EXPECT_EQ(message, "no such table: dec");
  EXPECT_FALSE(DeleteFormulaFromDBWithOpenHandleByName("A", 0, db, &message));
  EXPECT_EQ(Cell(store_, "select count(*) from formula where name='A'"), "1");
  EXPECT_EQ(ReadFile(logPath_), "");
}
