// Savepoints of the store's multi-statement writes.
#include "store/Savepoint.h"

#include <string>

Savepoint::Savepoint(sqlite3* db, const char* name) : db_(db), name_(name) {
  if (db_ == nullptr) {
    status_ = SQLITE_MISUSE;
    return;
  }
  // Outside a caller's transaction the write lock is taken at once, while the connection
  // holds no read lock yet: waiting for it then goes through the busy timeout, where a lock
  // taken later (a read first, then a write) would fail at once when another writer waits.
  ownTransaction_ = sqlite3_get_autocommit(db_) != 0;
  const std::string begin = ownTransaction_ ? "BEGIN IMMEDIATE" : std::string("SAVEPOINT ") + name_;
  status_ = sqlite3_exec(db_, begin.c_str(), nullptr, nullptr, nullptr);
  open_ = status_ == SQLITE_OK;
}

Savepoint::~Savepoint() { Rollback(); }

int Savepoint::Commit() {
  if (!open_) return status_ == SQLITE_OK ? SQLITE_MISUSE : status_;
  const std::string end = ownTransaction_ ? "COMMIT" : std::string("RELEASE ") + name_;
  const int rc = sqlite3_exec(db_, end.c_str(), nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) open_ = false;
  return rc;
}

void Savepoint::Rollback() {
  if (!open_) return;
  open_ = false;
  if (ownTransaction_) {
    // A failed COMMIT may already have ended the transaction; then this does nothing.
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return;
  }
  sqlite3_exec(db_, (std::string("ROLLBACK TO ") + name_).c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(db_, (std::string("RELEASE ") + name_).c_str(), nullptr, nullptr, nullptr);
}
