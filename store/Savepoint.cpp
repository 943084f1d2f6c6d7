// Savepoints of the store's multi-statement writes.
#include "store/Savepoint.h"

#include <string>

Savepoint::Savepoint(sqlite3* db, const char* name) : db_(db), name_(name) {
  if (db_ == nullptr) {
    status_ = SQLITE_MISUSE;
    return;
  }
  status_ = sqlite3_exec(db_, (std::string("SAVEPOINT ") + name_).c_str(), nullptr, nullptr, nullptr);
  open_ = status_ == SQLITE_OK;
}

Savepoint::~Savepoint() { Rollback(); }

int Savepoint::Commit() {
  if (!open_) return status_ == SQLITE_OK ? SQLITE_MISUSE : status_;
  const int rc = sqlite3_exec(db_, (std::string("RELEASE ") + name_).c_str(), nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) open_ = false;
  return rc;
}

void Savepoint::Rollback() {
  if (!open_) return;
  open_ = false;
  sqlite3_exec(db_, (std::string("ROLLBACK TO ") + name_).c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(db_, (std::string("RELEASE ") + name_).c_str(), nullptr, nullptr, nullptr);
}
