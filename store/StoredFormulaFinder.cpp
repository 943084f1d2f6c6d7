// The compiler finds stored technical indicators in the cached formula list.
#include "store/StoredFormulaFinder.h"

#include "FormulaStore.h"
#include "evaluator/StoredFormulaLookup.h"
#include "store/StoreConnection.h"

namespace {

FORMULA* FindStoredIndicator(const char* name) {
  char err[kStoreErrSize] = {};
  CFormulaList* list = FORMULA_DB_GetFormulaList(err, static_cast<int>(sizeof err));
  return FORMULA_DB_GetFormulaByName(list, 0, name);
}

}  // namespace

void InstallStoredFormulaFinder() { SetStoredFormulaFinder(&FindStoredIndicator); }
