// A SAVEPOINT around the statements of one save or delete: they apply whole or not at all,
// also inside a caller's own transaction. Outside one it is a transaction of its own that
// takes the write lock first (BEGIN IMMEDIATE).
#pragma once

#include <sqlite3.h>

class Savepoint {
 public:
  Savepoint(sqlite3* db, const char* name);
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  // Rolls back when neither Commit nor Rollback ran.
  ~Savepoint();

  // SQLITE_OK when the savepoint was opened.
  int Status() const { return status_; }
  // Releases the savepoint: the statements since it stay applied. SQLITE_OK or the error.
  int Commit();
  // Undoes the statements since the savepoint and releases it.
  void Rollback();

 private:
  sqlite3* db_;
  const char* name_;
  int status_;
  bool open_ = false;
  bool ownTransaction_ = false;
};
