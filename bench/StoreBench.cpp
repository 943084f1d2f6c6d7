// The formula store: building the global list of a 300,000-formula store against a plain
// sqlite3 read of the same rows (the baseline), and the engines' look-up of a stored formula
// on the published list against the same look-up made under the list's lock.
//
// Two stores: /0 the project's (half the formulas with one parameter, a third with two line
// properties, short texts) and /1 a heavier one (every formula with three parameters and
// three line properties, a source of about 1 KB), where the list's own work weighs more.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

#include "CoreState.h"
#include "engine/ProcessState.h"
#include "FormulaStore.h"
#include "store/FormulaList.h"

namespace {

constexpr int kFormulas = 300000;

void Check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE) {
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::abort();
  }
}

// A store of kFormulas formulas with parameters, sources and y positions and their line
// properties, in one of the two shapes above. Made once per process in a temporary folder.
class BenchStore {
 public:
  static const BenchStore& Get(int shape) {
    static BenchStore light(0);
    static BenchStore heavy(1);
    return shape == 0 ? light : heavy;
  }
  const std::string& Path() const { return path_; }
  ~BenchStore() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  explicit BenchStore(int shape) {
    const bool heavy = shape != 0;
    std::string tmpl = (std::filesystem::temp_directory_path() / "lumobench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    dir_ = tmpl;
    path_ = dir_ + "/KivPrm.dat";
    sqlite3* db = nullptr;
    Check(sqlite3_open(path_.c_str(), &db), db, "open");
    Check(sqlite3_exec(db,
                       "CREATE TABLE [formula] ([fid] INTEGER PRIMARY KEY, [type] INTEGER, [name] TEXT, "
                       "[subtype] INTEGER, [des] TEXT, [drawtype] INTEGER, [para] TEXT, [src] TEXT, [ypos] "
                       "TEXT, [ypos2] TEXT, [pwd] TEXT, [paratip] TEXT, [help] TEXT, [flag] TEXT, "
                       "UNIQUE([type], [name]));"
                       "CREATE TABLE dec (fid INTEGER, type INTEGER, name TEXT, line_name TEXT, line_type "
                       "INTEGER, line_color_type INTEGER, line_color INTEGER, line_width INTEGER, "
                       "line_dist_type INTEGER, line_dist REAL, s_prop1 TEXT, s_prop2 TEXT, s_prop3 TEXT, "
                       "i_prop1 INTEGER, i_prop2 INTEGER, i_prop3 INTEGER, f_prop1 REAL, f_prop2 REAL, "
                       "f_prop3 REAL);"
                       "INSERT INTO formula (name, src) VALUES('@version', '12');"
                       "BEGIN;",
                       nullptr, nullptr, nullptr),
          db, "schema");
    sqlite3_stmt* f = nullptr;
    sqlite3_stmt* d = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO formula VALUES(?,?,?,0,?,0,?,?,?,?,'',?,?,'')", -1, &f, nullptr),
          db, "prepare");
    Check(sqlite3_prepare_v2(db, "INSERT INTO dec VALUES(?,?,?,?,1,0,255,2,0,0.5,'a','b','',1,2,3,0.25,0.5,1.0)",
                             -1, &d, nullptr),
          db, "prepare");
    auto item = [](const char* name, const char* def) {
      std::string text = std::string(name) + ",1.00,100.00," + def + ",1.00";
      for (int k = 0; k < 20; ++k) text += std::string(",") + def;
      return text;
    };
    const std::string para = heavy ? item("SHORT", "12.00") + ";" + item("LONG", "26.00") + ";" + item("M", "9.00")
                                   : item("N", "12.00");
    std::string source = "DIF:EMA(CLOSE,N)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;";
    if (heavy) {
      while (source.size() < 1000) source += std::string("X").append(std::to_string(source.size())) + ":MA(CLOSE,5)+REF(HIGH,2);";
    }
    for (int i = 0; i < kFormulas; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "F%06d", static_cast<int>((static_cast<long long>(i) * 7919) % kFormulas));
      const int fid = i + 2;
      const int type = i % 4;
      sqlite3_bind_int(f, 1, fid);
      sqlite3_bind_int(f, 2, type);
      sqlite3_bind_text(f, 3, name, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(f, 4, "a formula of the benchmark store", -1, SQLITE_STATIC);
      sqlite3_bind_text(f, 5, heavy || i % 2 == 0 ? para.c_str() : "", -1, SQLITE_STATIC);
      sqlite3_bind_text(f, 6, source.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(f, 7, heavy || i % 3 == 0 ? "20.00,80.00" : "", -1, SQLITE_STATIC);
      sqlite3_bind_text(f, 8, "", -1, SQLITE_STATIC);
      sqlite3_bind_text(f, 9, "N: days", -1, SQLITE_STATIC);
      sqlite3_bind_text(f, 10, "help text", -1, SQLITE_STATIC);
      Check(sqlite3_step(f), db, "insert");
      sqlite3_reset(f);
      if (heavy || i % 3 == 0) {
        for (const char* line : {"DIF", "DEA", "MACD"}) {
          if (!heavy && std::strcmp(line, "MACD") == 0) continue;
          sqlite3_bind_int(d, 1, fid);
          sqlite3_bind_int(d, 2, type);
          sqlite3_bind_text(d, 3, name, -1, SQLITE_TRANSIENT);
          sqlite3_bind_text(d, 4, line, -1, SQLITE_STATIC);
          Check(sqlite3_step(d), db, "insert dec");
          sqlite3_reset(d);
        }
      }
    }
    sqlite3_finalize(f);
    sqlite3_finalize(d);
    Check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
  }

  std::string dir_, path_;
};

void UseStore(const std::string& path) {
  std::memset(g_szDbPath, 0, kDbPathSize);
  std::memcpy(g_szDbPath, path.data(), path.size());
  FORMULA_SetVersion(12);
}

// Every cell of a query read as text, as any reader of the rows must at least do.
size_t ReadAll(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  Check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db, "prepare");
  size_t bytes = 0;
  const int cols = sqlite3_column_count(stmt);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    for (int c = 0; c < cols; ++c) {
      const unsigned char* t = sqlite3_column_text(stmt, c);
      if (t != nullptr) bytes += static_cast<size_t>(sqlite3_column_bytes(stmt, c));
    }
  }
  sqlite3_finalize(stmt);
  return bytes;
}

// Baseline: the formula rows in list order and every dec row, read with plain sqlite3.
void BM_StoreRowsPlainSqliteRead(benchmark::State& state) {
  const BenchStore& store = BenchStore::Get(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    sqlite3* db = nullptr;
    Check(sqlite3_open_v2(store.Path().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    size_t bytes = ReadAll(db, "select * from formula where name != '@version' order by name asc");
    bytes += ReadAll(db, "select * from dec");
    benchmark::DoNotOptimize(bytes);
    sqlite3_close(db);
  }
}
BENCHMARK(BM_StoreRowsPlainSqliteRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The global list of the same store, built from scratch (and released after each build).
void BM_StoreFormulaListBuild(benchmark::State& state) {
  const BenchStore& store = BenchStore::Get(static_cast<int>(state.range(0)));
  UseStore(store.Path());
  for (auto _ : state) {
    char err[1024] = "";
    CFormulaList* list = FORMULA_DB_GetFormulaList(err, sizeof err);
    if (FORMULA_DB_GetCount(list) != kFormulas) {
      state.SkipWithError(err);
      break;
    }
    state.PauseTiming();
    ReleaseGlobalFormulaList();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StoreFormulaListBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A small store for the look-ups of engines: 60 formulas, the one looked up in the middle.
class LookupStore {
 public:
  static void Use() {
    static LookupStore store;
    UseStore(store.path_);
    char err[1024] = "";
    FORMULA_DB_GetFormulaList(err, sizeof err);
  }

 private:
  LookupStore() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lumobench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    path_ = tmpl + "/KivPrm.dat";
    sqlite3* db = nullptr;
    Check(sqlite3_open(path_.c_str(), &db), db, "open");
    std::string sql =
        "CREATE TABLE [formula] ([fid] INTEGER PRIMARY KEY, [type] INTEGER, [name] TEXT, [subtype] INTEGER, "
        "[des] TEXT, [drawtype] INTEGER, [para] TEXT, [src] TEXT, [ypos] TEXT, [ypos2] TEXT, [pwd] TEXT, "
        "[paratip] TEXT, [help] TEXT, [flag] TEXT, UNIQUE([type], [name]));";
    for (int i = 0; i < 60; ++i)
      sql += "INSERT INTO formula VALUES(NULL,0,'L" + std::to_string(10 + i) + "',0,'',0,'','X:C;','','','','','','');";
    Check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, "schema");
    sqlite3_close(db);
  }
  std::string path_;
};

// What an engine does to find a stored formula: the list, then the formula by type and name.
void BM_StoredFormulaLookupPublished(benchmark::State& state) {
  if (state.thread_index() == 0) LookupStore::Use();
  for (auto _ : state) {
    char err[1024];
    CFormulaList* list = FORMULA_DB_GetFormulaList(err, sizeof err);
    benchmark::DoNotOptimize(FORMULA_DB_GetFormulaByName(list, 0, "L40"));
  }
}
BENCHMARK(BM_StoredFormulaLookupPublished)->Threads(1)->Threads(8)->UseRealTime();

// The same look-up with every reader under the list's lock (the alternative design).
void BM_StoredFormulaLookupUnderLock(benchmark::State& state) {
  if (state.thread_index() == 0) LookupStore::Use();
  for (auto _ : state) {
    char err[1024];
    std::lock_guard<std::mutex> guard(FormulaListMutex());
    CFormulaList* list = g_pFormulaList;
    benchmark::DoNotOptimize(FORMULA_DB_GetFormulaByName(list, 0, "L40"));
    benchmark::DoNotOptimize(err);
  }
}
BENCHMARK(BM_StoredFormulaLookupUnderLock)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
