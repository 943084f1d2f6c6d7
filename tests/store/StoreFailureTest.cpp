// Saves and deletes under injected failures: a store that rejects one of the statements
// (a trigger, a read-only file) is left exactly as it was, and the caller's record too.
#include <gtest/gtest.h>

#include "tests/support/StoreFixture.h"

using namespace storetest;

namespace {

class StoreFailure : public StoreTest {
 protected:
  // A stored protected formula "P" with two line properties; returns its fid.
  int SeedFormula() {
    UseNewStore(13);
    OwnedFormula m(0, "P", "OLD:1;");
    m.pwd = "abc12";
    m.Sync();
    FORMULA_EXTRAPROP a = MakeProp("A", 1, 1);
    FORMULA_EXTRAPROP b = MakeProp("B", 2, 2);
    FormulaExtraPropMap props{{"A", &a}, {"B", &b}};
    m.f.extraprops = &props;
    char err[1024] = "";
    EXPECT_TRUE(SaveFormulaToDB(&m.f, err)) << err;
    return m.f.fid;
  }
  // SeedFormula on a fresh store and list, then the trigger; before is the store as it then is.
  int SeedWithTrigger(const char* trigger, std::string& before) {
    ReleaseGlobalFormulaList();
    std::filesystem::remove(store_);
    const int fid = SeedFormula();
    Exec(store_, trigger);
    before = Snapshot();
    return fid;
  }
  // Everything of the store that a save or delete may touch, as text.
  std::string Snapshot() {
    std::string s;
    for (const auto& row : Rows(store_, "select * from formula order by fid")) {
      for (const auto& cell : row) s += cell + "|";
      s += "\n";
    }
    for (const auto& row : Rows(store_, "select * from dec order by fid, line_name")) {
      for (const auto& cell : row) s += cell + "|";
      s += "\n";
    }
    return s;
  }
};

}  // namespace

TEST_F(StoreFailure, ARejectedStatementLeavesStoreAndRecordAsTheyWere) {
  struct Case {
    const char* what;
    const char* trigger;  // makes one statement of the save fail
    bool update;          // save the stored formula again (else a new one)
    const char* message;
  } cases[] = {
      {"dec insert of an update",
       "CREATE TRIGGER t BEFORE INSERT ON dec WHEN NEW.line_name='B' BEGIN SELECT RAISE(ABORT,'no B'); END;",
       true, "no B"},
      {"dec delete of an update",
       "CREATE TRIGGER t BEFORE DELETE ON dec BEGIN SELECT RAISE(ABORT,'keep dec'); END;", true, "keep dec"},
      {"dec insert of an insert",
       "CREATE TRIGGER t BEFORE INSERT ON dec WHEN NEW.line_name='B' BEGIN SELECT RAISE(ABORT,'no B'); END;",
       false, "no B"},
      {"formula update",
       "CREATE TRIGGER t BEFORE UPDATE ON formula BEGIN SELECT RAISE(ABORT,'frozen'); END;", true, "frozen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string before;
    const int fid = SeedWithTrigger(c.trigger, before);

    OwnedFormula m(0, c.update ? "P" : "Q", "NEW:2;");
    m.pwd = "abc12";
    m.Sync();
    if (c.update) m.f.fid = fid;
    FORMULA_EXTRAPROP a = MakeProp("A", 5, 5);
    FORMULA_EXTRAPROP b = MakeProp("B", 6, 6);
    FormulaExtraPropMap props{{"A", &a}, {"B", &b}};
    m.f.extraprops = &props;
    FORMULA saved;
    std::memcpy(&saved, &m.f, sizeof saved);
    char err[1024] = "";
    EXPECT_FALSE(SaveFormulaToDB(&m.f, err));
    EXPECT_STREQ(err, c.message);
    EXPECT_EQ(std::memcmp(&saved, &m.f, sizeof saved), 0);  // fid, pwd and src as they were
    EXPECT_STREQ(m.f.src, "NEW:2;");
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(StoreFailure, ARejectedDeleteLeavesEverything) {
  struct Case {
    const char* what;
    const char* trigger;
    const char* message;
  } cases[] = {
      {"dec rows", "CREATE TRIGGER t BEFORE DELETE ON dec BEGIN SELECT RAISE(ABORT,'keep dec'); END;", "keep dec"},
      {"formula row", "CREATE TRIGGER t BEFORE DELETE ON formula BEGIN SELECT RAISE(ABORT,'keep row'); END;",
       "keep row"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string before;
    const int fid = SeedWithTrigger(c.trigger, before);
    EXPECT_FALSE(DeleteFormulaFromDB(fid));
    sqlite3* db = Open();
    std::string message;
    EXPECT_FALSE(DeleteFormulaFromDBWithOpenHandle(fid, db, &message));
    EXPECT_EQ(message, c.message);
    message.clear();
    EXPECT_FALSE(DeleteFormulaFromDBWithOpenHandleByName("P", 0, db, &message));
    EXPECT_EQ(message, c.message);
    CloseAll();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(ReadFile(logPath_), "");
  }
}

TEST_F(StoreFailure, AReadOnlyConnectionRefusesWritesWithItsMessage) {
  const int fid = SeedFormula();
  const std::string before = Snapshot();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(store_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  conns_.push_back(db);

  OwnedFormula m(0, "P", "NEW:2;");
  m.f.fid = fid;
  char err[1024] = "";
  EXPECT_FALSE(SaveFormulaToDBWithOpenHandle(&m.f, err, db));
  EXPECT_STREQ(err, "attempt to write a readonly database");
  EXPECT_EQ(+m.f.fid, fid);
  OwnedFormula n(0, "N", "NEW:2;");
  EXPECT_FALSE(SaveFormulaToDBWithOpenHandle(&n.f, err, db));
  EXPECT_EQ(+n.f.fid, -1);
  std::string message;
  EXPECT_FALSE(DeleteFormulaFromDBWithOpenHandle(fid, db, &message));
  EXPECT_EQ(message, "attempt to write a readonly database");
  EXPECT_FALSE(DeleteFormulaFromDBWithOpenHandleByName("P", 0, db, &message));
  CloseAll();
  EXPECT_EQ(Snapshot(), before);
}
