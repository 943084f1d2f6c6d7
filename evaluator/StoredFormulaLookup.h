// The one road from the compiler to the stored formulas: a finder function that the
// formula store installs. Until it is installed every lookup answers "no stored formula".
#pragma once

struct FORMULA;

// Returns the stored technical indicator (type 0) whose name equals name ignoring ASCII
// case, or null when there is none or the formula list cannot be had. The record belongs
// to the store's formula list.
using StoredFormulaFinder = FORMULA* (*)(const char* name);

// Installs the finder (null uninstalls it) and returns the one it replaces. Safe to call from
// any thread.
StoredFormulaFinder SetStoredFormulaFinder(StoredFormulaFinder finder);

// The installed finder's answer, or null when none is installed or name is null.
FORMULA* FindStoredFormula(const char* name);
