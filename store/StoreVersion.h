// The store's version row, read on a given connection.
#pragma once

#include <sqlite3.h>

// The version in the "@version" row on db: 0 without the row, -1 when it cannot be read.
int ReadStoreVersionOn(sqlite3* db);
// The process-wide version; when it is unknown (negative: the start-up read failed) the
// version read on db instead.
int EffectiveStoreVersion(sqlite3* db);
// From this store version on, protected formulas are stored in protected form.
constexpr int kProtectedFormVersion = 13;
