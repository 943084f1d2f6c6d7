// Store version row and the small queries the host asks of a store.
#include "store/StoreVersion.h"

#include <climits>
#include <string>

#include "CoreState.h"
#include "FormulaStore.h"
#include "runtime/BoundedFormat.h"
#include "runtime/CaseFold.h"
#include "runtime/Numbers.h"
#include "store/ParamText.h"
#include "store/QueryTable.h"
#include "store/SqlStatement.h"
#include "store/StoreConnection.h"
#include "store/StoreGuard.h"

namespace {

// Answers small questions about a store and makes small changes to it: its version, whether a
// formula or schema element exists, a formula's parameters, and SQL supplied by the caller.
// Functions that are handed a connection use it and leave it open; those without one go through
// OpenStore and close their connection on return. Most queries load their result into a
// CQueryTable and decide by its row count. Bodies that can throw run inside GuardStoreCall or
// GuardStoreVoid, which turn an exception into the failure result.
constexpr char kVersionQuery[] = "select src from formula where name=='@version'";

// A negative size cast straight to size_t would become a huge buffer length; as 0 it makes the
// error writers do nothing.
size_t ErrSize(int errSize) { return errSize > 0 ? static_cast<size_t>(errSize) : 0; }

int ToInt(long v) {
  // Where long has 64 bits, a stored 3000000000 becomes 2147483647 instead of wrapping to a
  // negative number, which would read as a failure.
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

int ReadStoreVersionOn(sqlite3* db) {
  SqlStatement query(db, kVersionQuery);
  CQueryTable table;
  // A failed query must stay distinct from a store without a version row: the first gives -1, the
  // second 0.
  if (table.Load(query) != SQLITE_OK) return -1;
  if (table.nRow < 1) return 0;
  const char* src = table.GetValue(0);
  return src == nullptr ? 0 : ToInt(ParseLong(src));
}

int EffectiveStoreVersion(sqlite3* db) {
  const int version = FORMULA_GetVersion();
  // Zero counts as a known version; only a negative one leads to a query on db.
  return version >= 0 ? version : ReadStoreVersionOn(db);
}

int FORMULA_DB_GetDBVersion() {
  return GuardStoreCall(-1, nullptr, 0, [&]() -> int {
    // The message is discarded: callers learn of a failed open only through -1.
    char err[kStoreErrSize] = {};
    StoreConnection db(OpenStore(err, sizeof err));
    if (!db) return -1;
    return ReadStoreVersionOn(db.get());
  });
}

bool FORMULA_DB_ModifyVersion(int version, sqlite3* db) {
  return GuardStoreCall(false, nullptr, 0, [&]() -> bool {
    if (db == nullptr) return false;
    SqlStatement query(db, kVersionQuery);
    CQueryTable table;
    // A failed read must not pass for a missing row, or the insert below could add a second
    // version row.
    if (table.Load(query) != SQLITE_OK) return false;
    const std::string text = std::to_string(version);
    if (table.nRow < 1) {
      SqlStatement insert(db, "INSERT INTO formula (name, src) VALUES('@version', ?)");
      insert.Text(1, text);
      return insert.Run() == SQLITE_OK;
    }
    // An existing row is updated in place, whatever it holds, so the store never gets a
    // second version row.
    SqlStatement update(db, "UPDATE formula SET src=? WHERE name=='@version'");
    update.Text(1, text);
    return update.Run() == SQLITE_OK;
  });
}

int FORMULA_DB_IsExistFormula(sqlite3* db, int type, const char* name) {
  return GuardStoreCall(-1, nullptr, 0, [&]() -> int {
    if (db == nullptr || name == nullptr) return -1;
    SqlStatement query(db, "select fid from formula where name=? and type=?");
    query.Text(1, name).Int(2, type);
    CQueryTable table;
    // The answer must be exactly one row: no match and several matches both give -1.
    if (table.Load(query) != SQLITE_OK || table.nRow != 1) return -1;
    return table.IntByName("fid");
  });
}

bool FORMULA_DB_IsSystemFormula(sqlite3* db, int type, const char* name) {
  return GuardStoreCall(false, nullptr, 0, [&]() -> bool {
    if (db == nullptr || name == nullptr) return false;
    SqlStatement query(db, "select flag from formula where name=? and type=?");
    query.Text(1, name).Int(2, type);
    CQueryTable table;
    if (table.Load(query) != SQLITE_OK || table.nRow != 1) return false;
    // The flag is upper-cased first, so "[s]" counts as well, and the mark may stand anywhere in
    // the text.
    return GbkToUpper(table.TextByName("flag")).find("[S]") != std::string::npos;
  });
}

bool IsExistDatabaseElement(sqlite3* db, int kind, const char* name, char* err, int errSize) {
  return GuardStoreCall(false, err, ErrSize(errSize), [&]() -> bool {
    // Any other kind searches for the type "unknown", which no sqlite_master row has, so the
    // answer is false without an error message.
    const char* word = kind == 0 ? "table" : kind == 1 ? "index" : "unknown";
    SqlStatement query(db, "select count(*) as m_cnt from sqlite_master where type=? and name=?");
    query.Text(1, word).Text(2, name);
    CQueryTable table;
    if (table.Load(query) != SQLITE_OK) {
      // Without a connection there is no SQLite message to fetch, so the text for misuse stands
      // in.
      if (db != nullptr) {
        WriteDbError(err, ErrSize(errSize), db);
      } else {
        WriteStoreError(err, ErrSize(errSize), sqlite3_errstr(SQLITE_MISUSE));
      }
      return false;
    }
    if (table.nRow < 1 || table.nCol < 1) return false;
    return table.IntByName("m_cnt") > 0;
  });
}

void FORMULA_DB_ChangePara(FORMULA* f, void*, void*, void*, char* err, int errSize) {
  GuardStoreVoid(err, ErrSize(errSize), [&] {
    if (f == nullptr) return;
    const int count = f->paracount;
    FORMULA_PARA* const params = f->para;
    // All names are checked before the store is opened, so one bad name leaves the stored row
    // untouched.
    for (int i = 0; params != nullptr && i < count; ++i) {
      if (!IsStorableParaName(FixedFieldText(params[i].name, sizeof params[i].name))) {
        WriteStoreError(err, ErrSize(errSize), "参数名不能包含逗号或分号");
        return;
      }
    }
    std::string text;
    // A null parameter array is written as zero parameters, whatever paracount says.
    Para2Str(params == nullptr ? 0 : count, params, &text);
    StoreConnection db(OpenStore(err, ErrSize(errSize)));
    if (!db) return;
    // Declared after db, so the statement is finalised before the connection closes; sqlite3_close
    // refuses while a statement is still alive.
    SqlStatement update(db.get(), "update formula set para=? where fid=?");
    update.Text(1, text).Int(2, f->fid);
    if (update.Run() != SQLITE_OK) {
      WriteDbError(err, ErrSize(errSize), db.get());
    } else if (sqlite3_changes(db.get()) == 0) {
      FormatBounded(err, ErrSize(errSize), "要更新的公式不存在(fid:%d)", static_cast<int>(f->fid));
    }
  });
}

int FORMULA_DB_ExecQuery(const char* sql, sqlite3* db, char* err, int errSize) {
  // Whatever the exception, the code returned is SQLITE_NOMEM; the message tells the kinds apart.
  return GuardStoreCall(SQLITE_NOMEM, err, ErrSize(errSize), [&]() -> int {
    sqlite3* opened = nullptr;
    if (db == nullptr) {
      opened = OpenStore(err, ErrSize(errSize));
      if (opened == nullptr) return SQLITE_CANTOPEN;
    }
    // Holds only a connection opened here. With the caller's db it holds null and closes nothing.
    StoreConnection own(opened);
    sqlite3* conn = db != nullptr ? db : own.get();
    // The caller's own SQL, run as given: that is this function's job.
    const int rc = sqlite3_exec(conn, sql == nullptr ? "" : sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) WriteDbError(err, ErrSize(errSize), conn);
    return rc;
  });
}

int FORMULA_DB_Trans_exec(sqlite3* db, const char* sql) {
  // No store is opened in place of a null connection, unlike in FORMULA_DB_ExecQuery: a
  // transaction has to continue across calls on one connection.
  if (db == nullptr) return SQLITE_MISUSE;
  // The caller's own SQL, run as given: that is this function's job.
  return sqlite3_exec(db, sql == nullptr ? "" : sql, nullptr, nullptr, nullptr);
}

void* LoadDatabaseByMemory() { return nullptr; }

bool UnloadDatabaseToFile() { return true; }
