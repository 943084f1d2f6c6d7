// Formula files: export and import.
#include <gtest/gtest.h>

#include "tests/support/StoreFixture.h"
#include "runtime/TextCodec.h"

#include <sys/stat.h>

#include <algorithm>

using namespace storetest;

namespace {

// Tests exporting one formula to a file of its own and importing it again. The file is a small
// SQLite database whose formula table holds exactly one row. Version 13 writes the protected form
// of password and source and import undoes it; version 12 passes the texts through unchanged.
// Export leaves the caller's record untouched; import returns a new record, registered with
// g_pFormulaList but not listed, with fid -1 until the host saves it. A failed call returns false
// or null, but an import that finds the same name in the list sets err and still returns the
// record.
class StoreFile : public StoreTest {
 protected:
  std::u16string Wide(const std::string& utf8) { return Utf8ToWide(utf8); }
  // Sorted because a directory is read in no fixed order. Tests compare the whole list, so a
  // temporary file left by an export would show up.
  std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // A protected formula with parameters, y positions, GBK texts and quotes.
  void Fill(OwnedFormula& m) {
    m.SetDes("说明'");
    m.pwd = "abc12";
    m.paratip = "tip'";
    m.help = "help";
    m.flag = "[S]";
    m.AddPara("N", 5);
    m.AddPara("M'", 10);
    SetYPos(m.f, {20, 80});
    m.f.ypos2count = 0;
    m.f.subtype = 3;
    m.f.drawtype = 4;
    // Sync comes last: it carries texts such as pwd and help, set on the OwnedFormula, over to the
    // record m.f that export reads.
    m.Sync();
  }
};

}  // namespace

TEST_F(StoreFile, ExportThenImportGivesTheFormulaBack) {
  UseNewStore(13);
  OwnedFormula m(0, "导出'X", "MA5:MA(CLOSE,5);");
  Fill(m);
  FORMULA_EXTRAPROP prop = MakeProp("MA5", 1, 0.5);
  FormulaExtraPropMap props{{"MA5", &prop}};
  m.f.extraprops = &props;
  // An id that must not travel: the file numbers its row 1, and the import gives -1.
  m.f.fid = 42;
  FORMULA before;
  std::memcpy(&before, &m.f, sizeof before);

  const std::string dest = dir_ + "/out.fml";
  char err[1024] = "";
  ASSERT_TRUE(ExportFormula(&m.f, Wide(dest).c_str(), err)) << err;
  EXPECT_EQ(std::memcmp(&before, &m.f, sizeof before), 0);  // the caller's record is unchanged
  EXPECT_EQ(FolderEntries(dir_), (std::vector<std::string>{"KivPrm.dat", "out.fml"}));
  // The file: the one table and one row with the protected form.
  EXPECT_EQ(Cell(dest, "select group_concat(name) from sqlite_master"), "formula,sqlite_autoindex_formula_1");
  auto rows = Rows(dest, "select fid,pwd,src from formula");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "1");
  EXPECT_EQ(rows[0][1], "A184418E556C209126593DA7E46909A8");
  EXPECT_EQ(rows[0][2], "F642C6D60C77963E337238F7C9EF2648");

  err[0] = '\0';
  FORMULA* back = ImportFormula(Wide(dest).c_str(), err);
  ASSERT_NE(back, nullptr) << err;
  EXPECT_STREQ(err, "");  // not listed: the store does not hold it
  EXPECT_EQ(+back->fid, -1);
  // The exported file has no dec table, so the line properties are not carried and the record has
  // none.
  EXPECT_EQ(+back->extraprops, nullptr);
  EXPECT_EQ(+back->type, 0);
  EXPECT_STREQ(back->name, "导出'X");
  EXPECT_STREQ(back->des, "说明'");
  EXPECT_STREQ(back->pwd, "abc12");
  EXPECT_STREQ(back->src, "MA5:MA(CLOSE,5);");
  EXPECT_STREQ(back->paratip, "tip'");
  EXPECT_STREQ(back->help, "help");
  EXPECT_STREQ(back->flag, "[S]");
  EXPECT_EQ(+back->subtype, 3);
  EXPECT_EQ(+back->drawtype, 4);
  ASSERT_EQ(+back->paracount, 2);
  EXPECT_STREQ(back->para[1].name, "M'");
  EXPECT_EQ(+back->para[1].def, 10.0);
  EXPECT_EQ(+back->yposcount, 2);
  EXPECT_EQ(YPosAt(*back, 1), 80.0);
  EXPECT_EQ(+back->ypos2count, 0);
  // The registry knows the record while the list's count stays 0, so the host must still save and
  // list it.
  EXPECT_TRUE(g_pFormulaList->registry.IsRegistered(back));
  EXPECT_EQ(FORMULA_DB_GetCount(g_pFormulaList), 0);  // not an entry of the list

  // Once the host saved and listed it, importing it again reports the duplicate with the record.
  ASSERT_TRUE(SaveFormulaToDB(back, err)) << err;
  SaveFormula(g_pFormulaList, back);
  FORMULA* again = ImportFormula(Wide(dest).c_str(), err);
  ASSERT_NE(again, nullptr);
  // A duplicate is reported through err alone; the pointer is valid, so a caller that tests only
  // for null would miss it.
  EXPECT_STREQ(err, "同名公式已经存在,无法导入!");
}

TEST_F(StoreFile, ImportAtVersionTwelveKeepsTheProtectedTexts) {
  UseNewStore(13);
  OwnedFormula m(0, "P", "MA5:MA(CLOSE,5);");
  Fill(m);
  const std::string dest = dir_ + "/p.fml";
  char err[1024] = "";
  ASSERT_TRUE(ExportFormula(&m.f, Wide(dest).c_str(), err)) << err;
  ReleaseGlobalFormulaList();
  FORMULA_SetVersion(12);
  FORMULA* back = ImportFormula(Wide(dest).c_str(), err);
  ASSERT_NE(back, nullptr) << err;
  // At 12 the import does not undo the protection, so the hex texts arrive as ordinary password
  // and source.
  EXPECT_STREQ(back->pwd, "A184418E556C209126593DA7E46909A8");
  EXPECT_STREQ(back->src, "F642C6D60C77963E337238F7C9EF2648");
}

TEST_F(StoreFile, ExportAtVersionTwelveWritesClearText) {
  UseNewStore(12);
  OwnedFormula m(0, "P", "MA5:MA(CLOSE,5);");
  Fill(m);
  const std::string dest = dir_ + "/p.fml";
  char err[1024] = "";
  ASSERT_TRUE(ExportFormula(&m.f, Wide(dest).c_str(), err)) << err;
  EXPECT_EQ(Cell(dest, "select pwd||'/'||src from formula"), "abc12/MA5:MA(CLOSE,5);");
}

TEST_F(StoreFile, ExportReplacesAnExistingFile) {
  UseNewStore(12);
  const std::string dest = dir_ + "/twice.fml";
  OwnedFormula a(0, "First", "A:1;");
  OwnedFormula b(1, "Second", "B:2;");
  char err[1024] = "";
  ASSERT_TRUE(ExportFormula(&a.f, Wide(dest).c_str(), err)) << err;
  ASSERT_TRUE(ExportFormula(&b.f, Wide(dest).c_str(), err)) << err;
  // One name, not "First,Second": the second export replaces the file instead of adding a row to
  // it.
  EXPECT_EQ(Cell(dest, "select group_concat(name) from formula"), "Second");
  EXPECT_EQ(FolderEntries(dir_), (std::vector<std::string>{"KivPrm.dat", "twice.fml"}));
}

TEST_F(StoreFile, ExportFailuresLeaveNothingBehind) {
  UseNewStore(12);
  char err[1024] = "";
  OwnedFormula a(0, "A", "A:1;");
  EXPECT_FALSE(ExportFormula(&a.f, Wide(dir_ + "/missing/x.fml").c_str(), err));
  EXPECT_STREQ(err, "unable to open database file");
  EXPECT_FALSE(ExportFormula(nullptr, Wide(dir_ + "/x.fml").c_str(), err));
  EXPECT_FALSE(ExportFormula(&a.f, nullptr, err));

  // A parameter name the file cannot hold: the save's message, no file, no temporary file.
  a.AddPara("A,B", 1);
  EXPECT_FALSE(ExportFormula(&a.f, Wide(dir_ + "/x.fml").c_str(), err));
  // The para column separates fields by commas and items by semicolons, so such a name would be
  // split on reading.
  EXPECT_STREQ(err, "参数名不能包含逗号或分号:A,B");
  EXPECT_EQ(+a.f.fid, -1);

  // The final rename fails when the destination is a folder.
  std::filesystem::create_directory(dir_ + "/taken.fml");
  std::filesystem::create_directory(dir_ + "/taken.fml/inner");
  OwnedFormula b(0, "B", "B:1;");
  EXPECT_FALSE(ExportFormula(&b.f, Wide(dir_ + "/taken.fml").c_str(), err));
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
  // text after the colon open.
  EXPECT_EQ(std::string(err).rfind("公式文件写入失败:", 0), 0u) << err;
  EXPECT_EQ(FolderEntries(dir_), (std::vector<std::string>{"KivPrm.dat", "taken.fml"}));
}

TEST_F(StoreFile, ImportRefusesBadFiles) {
  UseNewStore(12);
  char err[1024] = "";
  EXPECT_EQ(ImportFormula(Wide(dir_ + "/none.fml").c_str(), err), nullptr);
  EXPECT_STREQ(err, "公式文件不存在,无法导入!");
  EXPECT_EQ(ImportFormula(nullptr, err), nullptr);
  EXPECT_STREQ(err, "公式文件不存在,无法导入!");

  const std::string text = dir_ + "/text.fml";
  FILE* f = std::fopen(text.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("MA5:MA(CLOSE,5); is a formula, this file is not a database at all, really.\n", f);
  std::fclose(f);
  EXPECT_EQ(ImportFormula(Wide(text).c_str(), err), nullptr);
  EXPECT_STREQ(err, "file is not a database");

  // The file must hold a real table named formula with exactly one row: none and two are refused,
  // and so is a view, even one that yields a single row. For a missing table SQLite's own message
  // is passed on.
  struct Case {
    const char* name;
    std::string sql;
    const char* message;
  } cases[] = {
      {"empty.fml", kFormulaTable, "公式文件格式不正确"},
      {"two.fml",
       std::string(kFormulaTable) + "INSERT INTO formula (type,name) VALUES(0,'A');INSERT INTO formula (type,name) VALUES(0,'B');",
       "公式文件格式不正确"},
      {"notable.fml", "CREATE TABLE other(x);", "no such table: formula"},
      {"view.fml", "CREATE TABLE t(fid,type,name); INSERT INTO t VALUES(1,0,'V'); CREATE VIEW formula AS SELECT * FROM t;",
       "公式文件格式不正确"},
  };
  for (const Case& c : cases) {
    const std::string path = dir_ + "/" + c.name;
    Exec(path, c.sql);
    // Several cases share a message, so a text left from the previous one would hide an err that
    // was not set.
    err[0] = '\0';
    EXPECT_EQ(ImportFormula(Wide(path).c_str(), err), nullptr) << c.name;
    EXPECT_STREQ(err, c.message) << c.name;
  }

  // One row, foreign columns missing: what is there is read, the rest is empty.
  const std::string sparse = dir_ + "/sparse.fml";
  // Columns are found by name: fid 9 is replaced by -1, type and src are read, and the absent pwd
  // and para give an empty text and no parameters.
  Exec(sparse, "CREATE TABLE formula(fid INTEGER PRIMARY KEY, type, name, src); INSERT INTO formula VALUES(9,2,'S','X;');");
  FORMULA* one = ImportFormula(Wide(sparse).c_str(), err);
  ASSERT_NE(one, nullptr) << err;
  EXPECT_EQ(+one->fid, -1);
  EXPECT_EQ(+one->type, 2);
  EXPECT_STREQ(one->src, "X;");
  EXPECT_STREQ(one->pwd, "");
  EXPECT_EQ(+one->paracount, 0);
}

TEST_F(StoreFile, ImportNeedsTheStore) {
  std::memset(g_szDbPath, 0, kDbPathSize);
  // The imported file below is valid; the failure comes from the store at g_szDbPath, which import
  // also needs to open.
  std::memcpy(g_szDbPath, store_.data(), store_.size());  // no store file
  const std::string path = dir_ + "/one.fml";
  Exec(path, std::string(kFormulaTable) + "INSERT INTO formula (type,name) VALUES(0,'A');");
  char err[1024] = "";
  EXPECT_EQ(ImportFormula(Wide(path).c_str(), err), nullptr);
  EXPECT_STREQ(err, "unable to open database file");
}

TEST_F(StoreFile, RelativeFileNamesThatLookLikeUrisAreFileNames) {
  UseNewStore(12);
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  OwnedFormula m(0, "U", "X:1;");
  char err[1024] = "";
  // With no ASSERT until the old folder is back, a failure cannot leave later tests in dir_. The
  // result and both messages are copied first because err is reused.
  const bool exported = ExportFormula(&m.f, u"file:out.fml", err);
  const std::string exportErr = err;
  err[0] = '\0';
  FORMULA* back = ImportFormula(u"file:out.fml", err);
  const std::string importErr = err;
  std::filesystem::current_path(cwd);

  EXPECT_TRUE(exported) << exportErr;
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/file:out.fml"));
  ASSERT_NE(back, nullptr) << importErr;
  EXPECT_STREQ(back->name, "U");
}

TEST_F(StoreFile, AnExportedFileGetsTheUsualPermissions) {
  // The file is meant for another installation: it is created like any file of the user's
  // (0666 under the process umask), not private to the user.
  UseNewStore(12);
  OwnedFormula m(0, "Perm", "X:1;");
  const std::string dest = dir_ + "/perm.fml";
  char err[1024] = "";
  // umask returns the previous mask, which is restored before the first ASSERT because the mask
  // applies to the whole process.
  const mode_t saved = ::umask(022);
  const bool exported = ExportFormula(&m.f, Wide(dest).c_str(), err);
  ::umask(027);
  // A second mask shows that the mode follows the umask at the time of the export: 0666 without
  // 022 is 0644, without 027 it is 0640.
  const bool again = ExportFormula(&m.f, Wide(dir_ + "/perm2.fml").c_str(), err);
  ::umask(saved);
  ASSERT_TRUE(exported) << err;
  ASSERT_TRUE(again) << err;
  struct stat st {};
  ASSERT_EQ(::stat(dest.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ASSERT_EQ(::stat((dir_ + "/perm2.fml").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(StoreFile, ImportOfHostileFilesStaysBounded) {
  // A small file can make SQLite produce huge texts (a generated column) or hold any number
  // of rows: a generated column or a text above 16 MiB is refused as no formula file, and
  // no row after the second is read at all.
  UseNewStore(12);
  // hex gives two characters per byte, so zeroblob(8388609) becomes 16777218 characters, two more
  // than 16 MiB (16777216). In generated.fml the 100,000,000 bytes are computed on reading, not
  // stored. In rows.fml the huge text sits in the third row, and two rows already suffice for the
  // refusal.
  struct Case {
    const char* name;
    std::string sql;
    const char* message;
  } cases[] = {
      {"generated.fml",
       "CREATE TABLE formula(fid INTEGER PRIMARY KEY, type, name, src AS (zeroblob(100000000)));"
       "INSERT INTO formula(fid,type,name) VALUES(1,0,'G');",
       "公式文件格式不正确"},
      {"stored.fml",
       std::string(kFormulaTable) +
           "INSERT INTO formula(type,name,src) VALUES(0,'H',(SELECT hex(zeroblob(8388609))));",
       "公式文件格式不正确"},
      {"rows.fml",
       std::string(kFormulaTable) +
           "INSERT INTO formula(type,name,src) VALUES(0,'A','X;'),(0,'B','X;'),"
           "(0,'C',(SELECT hex(zeroblob(8388609))));",
       "公式文件格式不正确"},
  };
  for (const Case& c : cases) {
    const std::string path = dir_ + "/" + c.name;
    Exec(path, c.sql);
    char err[1024] = "";
    EXPECT_EQ(ImportFormula(Wide(path).c_str(), err), nullptr) << c.name;
    EXPECT_STREQ(err, c.message) << c.name;
  }

  // A text of 16 MiB is still read.
  const std::string big = dir_ + "/big.fml";
  // The limit is inclusive: 2 * 8388608 is exactly 16777216.
  Exec(big, std::string(kFormulaTable) +
                "INSERT INTO formula(type,name,src) VALUES(0,'B',(SELECT hex(zeroblob(8388608))));");
  char err[1024] = "";
  FORMULA* f = ImportFormula(Wide(big).c_str(), err);
  ASSERT_NE(f, nullptr) << err;
  EXPECT_EQ(std::strlen(f->src), 16777216u);
}

TEST_F(StoreFile, UnknownProcessVersionUsesTheStoresForBothDirections) {
  // The start-up read of the version failed (-1) but the store, at version 13, is readable
  // now: export writes the protected form, and import must then give the clear texts back,
  // or saving the imported record would protect the protected form a second time.
  MakeStore(13);
  UseStore(-1);
  OwnedFormula m(0, "V", "MA5:MA(CLOSE,5);");
  Fill(m);
  const std::string dest = dir_ + "/v.fml";
  char err[1024] = "";
  ASSERT_TRUE(ExportFormula(&m.f, Wide(dest).c_str(), err)) << err;
  EXPECT_EQ(Cell(dest, "select src from formula"), "F642C6D60C77963E337238F7C9EF2648");
  FORMULA* back = ImportFormula(Wide(dest).c_str(), err);
  ASSERT_NE(back, nullptr) << err;
  EXPECT_STREQ(back->pwd, "abc12");
  EXPECT_STREQ(back->src, "MA5:MA(CLOSE,5);");
  ASSERT_TRUE(SaveFormulaToDB(back, err)) << err;
  // The same text as in the file, so the clear text was protected once and not twice.
  EXPECT_EQ(Cell(store_, "select src from formula where name='V'"), "F642C6D60C77963E337238F7C9EF2648");
  // The version found in the store is used for the calls but not kept as the process version.
  EXPECT_EQ(FORMULA_GetVersion(), -1);
}

TEST_F(StoreFile, ImportOfDamagedOrOddFilesFailsCleanly) {
  UseNewStore(12);
  OwnedFormula m(0, "Damaged", "X:1;");
  char err[1024] = "";
  const std::string good = dir_ + "/good.fml";
  ASSERT_TRUE(ExportFormula(&m.f, Wide(good).c_str(), err)) << err;
  const std::string bytes = ReadFile(good);
  // At SQLite's default page size of 4096 this means two pages at least; with fewer there would be
  // nothing to overwrite behind the first.
  ASSERT_GE(bytes.size(), 8192u);

  // The second page (the table's rows) overwritten, and the file cut after its header.
  struct Damage {
    const char* name;
    std::string content;
  } damages[] = {
      {"overwritten.fml", bytes.substr(0, 4096) + std::string(bytes.size() - 4096, '\xA5')},
      {"cut.fml", bytes.substr(0, 100)},
  };
  for (const Damage& d : damages) {
    const std::string path = dir_ + "/" + d.name;
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(d.content.data(), 1, d.content.size(), f);
    std::fclose(f);
    err[0] = '\0';
    EXPECT_EQ(ImportFormula(Wide(path).c_str(), err), nullptr) << d.name;
    // Which message appears depends on where reading breaks down, so only an empty one counts as
    // wrong.
    EXPECT_STRNE(err, "") << d.name;
  }

  // A trigger in the file never runs: the import only reads.
  const std::string trig = dir_ + "/trigger.fml";
  // The trigger fires on UPDATE, so a row in log would betray an import that updates the file's
  // formula. Extra tables and triggers by themselves are no reason to refuse a file.
  Exec(trig, std::string(kFormulaTable) +
                 "CREATE TABLE log(x); INSERT INTO formula(type,name,src) VALUES(0,'T','X;');"
                 "CREATE TRIGGER t AFTER UPDATE ON formula BEGIN INSERT INTO log VALUES(1); END;");
  FORMULA* t = ImportFormula(Wide(trig).c_str(), err);
  ASSERT_NE(t, nullptr) << err;
  EXPECT_STREQ(t->name, "T");
  EXPECT_EQ(Cell(trig, "select count(*) from log"), "0");
}

TEST_F(StoreFile, ImportRefusesTextsThatTheRecordWouldCut) {
  UseNewStore(12);
  // The tail of one parameter item: with the name in front it has 1 + 4 + 20 = 25 fields, the
  // count the parameter reader expects.
  const std::string item20 = ",1.00,9.00,5.00,1.00" + [] {
    std::string v;
    for (int k = 0; k < 20; ++k) v += ",5.00";
    return v;
  }();
  // Each limit is tried on both sides: 49 and 50 bytes for names, 99 and 100 for the description.
  // In para50.fml the first item is fine and the second is too long, so checking the first item
  // alone would not do. In paraskip.fml the 60-byte name stands in an item of two fields, which is
  // dropped.
  struct Case {
    const char* file;
    std::string name, des, para;
    const char* message;  // null: imported
  } cases[] = {
      {"name49.fml", std::string(49, 'N'), "d", "", nullptr},
      {"name50.fml", std::string(50, 'N'), "d", "", "公式名称长50字节,超过49字节的上限,无法导入!"},
      {"name5000.fml", std::string(5000, 'N'), "d", "", "公式名称长5000字节,超过49字节的上限,无法导入!"},
      {"des99.fml", "D", std::string(99, 'x'), "", nullptr},
      {"des100.fml", "D", std::string(100, 'x'), "", "公式描述长100字节,超过99字节的上限,无法导入!"},
      {"para49.fml", "P", "d", std::string(49, 'p') + item20, nullptr},
      {"para50.fml", "P", "d", "N" + item20 + ";" + std::string(50, 'p') + item20,
       "参数名长50字节,超过49字节的上限,无法导入!"},
      // An item the parameter reader drops anyway (not 25 fields) is no reason to refuse.
      {"paraskip.fml", "P", "d", std::string(60, 'p') + ",1.00", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir_ + "/" + c.file;
    Exec(path, std::string(kFormulaTable) + "INSERT INTO formula (type,name,des,para,src) VALUES(0,'" + c.name +
                   "','" + c.des + "','" + c.para + "','A:C;');");
    char err[1024] = "";
    FORMULA* f = ImportFormula(Wide(path).c_str(), err);
    if (c.message == nullptr) {
      ASSERT_NE(f, nullptr) << err;
      EXPECT_EQ(std::string(f->name), c.name);
      EXPECT_EQ(std::string(f->des), c.des);
    } else {
      EXPECT_EQ(f, nullptr);
      EXPECT_STREQ(err, c.message);
    }
  }
}
