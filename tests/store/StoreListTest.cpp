// The formula list: the cached global list, the other readers, look-ups and in-memory edits.
#include <gtest/gtest.h>

#include <thread>

#include "tests/support/StoreFixture.h"

using namespace storetest;

namespace {

class StoreList : public StoreTest {
 protected:
  // A store with the version row and formulas Beta, alpha and Gamma (in that insert order).
  void MakeThree(int version) {
    // The capital and small initials make insert order, byte order and an order that ignores case
    // all different.
    UseNewStore(version);
    Exec(store_,
         "INSERT INTO formula VALUES(NULL,0,'Beta',1,'b des',2,'N,1.00,100.00,5.00,1.00,5.00,5.00,5.00,"
         "5.00,5.00,5.00,5.00,5.00,5.00,5.00,5.00,5.00,5.00,5.00,5.00,5.00,5.00,5.00,5.00,5.00',"
         "'B:C;','20.00,80.00','1.00,2.00,3.00,4.00,5.00','','tip','help','[S]');"
         "INSERT INTO formula VALUES(NULL,1,'alpha',0,'',0,'','A:C>O;','','','','','','');"
         "INSERT INTO formula VALUES(NULL,0,'Gamma',0,NULL,0,NULL,NULL,'1,2,3,4,5,6,7,8,9,10,11',"
         "NULL,NULL,NULL,NULL,NULL);");
  }
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. On failure the
  // reader's message is printed and the caller gets null.
  CFormulaList* List() {
    char err[1024] = "";
    CFormulaList* list = FORMULA_DB_GetFormulaList(err, sizeof err);
    EXPECT_NE(list, nullptr) << err;
    return list;
  }
  std::vector<std::string> Names(CFormulaList* list) {
    std::vector<std::string> names;
    for (int i = 0; i < FORMULA_DB_GetCount(list); ++i) names.push_back(FORMULA_DB_GetFormula(list, i)->name);
    return names;
  }
};

}  // namespace

TEST_F(StoreList, ListsFormulasInByteOrderWithoutTheVersionRow) {
  MakeThree(12);
  CFormulaList* list = List();
  // Capitals sort before small letters in byte order: B is 66, G is 71 and a is 97.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Beta", "Gamma", "alpha"}));
  // Cached: the same list, also after the store changed.
  Exec(store_, "INSERT INTO formula VALUES(NULL,0,'Delta',0,'',0,'','D:1;','','','','','','');");
  // The same pointer with a count of 3, though the store now holds four formulas, shows that the
  // second call did not read the store again.
  EXPECT_EQ(List(), list);
  EXPECT_EQ(FORMULA_DB_GetCount(list), 3);
}

TEST_F(StoreList, RowsBecomeRecords) {
  MakeThree(12);
  CFormulaList* list = List();
  // The look-up by name ignores letter case but needs the right type, as the last check of this
  // test shows.
  FORMULA* beta = FORMULA_DB_GetFormulaByName(list, 0, "BETA");
  ASSERT_NE(beta, nullptr);
  EXPECT_EQ(+beta->type, 0);
  EXPECT_EQ(+beta->subtype, 1);
  EXPECT_EQ(+beta->drawtype, 2);
  EXPECT_STREQ(beta->des, "b des");
  EXPECT_STREQ(beta->src, "B:C;");
  EXPECT_STREQ(beta->paratip, "tip");
  EXPECT_STREQ(beta->flag, "[S]");
  // Has to hold before para[0] is read below.
  ASSERT_EQ(+beta->paracount, 1);
  EXPECT_STREQ(beta->para[0].name, "N");
  // d1 comes from the second number after the name, 100.00 and not 1.00.
  EXPECT_EQ(+beta->para[0].d1, 100.0);
  EXPECT_EQ(+beta->yposcount, 2);
  EXPECT_EQ(YPosAt(*beta, 1), 80.0);
  EXPECT_EQ(+beta->ypos2count, 4);  // five numbers, at most four kept
  EXPECT_EQ(Ypos2At(*beta, 3), 4.0);
  // No dec rows were inserted, and that gives a null pointer, not an empty map.
  EXPECT_EQ(+beta->extraprops, nullptr);

  FORMULA* gamma = FORMULA_DB_GetFormulaByName(list, 0, "gamma");
  ASSERT_NE(gamma, nullptr);
  // The surplus number is dropped and the first ten are kept; the row is not refused.
  EXPECT_EQ(+gamma->yposcount, 10);  // eleven numbers
  EXPECT_EQ(+gamma->ypos2count, 0);
  EXPECT_EQ(+gamma->paracount, 0);
  EXPECT_STREQ(gamma->src, "");     // NULL reads as the empty text
  EXPECT_STREQ(gamma->des, "");
  FORMULA* alpha = FORMULA_DB_GetFormulaByName(list, 1, "Alpha");
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(+alpha->yposcount, 0);
  EXPECT_EQ(FORMULA_DB_GetFormulaByName(list, 0, "alpha"), nullptr);  // wrong type
}

TEST_F(StoreList, LookUps) {
  MakeThree(12);
  CFormulaList* list = List();
  FORMULA* gamma = FORMULA_DB_GetFormula(list, 1);
  ASSERT_NE(gamma, nullptr);
  // GetFormula searches by fid, while FORMULA_DB_GetFormula takes a position in the list. Position
  // 1 is Gamma.
  EXPECT_EQ(GetFormula(list, gamma->fid), gamma);
  EXPECT_EQ(GetFormula(list, 12345), nullptr);
  EXPECT_EQ(FORMULA_DB_GetFormula(list, -1), nullptr);
  // The valid positions are 0 to 2, so 3 is the first one past the end.
  EXPECT_EQ(FORMULA_DB_GetFormula(list, 3), nullptr);
  EXPECT_EQ(FindFormulaIndexByName(list, "ALPHA"), 2);
  EXPECT_EQ(FindFormulaIndexByName(list, "nothing"), -1);
  // The last argument names a fid to leave out, so a formula does not clash with itself. With -1
  // nothing is left out and the same name is found.
  EXPECT_FALSE(IsFormulaExist(list, 0, "gamma", gamma->fid));
  EXPECT_TRUE(IsFormulaExist(list, 0, "gamma", -1));
  EXPECT_FALSE(IsFormulaExist(list, 1, "gamma", -1));
  // A null list is an empty one.
  EXPECT_EQ(FORMULA_DB_GetCount(nullptr), 0);
  EXPECT_EQ(FORMULA_DB_GetFormula(nullptr, 0), nullptr);
  EXPECT_EQ(FORMULA_DB_GetFormulaByName(nullptr, 0, "Beta"), nullptr);
  EXPECT_EQ(FindFormulaIndexByName(nullptr, "Beta"), -1);
  EXPECT_FALSE(IsFormulaExist(nullptr, 0, "Beta", -1));
  EXPECT_EQ(GetFormulaGC(list), static_cast<void*>(list));
}

TEST_F(StoreList, InMemoryEdits) {
  MakeThree(12);
  CFormulaList* list = List();
  OwnedFormula replacement(0, "BETA", "B2:C;");
  replacement.f.fid = 999;
  // The old Beta is taken out and the new record goes to the end. The list is not sorted again, so
  // BETA now follows alpha.
  SaveFormula(list, &replacement.f);  // same type and name in another letter case
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Gamma", "alpha", "BETA"}));
  OwnedFormula fresh(0, "Zeta", "Z:C;");
  fresh.f.fid = 1000;
  SaveFormula(list, &fresh.f);
  EXPECT_EQ(FORMULA_DB_GetCount(list), 4);
  // Saving the record again finds fid 1000 and replaces it, so the count stays at 4.
  SaveFormula(list, &fresh.f);  // by fid
  EXPECT_EQ(FORMULA_DB_GetCount(list), 4);

  DeleteFormula(list, 4242);
  EXPECT_EQ(FORMULA_DB_GetCount(list), 4);
  // Gamma is first now that Beta has gone from the front.
  const int gammaFid = FORMULA_DB_GetFormula(list, 0)->fid;
  DeleteFormula(list, gammaFid);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"alpha", "BETA", "Zeta"}));
  DeleteFormula(list, 1000);  // a host record: removed from the list, not freed
  EXPECT_EQ(FORMULA_DB_GetCount(list), 2);
  // Reads the host's record after its removal, to show that its memory still belongs to the host.
  EXPECT_STREQ(fresh.f.name, "Zeta");
}

TEST_F(StoreList, StoreWritesDoNotRefreshTheList) {
  MakeThree(12);
  CFormulaList* list = List();
  OwnedFormula added(0, "New", "N:C;");
  char err[1024] = "";
  // Writes the database file alone. A host that wants the formula in the cached list must also
  // call SaveFormula, as below.
  ASSERT_TRUE(SaveFormulaToDB(&added.f, err)) << err;
  EXPECT_EQ(FORMULA_DB_GetFormulaByName(list, 0, "New"), nullptr);
  SaveFormula(list, &added.f);
  // The list holds the host's own pointer, not a copy, so the record has to outlive its use
  // through the list.
  EXPECT_EQ(FORMULA_DB_GetFormulaByName(list, 0, "New"), &added.f);
}

TEST_F(StoreList, ProtectedFormulasAreListedInClear) {
  UseNewStore(13);
  OwnedFormula p(0, "P", "MA5:MA(CLOSE,5);");
  p.pwd = "abc12";
  p.Sync();
  FORMULA_EXTRAPROP prop = MakeProp("MA5", 1, 0.25);
  // The map points at prop, so both must live until the save has read them.
  FormulaExtraPropMap props{{"MA5", &prop}};
  p.f.extraprops = &props;
  char err[1024] = "";
  ASSERT_TRUE(SaveFormulaToDB(&p.f, err)) << err;
  // Checks the stored cell first. Otherwise a save that wrote the password in clear would also
  // pass the checks below.
  ASSERT_EQ(Cell(store_, "select pwd from formula where name='P'"), "A184418E556C209126593DA7E46909A8");
  FORMULA* listed = FORMULA_DB_GetFormulaByName(List(), 0, "P");
  ASSERT_NE(listed, nullptr);
  EXPECT_STREQ(listed->pwd, "abc12");
  EXPECT_STREQ(listed->src, "MA5:MA(CLOSE,5);");
  ASSERT_NE(+listed->extraprops, nullptr);
  ASSERT_EQ(listed->extraprops->size(), 1u);
  EXPECT_EQ(+listed->extraprops->at("MA5")->line_dist, 0.25);

  // At version 12 the same store lists the protected texts as stored.
  ReleaseGlobalFormulaList();
  // The version is changed after the release, so the next call builds a new list and reads the
  // texts without decrypting them.
  FORMULA_SetVersion(12);
  listed = FORMULA_DB_GetFormulaByName(List(), 0, "P");
  ASSERT_NE(listed, nullptr);
  EXPECT_STREQ(listed->pwd, "A184418E556C209126593DA7E46909A8");
}

TEST_F(StoreList, AStoreThatCannotBeOpenedIsNotCached) {
  // Sets the path and creates nothing, so the open has to fail.
  std::memset(g_szDbPath, 0, kDbPathSize);
  std::memcpy(g_szDbPath, store_.data(), store_.size());  // no file yet
  char err[1024] = "";
  EXPECT_EQ(FORMULA_DB_GetFormulaList(err, sizeof err), nullptr);
  EXPECT_STREQ(err, "unable to open database file");
  // The failed read must not leave a new empty database behind.
  EXPECT_FALSE(std::filesystem::exists(store_));
  MakeThree(12);
  // The earlier null was not remembered: once the store exists, the same call reads it.
  EXPECT_EQ(FORMULA_DB_GetCount(List()), 3);
}

TEST_F(StoreList, AFailedReadIsTriedAgainWithTheSameList) {
  UseStore(12);
  Exec(store_, "CREATE TABLE other(x);");  // a database without table formula
  char err[1024] = "";
  CFormulaList* list = FORMULA_DB_GetFormulaList(err, sizeof err);
  // The file opens but the query fails, so the caller gets an empty list together with the
  // message, not null.
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(err, "no such table: formula");
  EXPECT_EQ(FORMULA_DB_GetCount(list), 0);
  // An edit made meanwhile is kept; the store's row of that formula is not added twice.
  OwnedFormula edit(0, "Beta", "E:C;");
  // The edit agrees with the later store row in type and name. The repeated read must then keep
  // this record and skip that row.
  edit.f.fid = 1;
  SaveFormula(list, &edit.f);
  Exec(store_, std::string(kFormulaTable) + kDecTable);
  Exec(store_,
       "INSERT INTO formula VALUES(NULL,0,'Beta',0,'',0,'','B:C;','','','','','','');"
       "INSERT INTO formula VALUES(NULL,1,'alpha',0,'',0,'','A:C>O;','','','','','','');");
  // While the store cannot even be opened the same empty list is returned with the message.
  const std::string moved = store_ + ".away";
  // Moving the file away makes the open itself fail, a different failure from the missing table
  // above.
  std::filesystem::rename(store_, moved);
  EXPECT_EQ(FORMULA_DB_GetFormulaList(err, sizeof err), list);
  EXPECT_STREQ(err, "unable to open database file");
  std::filesystem::rename(moved, store_);
  // Clears the last message, so the empty text checked below shows that the successful read
  // reported nothing.
  err[0] = '\0';
  EXPECT_EQ(FORMULA_DB_GetFormulaList(err, sizeof err), list);
  EXPECT_STREQ(err, "");
  // Beta is the edit that was already in the list, and alpha was added from the store.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Beta", "alpha"}));
  EXPECT_EQ(FORMULA_DB_GetFormulaByName(list, 0, "Beta"), &edit.f);
}

TEST_F(StoreList, SimpleListAndSingleFormulaReaders) {
  MakeThree(13);
  sqlite3* db = Open();
  char err[1024] = "";
  CFormulaList* simple = FORMULA_DB_GetFormulaSimpleListByHandle(db, err, sizeof err);
  ASSERT_NE(simple, nullptr);
  ASSERT_EQ(FORMULA_DB_GetCount(simple), 3);
  FORMULA* first = FORMULA_DB_GetFormula(simple, 0);
  EXPECT_STREQ(first->name, "Beta");
  EXPECT_GT(+first->fid, 0);
  // The simple list fills in the name and fid, but leaves the source text null and reads no
  // parameters.
  EXPECT_EQ(+first->src, nullptr);
  EXPECT_EQ(+first->paracount, 0);
  // This list is not the cached one, so the caller has to release it.
  FORMULA_DB_ReleaseFormulaList(simple);

  FORMULA* one = GetFormulaFromDBWithOpenHandle("alpha", 1, db, err);
  ASSERT_NE(one, nullptr);
  EXPECT_STREQ(one->src, "A:C>O;");
  FORMULA_DB_ReleaseFormula(one);
  // The type is part of the key: alpha exists, but as type 1.
  EXPECT_EQ(GetFormulaFromDBWithOpenHandle("alpha", 0, db, err), nullptr);
  EXPECT_EQ(GetFormulaFromDBWithOpenHandle(nullptr, 0, db, err), nullptr);

  // With just the version row left the reader returns null, not an empty list.
  Exec(store_, "DELETE FROM formula WHERE name!='@version'");
  EXPECT_EQ(FORMULA_DB_GetFormulaSimpleListByHandle(db, err, sizeof err), nullptr);
  Exec(store_, "DROP TABLE formula");
  EXPECT_EQ(FORMULA_DB_GetFormulaSimpleListByHandle(db, err, sizeof err), nullptr);
  EXPECT_STREQ(err, "no such table: formula");
}

// Here the record is read through an open handle and belongs to the caller, who releases it. The
// clear texts come from this reader itself, as no list was loaded before.
TEST_F(StoreList, SingleFormulaReaderDecryptsItsOwnCopy) {
  UseNewStore(13);
  OwnedFormula p(0, "P", "MA5:MA(CLOSE,5);");
  p.pwd = "abc12";
  p.Sync();
  char err[1024] = "";
  ASSERT_TRUE(SaveFormulaToDB(&p.f, err)) << err;
  sqlite3* db = Open();
  FORMULA* one = GetFormulaFromDBWithOpenHandle("P", 0, db, err);
  ASSERT_NE(one, nullptr);
  EXPECT_STREQ(one->pwd, "abc12");
  EXPECT_STREQ(one->src, "MA5:MA(CLOSE,5);");
  FORMULA_DB_ReleaseFormula(one);
}

TEST_F(StoreList, CompareDatabaseLoadsTheList) {
  MakeThree(12);
  // Returns 0 and, as a side effect, loads the global list checked below.
  EXPECT_EQ(FORMULA_DB_CompareDatabase(), 0);
  ASSERT_NE(g_pFormulaList, nullptr);
  EXPECT_EQ(FORMULA_DB_GetCount(g_pFormulaList), 3);
  FORMULA_DB_FreeFormula(g_pFormulaList);  // does nothing
  FORMULA_Destroy(g_pFormulaList);
  // Hosts may pass the cached list to any of these three calls. It must still hold its three
  // formulas afterwards.
  FORMULA_DB_ReleaseFormulaList(g_pFormulaList);  // the cached list is not released here
  EXPECT_EQ(FORMULA_DB_GetCount(g_pFormulaList), 3);
}

TEST_F(StoreList, LongTextsAreCutAtACharacterBoundary) {
  UseNewStore(12);
  std::string name = "A";
  // The leading single byte puts the character boundaries at odd offsets: 1 + 24 * 2 = 49. In des
  // they fall at even ones, 49 * 2 = 98, so the two cuts test different positions.
  for (int i = 0; i < 30; ++i) name += "长";  // 61 bytes
  std::string des;
  for (int i = 0; i < 60; ++i) des += "述";  // 120 bytes
  Exec(store_, "INSERT INTO formula (type,name,des,src) VALUES(0,'" + name + "','" + des + "','X;')");
  FORMULA* f = FORMULA_DB_GetFormula(List(), 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::string(f->name), name.substr(0, 49));  // "A" and 24 characters
  EXPECT_EQ(std::string(f->des), des.substr(0, 98));    // 49 characters; the 50th would not fit
}

TEST_F(StoreList, ConcurrentFirstReadsBuildOneList) {
  MakeThree(12);
  // Sized beforehand, so every thread writes its own element and no lock is needed.
  std::vector<CFormulaList*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    // Takes i by value, because the loop changes it while the threads run.
    threads.emplace_back([&seen, i] {
      char err[1024] = "";
      seen[i] = FORMULA_DB_GetFormulaList(err, sizeof err);
    });
  }
  // All threads must finish before seen is read. One shared pointer and a count of 3 then show
  // that the eight calls neither built separate lists nor added the rows twice.
  for (std::thread& t : threads) t.join();
  for (CFormulaList* list : seen) EXPECT_EQ(list, seen[0]);
  EXPECT_EQ(FORMULA_DB_GetCount(seen[0]), 3);
}
