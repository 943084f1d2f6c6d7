// Output-line properties (table dec) of stored formulas.
#pragma once

#include <sqlite3.h>

#include "Formula.h"

// Reads the dec rows of fid into a new map; null when there are none or the query fails.
// With an owner the map and its records live in that registry, else on the heap
// (FORMULA_DB_ReleaseExtraProps).
FormulaExtraPropMap* ReadExtraProps(sqlite3* db, int fid, VQHELPER::CAllocRegistry* owner);

// Replaces the dec rows of fid by one row per entry of props (null props: rows removed).
// SQLITE_OK or the error code; the caller wraps it in a savepoint.
int WriteExtraProps(sqlite3* db, int fid, int type, const char* name, const FormulaExtraPropMap* props);
