// CQueryTable: reader over one query result, row 0 holding the column names.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

class SqlStatement;

class CQueryTable {
 public:
  int nRow = 0;               // data rows
  int nCol = 0;               // columns
  char** result = nullptr;    // (nRow + 1) x nCol cells; a null cell is SQL NULL
  int currentRow = 0;         // data row being read, from 0

  CQueryTable() = default;
  CQueryTable(const CQueryTable&) = delete;
  CQueryTable& operator=(const CQueryTable&) = delete;
  ~CQueryTable() { Free(); }

  // Releases the result and resets every field.
  void Free();
  // Takes over a sqlite3_get_table result (released with sqlite3_free_table).
  void SetTable(int rows, int cols, char** cells);
  // Steps the statement to its end and keeps every row; SQLITE_OK or the error code.
  int Load(SqlStatement& statement);
  void NextRow() { ++currentRow; }
  // Cell of the current row; null when col is outside 0..nCol-1 or the row is past the end.
  const char* GetValue(int col) const;
  // Index of the first column named name (ASCII case ignored); -1 when there is none.
  int FieldIndex(const char* name) const;
  const char* GetValueByName(const char* name) const;

  // The store's reading rules for one cell (null: no text): an integer as atol reads it,
  // clamped to 32 bits, and a real as atof reads it; no text reads as 0.
  static int IntOf(const char* value);
  static double RealOf(const char* value);

  // Reading rules of the store: no text reads as "" / 0.
  std::string TextByName(const char* name) const;
  int IntByName(const char* name) const;
  double RealByName(const char* name) const;

 private:
  bool fromGetTable_ = false;
  std::vector<std::string> cellText_;
  std::vector<char*> cells_;
};
