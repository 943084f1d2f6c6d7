// Test fixtures of the formula store: temporary stores made in code, formula records with
// owned texts, and a direct reader of rows.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CoreState.h"
#include "Formula.h"
#include "FormulaStore.h"
#include "engine/ProcessState.h"
#include "runtime/CoreLog.h"
#include "store/FormulaList.h"

namespace storetest {

inline constexpr char kFormulaTable[] =
    "CREATE TABLE [formula] ([fid] INTEGER PRIMARY KEY, [type] INTEGER, [name] TEXT, [subtype] "
    "INTEGER, [des] TEXT, [drawtype] INTEGER, [para] TEXT, [src] TEXT, [ypos] TEXT, [ypos2] TEXT, "
    "[pwd] TEXT, [paratip] TEXT, [help] TEXT, [flag] TEXT, UNIQUE([type], [name]));";
inline constexpr char kDecTable[] =
    "CREATE TABLE dec (fid INTEGER, type INTEGER, name TEXT, line_name TEXT, line_type INTEGER, "
    "line_color_type INTEGER, line_color INTEGER, line_width INTEGER, line_dist_type INTEGER, "
    "line_dist REAL, s_prop1 TEXT, s_prop2 TEXT, s_prop3 TEXT, i_prop1 INTEGER, i_prop2 INTEGER, "
    "i_prop3 INTEGER, f_prop1 REAL, f_prop2 REAL, f_prop3 REAL);";

// Runs SQL on a file, failing the test on error.
inline void Exec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* msg = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
  std::string text = msg == nullptr ? "" : msg;
  sqlite3_free(msg);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << text << " in " << sql;
}

// Rows of a query as text (NULL as "<null>").
inline std::vector<std::vector<std::string>> Rows(const std::string& path, const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    ADD_FAILURE() << "cannot open " << path;
    return rows;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
    sqlite3_close(db);
    return rows;
  }
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
      const unsigned char* t = sqlite3_column_text(stmt, c);
      row.push_back(t == nullptr ? "<null>" : reinterpret_cast<const char*>(t));
    }
    rows.push_back(row);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

inline std::string Cell(const std::string& path, const std::string& sql) {
  auto rows = Rows(path, sql);
  return rows.empty() || rows[0].empty() ? "<none>" : rows[0][0];
}

inline std::string ReadFile(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

// A FORMULA whose texts and parameters this object owns.
struct OwnedFormula {
  FORMULA f;
  std::string pwd, src, paratip, help, flag;
  std::vector<FORMULA_PARA> params;

  OwnedFormula(int type, const std::string& name, const std::string& source) {
    std::memset(&f, 0, sizeof f);
    f.fid = -1;
    f.type = type;
    std::strncpy(f.name, name.c_str(), sizeof f.name - 1);
    src = source;
    Sync();
  }
  OwnedFormula(const OwnedFormula&) = delete;
  OwnedFormula& operator=(const OwnedFormula&) = delete;

  void AddPara(const std::string& name, double def) {
    FORMULA_PARA p;
    std::memset(&p, 0, sizeof p);
    std::strncpy(p.name, name.c_str(), sizeof p.name - 1);
    p.d0 = 1;
    p.d1 = 100;
    p.def = def;
    p.d3 = 1;
    for (int k = 0; k < 20; ++k) p.value[k] = def;
    params.push_back(p);
    Sync();
  }
  void SetDes(const std::string& des) { std::strncpy(f.des, des.c_str(), sizeof f.des - 1); }
  // Points the record's fields at the owned texts.
  void Sync() {
    f.pwd = pwd.data();
    f.src = src.data();
    f.paratip = paratip.data();
    f.help = help.data();
    f.flag = flag.data();
    f.paracount = static_cast<int>(params.size());
    f.para = params.empty() ? nullptr : params.data();
  }
};

inline void SetYPos(FORMULA& f, std::vector<double> values) {
  double buf[10] = {};
  for (size_t i = 0; i < values.size() && i < 10; ++i) buf[i] = values[i];
  std::memcpy(reinterpret_cast<char*>(&f) + offsetof(FORMULA, ypos), buf, sizeof buf);
  f.yposcount = static_cast<int>(values.size());
}

inline double YPosAt(const FORMULA& f, int i) {
  double v;
  std::memcpy(&v, reinterpret_cast<const char*>(&f) + offsetof(FORMULA, ypos) + 8 * i, sizeof v);
  return v;
}

inline double Ypos2At(const FORMULA& f, int i) {
  double v;
  std::memcpy(&v, reinterpret_cast<const char*>(&f) + offsetof(FORMULA, ypos2) + 8 * i, sizeof v);
  return v;
}

inline FORMULA_EXTRAPROP MakeProp(const std::string& line, int type, double dist) {
  FORMULA_EXTRAPROP p;
  std::memset(&p, 0, sizeof p);
  std::strncpy(p.line_name, line.c_str(), sizeof p.line_name - 1);
  p.line_type = type;
  p.line_color_type = 2;
  p.line_color = 0xFF00FF;
  p.line_width = 3;
  p.line_dist_type = 4;
  p.line_dist = dist;
  std::strncpy(p.s_prop1, "a'b", sizeof p.s_prop1 - 1);
  std::strncpy(p.s_prop2, "数值", sizeof p.s_prop2 - 1);
  std::strncpy(p.s_prop3, "", sizeof p.s_prop3 - 1);
  p.i_prop1 = -7;
  p.i_prop2 = 8;
  p.i_prop3 = 9;
  p.f_prop1 = 1.5;
  p.f_prop2 = -2.25;
  p.f_prop3 = 1e6;
  return p;
}

// A line property "X" (type 1, distance 0.5) attached to a record for as long as this lives.
struct LinePropX {
  explicit LinePropX(OwnedFormula& m) : prop(MakeProp("X", 1, 0.5)), props{{"X", &prop}} { m.f.extraprops = &props; }
  LinePropX(const LinePropX&) = delete;
  LinePropX& operator=(const LinePropX&) = delete;
  FORMULA_EXTRAPROP prop;
  FormulaExtraPropMap props;
};

// A temporary folder with a store in it; the process-wide store state points at it for the
// test and is put back afterwards.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lumostore-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    std::memcpy(savedPath_, g_szDbPath, sizeof savedPath_);
    savedVersion_ = FORMULA_GetVersion();
    ReleaseGlobalFormulaList();
    store_ = dir_ + "/KivPrm.dat";
    logPath_ = dir_ + "/lumocore.log";
    SetCoreLogPathForTesting(logPath_);
    FORMULA_SetCipherPassphrase(nullptr);
  }
  void TearDown() override {
    CloseAll();
    ReleaseGlobalFormulaList();
    std::memcpy(g_szDbPath, savedPath_, sizeof savedPath_);
    FORMULA_SetVersion(savedVersion_);
    SetCoreLogPathForTesting("");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Makes the store file: table formula, optionally table dec and a version row.
  void MakeStore(int version = 13, bool withDec = true) { MakeStoreAt(store_, version, withDec); }
  void MakeStoreAt(const std::string& path, int version, bool withDec) {
    std::string sql = kFormulaTable;
    if (withDec) sql += kDecTable;
    if (version > 0) sql += "INSERT INTO formula (name, src) VALUES('@version', '" + std::to_string(version) + "');";
    Exec(path, sql);
  }
  // Makes the store the one the library uses, at the given process-wide version.
  void UseStore(int processVersion) {
    std::memset(g_szDbPath, 0, kDbPathSize);
    std::memcpy(g_szDbPath, store_.data(), store_.size());
    FORMULA_SetVersion(processVersion);
  }
  void UseNewStore(int version = 13, bool withDec = true) {
    MakeStore(version, withDec);
    UseStore(version);
  }

  // A connection to the store for the test, closed at the end.
  sqlite3* Open() {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(store_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    conns_.push_back(db);
    return db;
  }
  void CloseAll() {
    for (sqlite3* db : conns_) sqlite3_close(db);
    conns_.clear();
  }
  ~StoreTest() override { CloseAll(); }

  std::string dir_, store_, logPath_;
  char savedPath_[kDbPathSize];
  int savedVersion_ = 0;
  std::vector<sqlite3*> conns_;
};

}  // namespace storetest
