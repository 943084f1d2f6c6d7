// Where the store lies, connections, and the query reader.
#include <gtest/gtest.h>

#include "tests/support/StoreFixture.h"
#include "runtime/ModulePath.h"
#include "runtime/TextCodec.h"
#include "store/QueryTable.h"
#include "store/SqlStatement.h"
#include "store/StoreConnection.h"

using namespace storetest;

namespace {

// "/opt/数据" in UTF-8.
#define kFolderUtf8 "/opt/\xE6\x95\xB0\xE6\x8D\xAE"

// Tests how the store path is derived from the module path, how connections to the default store
// and to a caller's file are opened, and how CQueryTable reads rows. The tests share process-wide
// state: g_szDbPath selects the file that FORMULA_DB_OpenDatabase opens, so a test sets it,
// directly or through the fixture, before it opens the store.
class StoreDatabase : public StoreTest {
 protected:
  void TearDown() override {
    // Both settings outlive the test object, so without this reset a later test in the same
    // process would still run under the test's module path.
    SetModulePathForTesting(nullptr);
    g_strModuleDir.clear();
    StoreTest::TearDown();
  }
};

}  // namespace

TEST_F(StoreDatabase, DefaultAndConfigPaths) {
  SetModulePathForTesting(kFolderUtf8 "/host");
  ASSERT_TRUE(SetDefaultDbPath());
  EXPECT_STREQ(g_szDbPath, kFolderUtf8 "/KivPrm.dat");
  EXPECT_EQ(g_strModuleDir, u"/opt/数据");
  std::string out;
  // Not a mere getter: it also redirects g_szDbPath to the config folder. The caller gets the path
  // in GBK while g_szDbPath stays UTF-8.
  ASSERT_TRUE(Formula_GetDBPath(&out));
  EXPECT_EQ(out, "/opt/数据/config/KivPrm.dat");  // GBK: the literal is GBK bytes
  EXPECT_STREQ(g_szDbPath, kFolderUtf8 "/config/KivPrm.dat");
  EXPECT_EQ(g_strModuleDir, u"/opt/数据");

  SetModulePathForTesting("");  // the executable's path cannot be read
  const std::string before = g_szDbPath;
  EXPECT_FALSE(SetDefaultDbPath());
  out = "x";
  EXPECT_FALSE(Formula_GetDBPath(&out));
  EXPECT_EQ(out, "");
  EXPECT_EQ(std::string(g_szDbPath), before);
}

TEST_F(StoreDatabase, OpeningConnections) {
  char err[1024] = "";
  const std::string missing = dir_ + "/no/such/folder/KivPrm.dat";
  // memcpy brings no terminator, so the zeroed rest of the buffer ends the string; the path must
  // be shorter than kDbPathSize.
  std::memset(g_szDbPath, 0, kDbPathSize);
  std::memcpy(g_szDbPath, missing.data(), missing.size());
  EXPECT_EQ(FORMULA_DB_OpenDatabase(err), nullptr);
  EXPECT_STREQ(err, "unable to open database file");

  // The default store is never created.
  std::memset(g_szDbPath, 0, kDbPathSize);
  std::memcpy(g_szDbPath, store_.data(), store_.size());
  EXPECT_EQ(FORMULA_DB_OpenDatabase(err), nullptr);
  EXPECT_FALSE(std::filesystem::exists(store_));
  MakeStore(13);
  sqlite3* db = FORMULA_DB_OpenDatabase(err);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(FORMULA_DB_CloseDatabase(db), SQLITE_OK);

  // A full path of the caller's, with a Chinese folder; the store path is not changed.
  const std::u16string folder = Utf8ToWide(dir_) + u"/数据";
  std::filesystem::create_directory(std::filesystem::path(WideToUtf8(std::u16string_view(folder))));
  const std::u16string file = folder + u"/other.fml";
  db = FORMULA_DB_OpenDatabaseByFullpath(err, file.c_str());
  ASSERT_NE(db, nullptr) << err;
  EXPECT_EQ(FORMULA_DB_CloseDatabase(db), SQLITE_OK);
  // Spelled as UTF-8 bytes because the file name on disk is UTF-8, while a plain Chinese literal
  // here is GBK.
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/\xE6\x95\xB0\xE6\x8D\xAE/other.fml"));
  EXPECT_EQ(std::string(g_szDbPath), store_);

  const std::u16string tooLong = u"/" + std::u16string(1400, u'x');
  err[0] = '\0';
  EXPECT_EQ(FORMULA_DB_OpenDatabaseByFullpath(err, tooLong.c_str()), nullptr);
  EXPECT_STREQ(err, "unable to open database file");
  EXPECT_EQ(FORMULA_DB_OpenDatabaseByFullpath(err, nullptr), nullptr);
}

TEST_F(StoreDatabase, QueryTableReadsByColumnName) {
  UseNewStore(13);
  Exec(store_, "INSERT INTO formula (type,name,src,subtype) VALUES(2,'T''1','S',NULL)");
  sqlite3* db = Open();
  SqlStatement query(db, "select fid,name,subtype,src from formula where type=? order by fid");
  query.Int(1, 2);
  CQueryTable table;
  ASSERT_EQ(table.Load(query), SQLITE_OK);
  ASSERT_EQ(table.nRow, 1);
  ASSERT_EQ(table.nCol, 4);
  EXPECT_EQ(table.FieldIndex("FID"), 0);
  EXPECT_EQ(table.FieldIndex("Name"), 1);
  EXPECT_EQ(table.FieldIndex("help"), -1);
  EXPECT_STREQ(table.GetValueByName("name"), "T'1");
  // An absent column gives null, an empty text or 0, depending on the reader; FieldIndex tells it
  // from a SQL NULL, which GetValue also returns as null.
  EXPECT_EQ(table.GetValueByName("help"), nullptr);
  EXPECT_EQ(table.TextByName("help"), "");
  EXPECT_EQ(table.IntByName("help"), 0);
  EXPECT_EQ(table.GetValue(2), nullptr);  // SQL NULL
  EXPECT_EQ(table.IntByName("subtype"), 0);
  EXPECT_EQ(table.GetValue(4), nullptr);  // index nCol
  EXPECT_EQ(table.GetValue(-1), nullptr);
  table.NextRow();
  EXPECT_EQ(table.GetValue(0), nullptr);  // past the last row

  // A sqlite3_get_table result is taken over and released with it.
  char** cells = nullptr;
  int rows = 0;
  int cols = 0;
  // SQLite returns one flat array that starts with the column names, here 2 + 2 * 2 = 6 cells,
  // while rows counts data rows only: 2. After SetTable the array belongs to legacy and must not
  // be freed here.
  ASSERT_EQ(sqlite3_get_table(db, "select name, src from formula order by fid", &cells, &rows, &cols, nullptr),
            SQLITE_OK);
  CQueryTable legacy;
  legacy.SetTable(rows, cols, cells);
  EXPECT_EQ(legacy.nRow, 2);
  EXPECT_STREQ(legacy.GetValueByName("SRC"), "13");  // the version row comes first
  legacy.NextRow();
  EXPECT_STREQ(legacy.GetValueByName("name"), "T'1");
  legacy.Free();
  EXPECT_EQ(legacy.result, nullptr);
  EXPECT_EQ(legacy.nRow, 0);

  SqlStatement bad(db, "select nothing from nowhere");
  EXPECT_NE(table.Load(bad), SQLITE_OK);
  EXPECT_EQ(table.nRow, 0);
}

TEST_F(StoreDatabase, PathsAreFileNamesNeverUris) {
  // A relative file name that begins with "file:" names that file; SQLite must not read it as
  // a URI with its own parameters.
  const std::filesystem::path cwd = std::filesystem::current_path();
  // A relative name is needed, as an absolute one cannot begin with "file:". The change affects
  // the whole process, so results are kept in variables and no ASSERT may leave the test before
  // the old folder is back.
  std::filesystem::current_path(dir_);
  char err[1024] = "";
  // Read as a URI, mode=memory would open a database in memory and leave no file, which is what
  // madeFile detects.
  sqlite3* db = FORMULA_DB_OpenDatabaseByFullpath(err, u"file:made.fml?mode=memory");
  EXPECT_NE(db, nullptr) << err;
  if (db != nullptr) {
    EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE t(x)", nullptr, nullptr, nullptr), SQLITE_OK);
    FORMULA_DB_CloseDatabase(db);
  }
  const bool madeFile = std::filesystem::exists(dir_ + "/file:made.fml?mode=memory");

  MakeStoreAt(dir_ + "/file:s.dat", 13, true);
  std::memset(g_szDbPath, 0, kDbPathSize);
  std::memcpy(g_szDbPath, "file:s.dat", 10);
  db = FORMULA_DB_OpenDatabase(err);
  const bool openedStore = db != nullptr;
  FORMULA_DB_CloseDatabase(db);
  // Takes no handle and finds the store through g_szDbPath; the path is relative, so this must run
  // before the folder is restored.
  const int version = FORMULA_DB_GetDBVersion();
  std::filesystem::current_path(cwd);

  EXPECT_TRUE(madeFile);
  EXPECT_TRUE(openedStore) << err;
  EXPECT_EQ(version, 13);
}
