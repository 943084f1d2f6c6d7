// Shared blocks of a list build.
#include "store/ListBlocks.h"

#include <cstring>
#include <new>

namespace {

// Texts and parameter arrays share blocks of this size; a larger one gets a block of its own.
constexpr size_t kSharedBlockBytes = 256 * 1024;
constexpr size_t kOwnBlockBytes = kSharedBlockBytes / 8;
// Property maps are made this many at a time.
constexpr size_t kMapsPerBlock = 1024;

}  // namespace

FORMULA* ListBlocks::NewRecord() {
  void* p = owner_->AllocBlock(sizeof(FORMULA), &VQHELPER::DestroyNothing);
  std::memset(p, 0, sizeof(FORMULA));
  return static_cast<FORMULA*>(p);
}

void* ListBlocks::NewBytes(size_t size) {
  if (size == 0) size = 1;
  if (size > kOwnBlockBytes) {
    if (size > static_cast<size_t>(INT32_MAX)) throw std::bad_array_new_length();
    return owner_->AllocArray(1, static_cast<int>(size));
  }
  if (size > bytesLeft_) {
    bytes_ = static_cast<char*>(owner_->AllocArray(1, static_cast<int>(kSharedBlockBytes)));
    bytesLeft_ = kSharedBlockBytes;
  }
  char* p = bytes_;
  bytes_ += size;
  bytesLeft_ -= size;
  return p;
}

char* ListBlocks::NewText(std::string_view text) {
  auto* p = static_cast<char*>(NewBytes(text.size() + 1));
  if (!text.empty()) std::memcpy(p, text.data(), text.size());
  return p;
}

FormulaExtraPropMap* ListBlocks::NewPropMap() {
  if (mapsLeft_ == 0) {
    void* block = owner_->AllocRegisteredArray(static_cast<int>(sizeof(FormulaExtraPropMap)),
                                               static_cast<int>(kMapsPerBlock),
                                               &VQHELPER::DestroyInPlace<FormulaExtraPropMap>);
    // Every element is a map before the block can be destroyed (constructing one allocates
    // nothing, so this cannot fail part way).
    auto* maps = static_cast<FormulaExtraPropMap*>(block);
    for (size_t i = 0; i < kMapsPerBlock; ++i) ::new (maps + i) FormulaExtraPropMap();
    maps_ = maps;
    mapsLeft_ = kMapsPerBlock;
  }
  --mapsLeft_;
  return maps_++;
}
