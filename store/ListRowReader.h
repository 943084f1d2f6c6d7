// The list reader's row-to-record conversion, straight from a statement's current row into
// the shared blocks of a list build. It gives the records the row-to-record rules give
// (RecordFromRow over the same row is its oracle in the tests), without copying the cells
// into a table first.
#pragma once

#include <sqlite3.h>

#include "Formula.h"

class ListBlocks;

class ListRowReader {
 public:
  // Finds the columns by name in the statement's result, as CQueryTable::FieldIndex does.
  explicit ListRowReader(sqlite3_stmt* statement);
  // A new record from the current row: every column, fid included, without line properties.
  FORMULA* Read(ListBlocks& blocks) const;

 private:
  enum Column { kFid, kType, kName, kSubtype, kDes, kDrawtype, kPara, kSrc, kYpos, kYpos2, kPwd,
                kParatip, kHelp, kFlag, kColumns };
  // The cell's text up to its first zero byte; null for SQL NULL or an absent column.
  const char* Cell(Column c) const;

  sqlite3_stmt* statement_;
  int index_[kColumns];
};
