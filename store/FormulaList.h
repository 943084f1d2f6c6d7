// CFormulaList: the formulas of a list in list order and the registry that owns every
// block their records use; the cached process-wide list.
#pragma once

#include <mutex>
#include <vector>

#include "FormulaStore.h"
#include "VQHelper.h"

class CFormulaList {
 public:
  // Owns every record of the list, every parameter array, text block and line-property
  // map (with its records) that the list's readers made.
  VQHELPER::CAllocRegistry registry;
  // The formulas in list order.
  std::vector<FORMULA*> entries;
  // The global list: its rows were read from the store (a failed read is tried again).
  bool loaded = false;
};

// The cached list; null until FORMULA_DB_GetFormulaList builds it.
extern CFormulaList* g_pFormulaList;
// Serialises building and releasing the cached list.
std::mutex& FormulaListMutex();

// Frees every block of the list's registry, then the list.
void DestroyFormulaList(CFormulaList* list);
// FORMULA_Uninit's part: destroys the cached list and resets the pointer.
void ReleaseGlobalFormulaList();
