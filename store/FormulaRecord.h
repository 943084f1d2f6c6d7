// Building FORMULA records from rows of table formula, in a registry or on the heap.
#pragma once

#include <sqlite3.h>

#include <string_view>

#include "Formula.h"

class CQueryTable;

// Where the blocks of a record go: a registry (a formula list's) or, without one, plain
// heap blocks handed to the caller (std::malloc, released by FORMULA_DB_ReleaseFormula).
class RecordBlocks {
 public:
  explicit RecordBlocks(VQHELPER::CAllocRegistry* owner) : owner_(owner) {}
  VQHELPER::CAllocRegistry* Owner() const { return owner_; }
  // A zero-filled record.
  FORMULA* NewRecord();
  // A zero-filled block of text.size() + 1 bytes holding text.
  char* NewText(std::string_view text);
  // The parameter records of a parameter text (null and count 0 for an empty text).
  FORMULA_PARA* NewParams(const char* text, int* count);

 private:
  VQHELPER::CAllocRegistry* owner_;
};

// Fills a new record from the current row of table by the row-to-record rules: every
// column but fid (readFid decides) and without line properties (extraprops null).
FORMULA* RecordFromRow(const CQueryTable& table, RecordBlocks& blocks, bool readFid);
