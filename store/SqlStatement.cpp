// Prepared statements of the store.
#include "store/SqlStatement.h"

#include <cstring>

// Prepares one statement and keeps the first error in status_, so a chain of binds needs no check
// in between: Step and Run return that error without touching the statement. Binds must come
// before the first Step, as SQLite refuses them on a running statement.
SqlStatement::SqlStatement(sqlite3* db, const char* sql) {
  if (db == nullptr || sql == nullptr) {
    status_ = SQLITE_MISUSE;
    return;
  }
  status_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  if (status_ == SQLITE_OK && stmt_ == nullptr) status_ = SQLITE_MISUSE;  // empty statement
}

SqlStatement::~SqlStatement() { sqlite3_finalize(stmt_); }

void SqlStatement::Keep(int rc) {
  if (status_ == SQLITE_OK && rc != SQLITE_OK) status_ = rc;
}

SqlStatement& SqlStatement::Text(int index, std::string_view text) {
  if (stmt_ != nullptr)
    Keep(sqlite3_bind_text(stmt_, index, text.data() == nullptr ? "" : text.data(),
                           static_cast<int>(text.size()), SQLITE_TRANSIENT));
  return *this;
}

SqlStatement& SqlStatement::Text(int index, const char* text) {
  return Text(index, std::string_view(text == nullptr ? "" : text));
}

SqlStatement& SqlStatement::Int(int index, long long value) {
  if (stmt_ != nullptr) Keep(sqlite3_bind_int64(stmt_, index, value));
  return *this;
}

SqlStatement& SqlStatement::Real(int index, double value) {
  if (stmt_ != nullptr) Keep(sqlite3_bind_double(stmt_, index, value));
  return *this;
}

SqlStatement& SqlStatement::Null(int index) {
  if (stmt_ != nullptr) Keep(sqlite3_bind_null(stmt_, index));
  return *this;
}

int SqlStatement::Step() {
  if (status_ != SQLITE_OK) return status_;
  return sqlite3_step(stmt_);
}

int SqlStatement::Run() {
  if (status_ != SQLITE_OK) return status_;
  int rc;
  // Result rows are skipped, and SQLITE_DONE becomes SQLITE_OK so that callers test for one
  // success code.
  while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int RunSql(sqlite3* db, const char* sql) {
  if (db == nullptr) return SQLITE_MISUSE;
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}
