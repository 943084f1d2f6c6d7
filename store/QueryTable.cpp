// CQueryTable over a prepared statement or a sqlite3_get_table result.
#include "store/QueryTable.h"

#include <cstdint>

#include "runtime/CaseFold.h"
#include "runtime/Numbers.h"
#include "store/SqlStatement.h"

// Holds one query result as a flat array of cell pointers with the column names in row 0, filled
// by Load from a statement or by SetTable from a sqlite3_get_table result. Both call Free first,
// which gives a taken-over table back to SQLite; a loaded one lives in cellText_, with cells_
// pointing into it. Lookups by name go through FieldIndex and GetValue to the row currentRow
// selects. Cell pointers are valid until the next Free, Load or SetTable.
void CQueryTable::Free() {
  if (fromGetTable_ && result != nullptr) sqlite3_free_table(result);
  fromGetTable_ = false;
  cellText_.clear();
  cells_.clear();
  nRow = nCol = currentRow = 0;
  result = nullptr;
}

void CQueryTable::SetTable(int rows, int cols, char** cells) {
  Free();
  nRow = rows;
  nCol = cols;
  result = cells;
  fromGetTable_ = cells != nullptr;
}

int CQueryTable::Load(SqlStatement& statement) {
  Free();
  if (statement.Status() != SQLITE_OK) return statement.Status();
  sqlite3_stmt* stmt = statement.Handle();
  const int cols = sqlite3_column_count(stmt);
  // Tells SQL NULL from an empty text, since both are stored as an empty string in cellText_.
  std::vector<bool> isNull;
  for (int c = 0; c < cols; ++c) {
    const char* name = sqlite3_column_name(stmt, c);
    cellText_.emplace_back(name == nullptr ? "" : name);
    isNull.push_back(name == nullptr);
  }
  int rows = 0;
  int rc;
  while ((rc = statement.Step()) == SQLITE_ROW) {
    for (int c = 0; c < cols; ++c) {
      // The text is fetched before its byte count, so the count is that of the converted text.
      const unsigned char* text = sqlite3_column_text(stmt, c);
      const int bytes = sqlite3_column_bytes(stmt, c);
      if (text == nullptr) {
        cellText_.emplace_back();
        isNull.push_back(true);
      } else {
        cellText_.emplace_back(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
        isNull.push_back(false);
      }
    }
    ++rows;
  }
  if (rc != SQLITE_DONE) {
    Free();
    return rc;
  }
  // Pointers are taken after the last row: while cellText_ grows, its strings move and earlier
  // pointers would dangle.
  cells_.resize(cellText_.size());
  for (size_t i = 0; i < cellText_.size(); ++i)
    cells_[i] = isNull[i] ? nullptr : cellText_[i].data();
  nRow = rows;
  nCol = cols;
  currentRow = 0;
  result = cells_.empty() ? nullptr : cells_.data();
  return SQLITE_OK;
}

const char* CQueryTable::GetValue(int col) const {
  if (result == nullptr || col < 0 || col >= nCol || currentRow < 0 || currentRow >= nRow)
    return nullptr;
  // The + 1 steps over the names: with nCol 3, row 0 and column 2 the index is 5.
  return result[static_cast<size_t>(currentRow + 1) * static_cast<size_t>(nCol) +
                static_cast<size_t>(col)];
}

int CQueryTable::FieldIndex(const char* name) const {
  if (result == nullptr || name == nullptr) return -1;
  for (int c = 0; c < nCol; ++c) {
    if (result[c] != nullptr && GbkEqualNoCase(result[c], name)) return c;
  }
  return -1;
}

const char* CQueryTable::GetValueByName(const char* name) const {
  const int index = FieldIndex(name);
  return index < 0 ? nullptr : GetValue(index);
}

std::string CQueryTable::TextByName(const char* name) const {
  const char* value = GetValueByName(name);
  return value == nullptr ? std::string() : std::string(value);
}

int CQueryTable::IntOf(const char* value) {
  if (value == nullptr) return 0;
  const long v = ParseLong(value);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}

double CQueryTable::RealOf(const char* value) { return value == nullptr ? 0.0 : ParseDouble(value); }

int CQueryTable::IntByName(const char* name) const { return IntOf(GetValueByName(name)); }

double CQueryTable::RealByName(const char* name) const { return RealOf(GetValueByName(name)); }
