// A formula saved in a real store, protected or not, run by name through the lumo command:
// the store is built by this test through the exported store functions, as a host would.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "LumoCore.h"

#include "LumoProcess.h"

namespace {

using lumo_test::kSamples;
using lumo_test::Slurp;
using LumoRun = lumo_test::LumoResult;

// Returns the result under the local name LumoRun.
LumoRun Lumo(const std::string& args) { return lumo_test::RunLumo(args); }

// The UNIQUE constraint makes type and name together the key of a formula: one name may occur once
// under each type.
constexpr char kFormulaTable[] =
    "CREATE TABLE [formula] ([fid] INTEGER PRIMARY KEY, [type] INTEGER, [name] TEXT, [subtype] "
    "INTEGER, [des] TEXT, [drawtype] INTEGER, [para] TEXT, [src] TEXT, [ypos] TEXT, [ypos2] TEXT, "
    "[pwd] TEXT, [paratip] TEXT, [help] TEXT, [flag] TEXT, UNIQUE([type], [name]));";
// Created next to the formula table, before the save, so that the store has both tables when the
// library writes to it.
constexpr char kDecTable[] =
    "CREATE TABLE dec (fid INTEGER, type INTEGER, name TEXT, line_name TEXT, line_type INTEGER, "
    "line_color_type INTEGER, line_color INTEGER, line_width INTEGER, line_dist_type INTEGER, "
    "line_dist REAL, s_prop1 TEXT, s_prop2 TEXT, s_prop3 TEXT, i_prop1 INTEGER, i_prop2 INTEGER, "
    "i_prop3 INTEGER, f_prop1 REAL, f_prop2 REAL, f_prop3 REAL);";
constexpr char kMacd[] = "DIF:EMA(CLOSE,12)-EMA(CLOSE,26); DEA:EMA(DIF,9); MACD:(DIF-DEA)*2,COLORSTICK;";

// Widens byte by byte, which is right for ASCII alone. The temporary path passed to it must
// therefore be plain ASCII.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// A store file of the given version holding one indicator named name.
std::string MakeStore(int version, const char* name, const char* password) {
  // The process id keeps parallel runs apart, but the password is not part of the name: both
  // version 13 cases use the same path.
  const std::string path = ::testing::TempDir() + "lumo_store_" + std::to_string(getpid()) + "_" +
                           std::to_string(version) + ".dat";
  // Without this a file left at the same path would already hold the tables, and creating them
  // again would fail.
  std::remove(path.c_str());
  { std::ofstream create(path, std::ios::binary); }  // an empty file is an empty database
  char err[1024] = "";
  const std::u16string wide = Wide(path);
  sqlite3* db = FORMULA_DB_OpenDatabaseByFullpath(err, wide.c_str());
  EXPECT_NE(db, nullptr) << err;
  // A function that returns a value cannot use ASSERT, so the failure is recorded above and the
  // function leaves before the null handle is used.
  if (db == nullptr) return path;
  EXPECT_EQ(FORMULA_DB_ExecQuery(kFormulaTable, db, err, sizeof err), 0) << err;
  EXPECT_EQ(FORMULA_DB_ExecQuery(kDecTable, db, err, sizeof err), 0) << err;
  // The version is written through the open handle and also set in the library by a call that
  // takes no handle. Both come before the save, since the version decides how a protected source
  // is stored.
  EXPECT_TRUE(FORMULA_DB_ModifyVersion(version, db));
  FORMULA_SetVersion(version);

  // FORMULA takes writable pointers, so the text is copied into strings that live until the save
  // is done.
  std::string src = kMacd, pwd = password;
  FORMULA f;
  // Zeroing leaves the unset fields null or 0, and it also supplies the terminator that strncpy
  // does not write when a name fills its limit of size minus 1.
  std::memset(&f, 0, sizeof f);
  f.fid = -1;
  f.type = 0;
  std::strncpy(f.name, name, sizeof f.name - 1);
  f.src = src.data();
  f.pwd = pwd.data();
  EXPECT_TRUE(SaveFormulaToDBWithOpenHandle(&f, err, db)) << err;
  // Closed before the path is returned, so the lumo process started next does not share the file
  // with an open handle.
  FORMULA_DB_CloseDatabase(db);
  return path;
}

std::string SampleArgs() {
  return "run --bars '" + kSamples + "/bars.csv' --index '" + kSamples + "/index.csv' --decimals 6";
}

}  // namespace

// The run by name gets no password, even for the protected case, and must still print what the
// direct run prints.
TEST(LumoStoredFormula, RunsByNameAsTheSameSourceGivenDirectly) {
  const LumoRun direct = Lumo(SampleArgs() + " --formula '" + kMacd + "'");
  ASSERT_EQ(direct.status, 0) << direct.err;

  struct Case {
    int version;
    const char* password;
  };
  for (const Case c : {Case{12, ""}, Case{13, ""}, Case{13, "secret"}}) {
    SCOPED_TRACE("version " + std::to_string(c.version) + " password '" + c.password + "'");
    const std::string store = MakeStore(c.version, "MYMACD", c.password);
    const LumoRun byName = Lumo(SampleArgs() + " --name MYMACD --type 0 --db '" + store + "'");
    EXPECT_EQ(byName.status, 0) << byName.err;
    EXPECT_EQ(byName.out, direct.out);

    // From version 13 on a protected formula's source is not in the file in clear.
    const std::string bytes = Slurp(store);
    // Worked through the cases: version 12 without a password is clear, version 13 without one is
    // clear, and version 13 with a password is not.
    const bool clear = bytes.find("EMA(CLOSE,12)") != std::string::npos;
    EXPECT_EQ(clear, c.version < 13 || c.password[0] == '\0');
    // Removes the store before the next case builds its own.
    std::remove(store.c_str());
  }
}
