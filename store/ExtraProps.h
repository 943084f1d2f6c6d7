// Output-line properties (table dec) of stored formulas.
#pragma once

#include <sqlite3.h>

#include <unordered_map>
#include <vector>

#include "Formula.h"

class ListBlocks;

// Reads the dec rows of fid into a new map; null when there are none or the query fails.
// With an owner the map and its records live in that registry, else on the heap
// (FORMULA_DB_ReleaseExtraProps).
FormulaExtraPropMap* ReadExtraProps(sqlite3* db, int fid, VQHELPER::CAllocRegistry* owner);

// Every dec row of a store read in one pass and kept by the fid that each formula's own
// query ("where fid = ?") would find it under, in that query's row order; the list reader
// joins them to its formulas in memory.
class ExtraPropIndex {
 public:
  // Reads table dec. A store without the table, or without a fid column, holds no
  // properties; a table that cannot be read in one pass is read formula by formula.
  void Load(sqlite3* db);
  // ReadExtraProps(db, fid, owner) as it would read it.
  FormulaExtraPropMap* MapFor(sqlite3* db, int fid, VQHELPER::CAllocRegistry* owner) const;
  // The same map and records, made in the shared blocks of a list build.
  FormulaExtraPropMap* MapFor(sqlite3* db, int fid, ListBlocks& blocks) const;

 private:
  std::unordered_map<int, std::vector<FORMULA_EXTRAPROP>> byFid_;
  bool fallback_ = false;
};

// Replaces the dec rows of fid by one row per entry of props (null props: rows removed).
// SQLITE_OK or the error code; the caller wraps it in a savepoint.
int WriteExtraProps(sqlite3* db, int fid, int type, const char* name, const FormulaExtraPropMap* props);
