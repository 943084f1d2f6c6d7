// Saving one formula on a connection.
#pragma once

#include <sqlite3.h>

#include "Formula.h"

// Saves f on db as one atomic step (row, then line properties when withExtraProps and f has
// them). version decides the protected form (13 and above). On failure f is as it was and
// err (1024 bytes) holds the message.
bool SaveFormulaOnConnection(FORMULA* f, char* err, sqlite3* db, int version, bool withExtraProps);
