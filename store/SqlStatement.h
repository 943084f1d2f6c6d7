// One prepared SQLite statement with bound values; finalised when it goes out of scope.
// Every statement that carries a caller's name, text or number binds it here.
#pragma once

#include <sqlite3.h>

#include <string_view>

class SqlStatement {
 public:
  SqlStatement(sqlite3* db, const char* sql);
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;
  ~SqlStatement();

  // Bind by 1-based index. A bind failure is kept and reported by Step/Run.
  SqlStatement& Text(int index, std::string_view text);
  // A null pointer binds the empty text.
  SqlStatement& Text(int index, const char* text);
  SqlStatement& Int(int index, long long value);
  SqlStatement& Real(int index, double value);
  SqlStatement& Null(int index);

  // Result code of preparing or binding (SQLITE_OK when both worked).
  int Status() const { return status_; }
  // One step: SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();
  // Steps until done; SQLITE_OK or the error code.
  int Run();
  sqlite3_stmt* Handle() const { return stmt_; }

 private:
  void Keep(int rc);

  sqlite3_stmt* stmt_ = nullptr;
  int status_ = SQLITE_OK;
};

// Runs one statement without bound values; SQLITE_OK or the error code.
int RunSql(sqlite3* db, const char* sql);
