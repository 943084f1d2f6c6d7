// Formula files of unknown origin: files made to keep the import busy, to smuggle in columns
// or objects the store's table does not have, or to pass an empty formula. Each is refused
// quickly, nothing of it reaches the store or the formula list, and a valid file beside
// them still imports.
#include <gtest/gtest.h>

#include <time.h>

#include <string>

#include "tests/support/StoreFixture.h"
#include "runtime/Clock.h"
#include "runtime/TextCodec.h"

using namespace storetest;

namespace {

constexpr char kBadFormat[] = "公式文件格式不正确";

double Seconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The store's table with one column more, or with name and src NULL-able rows.
const std::string kWithExtraColumn =
    "CREATE TABLE [formula] ([fid] INTEGER PRIMARY KEY, [type] INTEGER, [name] TEXT, [subtype] "
    "INTEGER, [des] TEXT, [drawtype] INTEGER, [para] TEXT, [src] TEXT, [ypos] TEXT, [ypos2] TEXT, "
    "[pwd] TEXT, [paratip] TEXT, [help] TEXT, [flag] TEXT, [extra] TEXT, UNIQUE([type], [name]));"
    "INSERT INTO formula(type,name,src,extra) VALUES(0,'E','X:1;','more');";

struct HostileFile {
  const char* name;
  const char* sql;       // built with SQLite when set
  const char* bytes;     // written as they are when sql is null
  const char* message;
};

class StoreHostileFile : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    UseNewStore(12);
    Exec(store_, "INSERT INTO formula VALUES(NULL,0,'HELD',0,'',0,'','H:C;','','','','','','');");
    char err[1024] = "";
    list_ = FORMULA_DB_GetFormulaList(err, sizeof err);
    ASSERT_NE(list_, nullptr) << err;
  }
  void TearDown() override {
    SetTickSourceForTesting(nullptr);
    StoreTest::TearDown();
  }
  std::u16string Wide(const std::string& path) { return Utf8ToWide(path); }
  CFormulaList* list_ = nullptr;
};

}  // namespace

TEST_F(StoreHostileFile, EachIsRefusedQuicklyAndLeavesStoreAndListAlone) {
  const std::string sqlCases[][3] = {
      // Generated columns: a virtual one that would build a 2 GiB text on every read, a stored one.
      // (Made with a cheap expression that is then replaced in the schema: SQLite would
      // compute the costly one for the insert as well.)
      {"generated-virtual.fml",
       "CREATE TABLE formula(fid INTEGER PRIMARY KEY, type INTEGER, name TEXT, src TEXT AS ('x'));"
       "INSERT INTO formula(fid,type,name) VALUES(1,0,'G');"
       "PRAGMA writable_schema=ON;"
       "UPDATE sqlite_master SET sql=replace(sql, '''x''', 'printf(''%.*c'',2147483647,''x'')') "
       "WHERE name='formula';",
       kBadFormat},
      {"generated-stored.fml",
       "CREATE TABLE formula(fid INTEGER PRIMARY KEY, type INTEGER, name TEXT, src TEXT, "
       "des TEXT GENERATED ALWAYS AS (upper(name)) STORED);"
       "INSERT INTO formula(fid,type,name,src) VALUES(1,0,'G','X:1;');",
       kBadFormat},
      // Hidden columns: a full-text table under the name formula.
      {"hidden.fml",
       "CREATE VIRTUAL TABLE formula USING fts4(fid, type, name, src);"
       "INSERT INTO formula VALUES(1,0,'F','X:1;');",
       kBadFormat},
      {"view.fml",
       "CREATE TABLE t(fid INTEGER PRIMARY KEY, type, name, src); INSERT INTO t VALUES(1,0,'V','X:1;');"
       "CREATE VIEW formula AS SELECT * FROM t;",
       kBadFormat},
      {"trigger.fml",
       "CREATE TABLE t(x); CREATE TRIGGER formula AFTER INSERT ON t BEGIN SELECT 1; END;",
       kBadFormat},
      {"extra-column.fml", kWithExtraColumn, kBadFormat},
      {"missing-src.fml",
       "CREATE TABLE formula(fid INTEGER PRIMARY KEY, type, name, des); INSERT INTO formula VALUES(1,0,'M','d');",
       kBadFormat},
      {"missing-name.fml",
       "CREATE TABLE formula(fid INTEGER PRIMARY KEY, type, src); INSERT INTO formula VALUES(1,0,'X:1;');",
       kBadFormat},
      {"null-src.fml", std::string(kFormulaTable) + "INSERT INTO formula(type,name) VALUES(0,'N');", kBadFormat},
      {"null-name.fml", std::string(kFormulaTable) + "INSERT INTO formula(type,src) VALUES(0,'X:1;');", kBadFormat},
      // 20 MiB of source text, above the 16 MiB any real formula stays far below.
      {"big-src.fml",
       std::string(kFormulaTable) +
           "INSERT INTO formula(type,name,src) VALUES(0,'B',(SELECT hex(zeroblob(10485760))));",
       kBadFormat},
  };
  const std::string byteCases[][3] = {
      {"not-sqlite.fml", "MA5:MA(CLOSE,5);\nThis is a text file given a formula file's name.\n",
       "file is not a database"},
      {"zero-length.fml", "", "no such table: formula"},
  };
  const std::string storeRows = Cell(store_, "select count(*) || '/' || max(fid) from formula");
  const size_t blocks = list_->registry.Size();

  auto check = [&](const std::string& name, const std::string& message) {
    const std::string path = dir_ + "/" + name;
    char err[1024] = "";
    const double start = Seconds();
    FORMULA* f = ImportFormula(Wide(path).c_str(), err);
    const double took = Seconds() - start;
    EXPECT_EQ(f, nullptr) << name;
    EXPECT_EQ(std::string(err), message) << name;
    EXPECT_LT(took, 2.0) << name;
    EXPECT_EQ(Cell(store_, "select count(*) || '/' || max(fid) from formula"), storeRows) << name;
    EXPECT_EQ(FORMULA_DB_GetCount(list_), 1) << name;
    EXPECT_EQ(list_->registry.Size(), blocks) << name << ": a record was built";
  };
  for (const auto& c : sqlCases) {
    Exec(dir_ + "/" + c[0], c[1]);
    check(c[0], c[2]);
  }
  for (const auto& c : byteCases) {
    WriteBytes(dir_ + "/" + c[0], c[1]);
    check(c[0], c[2]);
  }

  // A valid file in the same folder still imports, with every field.
  OwnedFormula good(0, "GOOD", "G:C*2;");
  good.help = "h";
  good.Sync();
  char err[1024] = "";
  const std::string goodPath = dir_ + "/good.fml";
  ASSERT_TRUE(ExportFormula(&good.f, Wide(goodPath).c_str(), err)) << err;
  FORMULA* f = ImportFormula(Wide(goodPath).c_str(), err);
  ASSERT_NE(f, nullptr) << err;
  EXPECT_STREQ(err, "");
  EXPECT_STREQ(f->name, "GOOD");
  EXPECT_STREQ(f->src, "G:C*2;");
  EXPECT_STREQ(f->help, "h");
  // A file whose table leaves out columns the formula can do without still imports too.
  Exec(dir_ + "/lean.fml", "CREATE TABLE formula(fid INTEGER PRIMARY KEY, type, name, src);"
                           "INSERT INTO formula VALUES(4,1,'LEAN','L:O;');");
  FORMULA* lean = ImportFormula(Wide(dir_ + "/lean.fml").c_str(), err);
  ASSERT_NE(lean, nullptr) << err;
  EXPECT_STREQ(lean->src, "L:O;");
  EXPECT_EQ(+lean->type, 1);
}

namespace {

// A clock that stands still for a number of readings, then jumps past the import's limit.
int g_ticksRead = 0;
int g_ticksBeforeJump = 0;
uint32_t JumpingTicks() {
  return ++g_ticksRead <= g_ticksBeforeJump ? 1000u : 1000u + 4000u;
}

}  // namespace

TEST_F(StoreHostileFile, AReadRunningPastTheTimeLimitIsInterrupted) {
  // Rows whose fid is no key: ordering them means reading every one of them. The read is
  // checked against the clock as it goes and stops at the first check past the limit.
  const std::string path = dir_ + "/slow.fml";
  Exec(path,
       "CREATE TABLE formula(fid, type, name, src);"
       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000)"
       " INSERT INTO formula SELECT 200000 - i, 0, 'R' || i, 'X:1;' FROM n;");
  g_ticksRead = 0;
  g_ticksBeforeJump = 6;
  SetTickSourceForTesting(&JumpingTicks);
  char err[1024] = "";
  EXPECT_EQ(ImportFormula(Wide(path).c_str(), err), nullptr);
  const int ticks = g_ticksRead;
  SetTickSourceForTesting(nullptr);
  EXPECT_STREQ(err, kBadFormat);
  // The start, six checks within the limit, one past it, then no more reading.
  EXPECT_EQ(ticks, g_ticksBeforeJump + 1);
  EXPECT_EQ(FORMULA_DB_GetCount(list_), 1);
}
