// Deleting formulas from the store; each delete removes the row and its line properties
// together and writes one line to the core log.
#include <initializer_list>
#include <string>

#include "FormulaStore.h"
#include "runtime/Clock.h"
#include "runtime/CoreLog.h"
#include "store/FormulaList.h"
#include "store/ParamText.h"
#include "store/Savepoint.h"
#include "store/SqlStatement.h"
#include "store/StoreConnection.h"
#include "store/StoreGuard.h"

namespace {

// Runs the statements in order, each with its values bound by bind, as one step: all of them
// or none. SQLITE_OK, or the error with its message in *message.
template <class Bind>
int DeleteAsOneStep(sqlite3* db, std::initializer_list<const char*> statements, Bind bind,
                    std::string* message) {
  Savepoint savepoint(db, "lumo_delete");
  int rc = savepoint.Status();
  for (const char* sql : statements) {
    if (rc != SQLITE_OK) break;
    SqlStatement statement(db, sql);
    rc = bind(statement).Run();
  }
  if (rc == SQLITE_OK) rc = savepoint.Commit();
  if (rc != SQLITE_OK) {
    if (message != nullptr) *message = sqlite3_errmsg(db);
    savepoint.Rollback();
  }
  return rc;
}

// Deletes the formula row of fid and its dec rows as one step. SQLITE_OK or the error.
int DeleteByFid(sqlite3* db, int fid, std::string* message) {
  return DeleteAsOneStep(db, {"delete from formula where fid=?", "delete from dec where fid=?"},
                         [&](SqlStatement& s) -> SqlStatement& { return s.Int(1, fid); }, message);
}

}  // namespace

bool DeleteFormulaFromDB(int fid) {
  return GuardStoreCall(false, nullptr, 0, [&]() -> bool {
    char err[kStoreErrSize] = {};
    StoreConnection db(OpenStore(err, sizeof err));
    if (!db) return false;
    if (DeleteByFid(db.get(), fid, nullptr) != SQLITE_OK) return false;
    const int date = GetLocalDateInt();
    const int time = GetLocalTimeInt();
    FORMULA* listed = nullptr;
    {
      std::lock_guard<std::mutex> guard(FormulaListMutex());
      listed = GetFormula(g_pFormulaList, fid);
      if (listed != nullptr) {
        const std::string name(FixedFieldText(listed->name, sizeof listed->name));
        WriteCoreLog("%d-%d %s succ! fid:%d type:%d name:%s\n", date, time, "DeleteFormulaFromDB",
                     static_cast<int>(listed->fid), static_cast<int>(listed->type), name.c_str());
      }
    }
    if (listed == nullptr)
      WriteCoreLog("%d-%d %s succ! para:%d\n", date, time, "DeleteFormulaFromDB", fid);
    return true;
  });
}

bool DeleteFormulaFromDBWithOpenHandle(int fid, sqlite3* db, std::string* err) {
  return GuardStoreCall(false, nullptr, 0, [&]() -> bool {
    if (db == nullptr) return false;
    std::string message;
    if (DeleteByFid(db, fid, &message) != SQLITE_OK) {
      if (err != nullptr) *err = message;
      return false;
    }
    const int date = GetLocalDateInt();
    const int time = GetLocalTimeInt();
    WriteCoreLog("%d-%d %s succ! para:%d\n", date, time, "DeleteFormulaFromDBWithOpenHandle", fid);
    return true;
  });
}

bool DeleteFormulaFromDBWithOpenHandleByName(const char* name, int type, sqlite3* db, std::string* err) {
  return GuardStoreCall(false, nullptr, 0, [&]() -> bool {
    if (db == nullptr || name == nullptr) return false;
    // The formula's own dec rows by fid (they may carry another name after a rename), then
    // those recorded under this name and type, then the row itself.
    const int rc = DeleteAsOneStep(
        db,
        {"delete from dec where fid in (select fid from formula where name=? and type=?)",
         "delete from dec where name=? and type=?", "delete from formula where name=? and type=?"},
        [&](SqlStatement& s) -> SqlStatement& { return s.Text(1, name).Int(2, type); }, err);
    if (rc != SQLITE_OK) return false;
    const int date = GetLocalDateInt();
    const int time = GetLocalTimeInt();
    WriteCoreLog("%d-%d %s succ! para: %d %s \n", date, time, "DeleteFormulaFromDBWithOpenHandleByName", type,
                 name);
    return true;
  });
}
