// The blocks of the records that one build of a formula list makes, carved out of a few
// large registered blocks instead of one registered block each.
//
// Every text, parameter array and line-property record of a list's rows stays registered in
// the list's registry (inside a larger block) and lives until the list is destroyed, as every
// such block does: no reader frees one of them alone. Each record itself stays a block of its
// own, since DeleteFormula frees a record alone. The line-property maps, which own heap nodes,
// come constructed from registered arrays of maps, each map destroyed with its array.
#pragma once

#include <cstddef>
#include <string_view>

#include "Formula.h"

class ListBlocks {
 public:
  explicit ListBlocks(VQHELPER::CAllocRegistry* owner) : owner_(owner) {}
  ListBlocks(const ListBlocks&) = delete;
  ListBlocks& operator=(const ListBlocks&) = delete;

  // A zero-filled record, registered alone.
  FORMULA* NewRecord();
  // size zero bytes inside a shared block (alignment 1: texts and packed records).
  void* NewBytes(size_t size);
  // The text and its terminator in text.size() + 1 bytes.
  char* NewText(std::string_view text);
  // An empty property map.
  FormulaExtraPropMap* NewPropMap();
  VQHELPER::CAllocRegistry* Owner() const { return owner_; }

 private:
  VQHELPER::CAllocRegistry* owner_;
  char* bytes_ = nullptr;
  size_t bytesLeft_ = 0;
  FormulaExtraPropMap* maps_ = nullptr;
  size_t mapsLeft_ = 0;
};
