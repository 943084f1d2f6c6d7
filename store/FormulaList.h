// CFormulaList: the formulas of a list in list order and the registry that owns every
// block their records use; the cached process-wide list.
//
// Readers on many threads: the global list is built aside and published whole. Its entries
// are an immutable array behind an atomic pointer; a look-up (count, index, name) reads one
// array, so it sees either the list before a build or the whole list after it, never a list
// being filled. The in-memory edits SaveFormula and DeleteFormula change the array in place
// and so are not made while another thread reads the same list.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "FormulaStore.h"
#include "VQHelper.h"

class CFormulaList {
 public:
  using Entries = std::vector<FORMULA*>;

  CFormulaList() : entries_(&initial_) {}
  CFormulaList(const CFormulaList&) = delete;
  CFormulaList& operator=(const CFormulaList&) = delete;

  // Owns every record of the list, every parameter array, text block and line-property
  // map (with its records) that the list's readers made.
  VQHELPER::CAllocRegistry registry;

  // The formulas in list order, as last published.
  const Entries& View() const { return *entries_.load(std::memory_order_acquire); }
  // The same array for an in-memory edit (no reader on another thread meanwhile).
  Entries& Edit() { return *entries_.load(std::memory_order_acquire); }
  // Makes next the list's entries in one step. The array it replaces stays allocated until
  // the list is destroyed: a reader may still be walking it.
  void Publish(std::unique_ptr<Entries> next);

  // The global list: its rows were read from the store (a failed read is tried again).
  bool Loaded() const { return loaded_.load(std::memory_order_acquire); }
  void MarkLoaded() { loaded_.store(true, std::memory_order_release); }

 private:
  Entries initial_;
  std::vector<std::unique_ptr<Entries>> published_;  // every array published after initial_
  std::atomic<Entries*> entries_;
  std::atomic<bool> loaded_{false};
};

// The cached process-wide list: null until FORMULA_DB_GetFormulaList builds it. The pointer
// is published once a list stands (loaded, or empty after a failed read) and reset by
// FORMULA_Uninit; it reads like a plain pointer.
class GlobalFormulaList {
 public:
  operator CFormulaList*() const { return p_.load(std::memory_order_acquire); }
  CFormulaList* operator->() const { return p_.load(std::memory_order_acquire); }
  void Publish(CFormulaList* list) { p_.store(list, std::memory_order_release); }

 private:
  std::atomic<CFormulaList*> p_{nullptr};
};
extern GlobalFormulaList g_pFormulaList;

// Serialises building and releasing the cached list and every change of its registry.
std::mutex& FormulaListMutex();

// Frees every block of the list's registry, then the list.
void DestroyFormulaList(CFormulaList* list);
// FORMULA_Uninit's part: destroys the cached list and resets the pointer.
void ReleaseGlobalFormulaList();
