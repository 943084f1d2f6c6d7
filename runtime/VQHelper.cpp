#include "VQHelper.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

#include "runtime/VQHelperBlockCache.h"

namespace VQHELPER {

void DestroyNothing(void*) {}

void DestroyString(void* element) { static_cast<std::string*>(element)->~basic_string(); }

void DestroyStringList(void* element) {
  using List = std::vector<std::string>;
  static_cast<List*>(element)->~List();
}

// ---- CAllocRegistry ----

namespace {
// No single block of an engine comes near this; a larger request is a corrupt count.
constexpr size_t kMaxBlockBytes = size_t(1) << 40;
// Blocks up to this size go to slab slots.
constexpr size_t kSlabMaxBytes = 256;
constexpr size_t kSlabGrain = 16;
// A class's first page has this many slots; each further page twice as many, up to the
// number that fills kSlabMaxPageBytes.
constexpr uint32_t kSlabFirstSlots = 4;
constexpr size_t kSlabMaxPageBytes = size_t(64) << 10;

// Slabs are off where the block cache is (AddressSanitizer builds): every block is then a
// malloc block of its own, so that a use after free is still caught.
bool SlabsEnabled() { return BlockCacheEnabled(); }

// A free slot holds the next free slot of its class and its page.
struct FreeSlot {
  void* next;
  void* page;
};
static_assert(sizeof(FreeSlot) <= kSlabGrain, "a free slot fits the smallest slot");
}  // namespace

// The slots come first in the page's one malloc block, then this header and one record a
// slot (block null: the slot is free or not handed out yet).
struct CAllocRegistry::SlabPage {
  char* base;
  uint32_t slotBytes;
  uint32_t slots;
  uint32_t used;  // slots handed out so far (the bump index)
  uint32_t live;  // slots holding a registered block
  // Slots detached to a caller and not released yet, and whether the registry has let go
  // of the page (it is then freed with its last detached slot). Both change only under
  // the detached-pages lock.
  uint32_t detached;
  bool orphaned;
  ALLOC_RECORD* Records() { return reinterpret_cast<ALLOC_RECORD*>(this + 1); }
  bool Holds(const void* p) const {
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    const uintptr_t start = reinterpret_cast<uintptr_t>(base);
    return at >= start && at < start + static_cast<uintptr_t>(slots) * slotBytes;
  }
};

namespace {
// The pages that hold detached slots, by base address. A detached block belongs to its
// caller, who may release it on any thread and after the registry is gone; its page stays
// until the last of its detached slots is released.
struct DetachedPages {
  std::mutex lock;
  std::map<uintptr_t, void*> pages;  // CAllocRegistry::SlabPage*
};
DetachedPages& Detached() {
  static DetachedPages* pages = new DetachedPages();  // outlives every static registry
  return *pages;
}
}  // namespace

CAllocRegistry::~CAllocRegistry() { FreeAllArrays(); }

void CAllocRegistry::ReserveBytes(size_t bytes) const {
  if (m_nByteLimit != 0 && (bytes > m_nByteLimit || m_nBytes > m_nByteLimit - bytes)) throw std::bad_alloc();
}

void CAllocRegistry::Insert(void* block, int32_t count, int32_t elemSize, ElementDestructor destructor) {
  Entry entry{ALLOC_RECORD{block, count, elemSize, destructor}, nullptr};
  try {
    // Insertion never replaces an existing record.
    if (!m_map.emplace(reinterpret_cast<uintptr_t>(block), entry).second) return;
  } catch (...) {
    std::free(block);
    throw;
  }
  ++m_nBlocks;
  m_nBytes += static_cast<size_t>(count) * static_cast<size_t>(elemSize);
}

size_t CAllocRegistry::CheckedBytes(int elemSize, int count) {
  if (elemSize < 0 || count < 0) throw std::bad_array_new_length();
  const size_t size = static_cast<size_t>(elemSize);
  const size_t n = static_cast<size_t>(count);
  if (size != 0 && n > kMaxBlockBytes / size) throw std::bad_array_new_length();
  const size_t bytes = size * n;
  return bytes == 0 ? 1 : bytes;  // a distinct address for every block
}

void* CAllocRegistry::NewStorage(size_t bytes, bool zero) {
  const size_t classBytes = BlockCacheClass(bytes);
  void* block = nullptr;
  if (classBytes != 0) {
    block = TakeCachedBlock(classBytes);
    if (block != nullptr) {
      if (zero) std::memset(block, 0, bytes);
      return block;
    }
    bytes = classBytes;  // so that the block can serve any request of its class later
  }
  block = zero ? std::calloc(1, bytes) : std::malloc(bytes);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void CAllocRegistry::FreeStorage(const ALLOC_RECORD& rec) {
  if (rec.destructor != nullptr) {
    std::free(rec.block);
    return;
  }
  const size_t bytes = static_cast<size_t>(rec.count) * static_cast<size_t>(rec.elemSize);
  const size_t classBytes = BlockCacheClass(bytes);
  if (classBytes == 0)
    std::free(rec.block);
  else
    ReleaseToBlockCache(rec.block, classBytes);
}

void* CAllocRegistry::AllocSlab(size_t bytes, int32_t count, int32_t elemSize, ElementDestructor destructor,
                                bool zero) {
  if (bytes > kSlabMaxBytes || !SlabsEnabled()) return nullptr;
  const size_t slotBytes = (bytes + kSlabGrain - 1) / kSlabGrain * kSlabGrain;
  SlabClass& cls = m_slabs[slotBytes / kSlabGrain - 1];
  void* slot = nullptr;
  SlabPage* page = nullptr;
  if (cls.freeSlots != nullptr) {
    FreeSlot* free = static_cast<FreeSlot*>(cls.freeSlots);
    slot = free;
    page = static_cast<SlabPage*>(free->page);
    cls.freeSlots = free->next;
  } else {
    page = cls.bumpPage;
    if (page == nullptr || page->used == page->slots) {
      const uint32_t maxSlots = static_cast<uint32_t>(kSlabMaxPageBytes / slotBytes);
      const uint32_t slots = cls.nextSlots == 0 ? kSlabFirstSlots : cls.nextSlots;
      const size_t slotArea = static_cast<size_t>(slots) * slotBytes;
      char* base = static_cast<char*>(std::malloc(slotArea + sizeof(SlabPage) + slots * sizeof(ALLOC_RECORD)));
      if (base == nullptr) throw std::bad_alloc();
      page = reinterpret_cast<SlabPage*>(base + slotArea);
      *page = SlabPage{base, static_cast<uint32_t>(slotBytes), slots, 0, 0, 0, false};
      for (uint32_t i = 0; i < slots; ++i) page->Records()[i] = ALLOC_RECORD{nullptr, 0, 0, nullptr};
      try {
        m_map.emplace(reinterpret_cast<uintptr_t>(base), Entry{ALLOC_RECORD{base, 0, 0, nullptr}, page});
      } catch (...) {
        std::free(base);
        throw;
      }
      cls.bumpPage = page;
      cls.nextSlots = slots * 2 < maxSlots ? slots * 2 : maxSlots;
    }
    slot = page->base + static_cast<size_t>(page->used) * slotBytes;
    ++page->used;
  }
  const size_t index = static_cast<size_t>(static_cast<char*>(slot) - page->base) / page->slotBytes;
  if (zero) std::memset(slot, 0, bytes);
  page->Records()[index] = ALLOC_RECORD{slot, count, elemSize, destructor};
  ++page->live;
  ++m_nBlocks;
  m_nBytes += static_cast<size_t>(count) * static_cast<size_t>(elemSize);
  return slot;
}

void* CAllocRegistry::AllocRecorded(size_t bytes, int32_t count, int32_t elemSize,
                                    ElementDestructor destructor, bool zero) {
  ReserveBytes(bytes);
  if (void* slot = AllocSlab(bytes, count, elemSize, destructor, zero)) return slot;
  void* block = NewStorage(bytes, zero);
  Insert(block, count, elemSize, destructor);
  return block;
}

void* CAllocRegistry::AllocArray(int elemSize, int count) {
  return AllocRecorded(CheckedBytes(elemSize, count), count, elemSize, nullptr, true);
}

void* CAllocRegistry::AllocArrayForOverwrite(int elemSize, int count) {
  return AllocRecorded(CheckedBytes(elemSize, count), count, elemSize, nullptr, false);
}

void* CAllocRegistry::AllocRegisteredArray(int elemSize, int count, ElementDestructor destructor) {
  return AllocRecorded(CheckedBytes(elemSize, count), count, elemSize, destructor, false);
}

void* CAllocRegistry::AllocBlock(int size, ElementDestructor destructor) {
  if (size < 0) throw std::bad_array_new_length();
  return AllocRecorded(size == 0 ? 1 : static_cast<size_t>(size), 1, size, destructor, false);
}

void CAllocRegistry::DestroyAndFree(const ALLOC_RECORD& rec) {
  if (rec.destructor != nullptr) {
    char* base = static_cast<char*>(rec.block);
    for (int32_t i = 0; i < rec.count; ++i) rec.destructor(base + static_cast<size_t>(i) * static_cast<size_t>(rec.elemSize));
  }
  FreeStorage(rec);
}

ALLOC_RECORD* CAllocRegistry::FindRecord(const void* block, SlabPage** page) {
  *page = nullptr;
  if (m_map.empty()) return nullptr;
  const uintptr_t key = reinterpret_cast<uintptr_t>(block);
  auto it = m_map.upper_bound(key);
  if (it == m_map.begin()) return nullptr;
  --it;
  Entry& entry = it->second;
  if (entry.page == nullptr) return it->first == key ? &entry.rec : nullptr;
  SlabPage* p = entry.page;
  const uintptr_t offset = key - reinterpret_cast<uintptr_t>(p->base);
  if (offset >= static_cast<uintptr_t>(p->used) * p->slotBytes || offset % p->slotBytes != 0) return nullptr;
  ALLOC_RECORD* rec = &p->Records()[offset / p->slotBytes];
  if (rec->block != block) return nullptr;
  *page = p;
  return rec;
}

void CAllocRegistry::Forget(void* block, bool destroy) {
  SlabPage* page = nullptr;
  ALLOC_RECORD* found = FindRecord(block, &page);
  if (found == nullptr) return;
  // Forget first: the block is gone from the registry before any destructor runs.
  const ALLOC_RECORD rec = *found;
  --m_nBlocks;
  m_nBytes -= static_cast<size_t>(rec.count) * static_cast<size_t>(rec.elemSize);
  if (page == nullptr) {
    m_map.erase(reinterpret_cast<uintptr_t>(block));
    if (destroy)
      DestroyAndFree(rec);
    else
      std::free(rec.block);
    return;
  }
  found->block = nullptr;
  --page->live;
  if (destroy && rec.destructor != nullptr) {
    char* base = static_cast<char*>(rec.block);
    for (int32_t i = 0; i < rec.count; ++i) rec.destructor(base + static_cast<size_t>(i) * static_cast<size_t>(rec.elemSize));
  }
  // The slot serves the next block of its size.
  SlabClass& cls = m_slabs[page->slotBytes / kSlabGrain - 1];
  FreeSlot* free = static_cast<FreeSlot*>(rec.block);
  free->next = cls.freeSlots;
  free->page = page;
  cls.freeSlots = free;
}

void CAllocRegistry::FreeBlock(void* block) { Forget(block, true); }

bool CAllocRegistry::DetachBlock(void* block) {
  SlabPage* page = nullptr;
  ALLOC_RECORD* rec = FindRecord(block, &page);
  if (rec == nullptr || rec->destructor != nullptr) return false;
  --m_nBlocks;
  m_nBytes -= static_cast<size_t>(rec->count) * static_cast<size_t>(rec->elemSize);
  if (page != nullptr) {
    // The slot leaves the registry but not its page: it is never handed out again, and
    // ReleaseDetached gives it back.
    {
      DetachedPages& detached = Detached();
      std::lock_guard<std::mutex> hold(detached.lock);
      detached.pages.emplace(reinterpret_cast<uintptr_t>(page->base), page);
      ++page->detached;
    }
    --page->live;
    rec->block = nullptr;
  } else {
    m_map.erase(reinterpret_cast<uintptr_t>(block));  // rec goes with it
  }
  return true;
}

void CAllocRegistry::AbandonBlock(void* block) { Forget(block, false); }

void CAllocRegistry::DestroyEntries(std::map<uintptr_t, Entry>& entries) {
  for (auto& item : entries) {
    Entry& entry = item.second;
    if (entry.page == nullptr) {
      DestroyAndFree(entry.rec);
      continue;
    }
    // The slots of a page lie in ascending address order, and no other block lies inside
    // the page: the walk stays in ascending block address.
    SlabPage* page = entry.page;
    for (uint32_t i = 0; i < page->used; ++i) {
      const ALLOC_RECORD& rec = page->Records()[i];
      if (rec.block == nullptr || rec.destructor == nullptr) continue;
      char* base = static_cast<char*>(rec.block);
      for (int32_t k = 0; k < rec.count; ++k) rec.destructor(base + static_cast<size_t>(k) * static_cast<size_t>(rec.elemSize));
    }
    ReleasePage(page);
  }
}

void CAllocRegistry::ReleasePage(SlabPage* page) {
  DetachedPages& detached = Detached();
  {
    std::lock_guard<std::mutex> hold(detached.lock);
    auto it = detached.pages.find(reinterpret_cast<uintptr_t>(page->base));
    if (it != detached.pages.end()) {
      if (page->detached > 0) {
        // Its detached slots still belong to their callers.
        page->orphaned = true;
        return;
      }
      detached.pages.erase(it);
    }
  }
  std::free(page->base);
}

void CAllocRegistry::FreeAllArrays() {
  // Take the records out first: the registry is empty and usable while the destructors
  // run, so a destructor that touches it cannot disturb this walk. A block registered
  // meanwhile stays for the next call. Repeat until nothing is left.
  while (!m_map.empty()) {
    std::map<uintptr_t, Entry> entries;
    entries.swap(m_map);
    for (SlabClass& cls : m_slabs) cls = SlabClass{};
    m_nBlocks = 0;
    m_nBytes = 0;
    DestroyEntries(entries);
  }
}

void CAllocRegistry::DestroyRegistry() {
  FreeAllArrays();
  std::map<uintptr_t, Entry>().swap(m_map);
}

void CAllocRegistry::ReleaseDetached(void* block) {
  if (block == nullptr) return;
  DetachedPages& detached = Detached();
  SlabPage* emptied = nullptr;
  {
    std::lock_guard<std::mutex> hold(detached.lock);
    auto it = detached.pages.upper_bound(reinterpret_cast<uintptr_t>(block));
    if (it != detached.pages.begin()) {
      --it;
      SlabPage* page = static_cast<SlabPage*>(it->second);
      if (page->Holds(block)) {
        if (page->detached > 0) --page->detached;
        if (page->detached == 0 && page->orphaned) {
          detached.pages.erase(it);
          emptied = page;
        } else {
          return;
        }
      }
    }
  }
  if (emptied != nullptr)
    std::free(emptied->base);
  else
    std::free(block);
}

bool CAllocRegistry::IsRegistered(const void* block) const { return Find(block) != nullptr; }

const ALLOC_RECORD* CAllocRegistry::Find(const void* block) const {
  SlabPage* page = nullptr;
  return const_cast<CAllocRegistry*>(this)->FindRecord(block, &page);
}

// ---- CVQHelper ----

CVQHelper::CVQHelper() : m_nBarCount(0) {}

CVQHelper::~CVQHelper() { m_mapAlloc.DestroyRegistry(); }

CVQHelper::CVQHelper(const CVQHelper& other) : m_nBarCount(other.m_nBarCount) {}

CVQHelper& CVQHelper::operator=(const CVQHelper& other) {
  // The blocks of each helper stay with it; only the bar count is taken.
  m_nBarCount = other.m_nBarCount;
  return *this;
}

void CVQHelper::SetBarCount(int n) { m_nBarCount = n; }

int CVQHelper::GetBarCount() const { return m_nBarCount; }

double CVQHelper::GetNullValue() { return DBL_MAX; }

bool CVQHelper::IsNullValue(double x) { return x == DBL_MAX; }

bool CVQHelper::IsZero(double x) {
  // Two exclusions, so that NaN counts as zero.
  if (x > DBL_EPSILON) return false;
  if (x < -DBL_EPSILON) return false;
  return true;
}

double* CVQHelper::CreateDoubleArray(double value) {
  const int n = m_nBarCount;
  // Every element is written below: no zero fill first.
  double* a = static_cast<double*>(m_mapAlloc.AllocArrayForOverwrite(8, n));
  for (int i = 0; i < n; ++i) a[i] = value;
  return a;
}

double* CVQHelper::CreateDoubleArray(double value, int count, bool zero) {
  double* a = static_cast<double*>(zero ? m_mapAlloc.AllocArray(8, count) : m_mapAlloc.AllocArrayForOverwrite(8, count));
  if (!zero)
    for (int i = 0; i < count; ++i) a[i] = value;
  return a;
}

void CVQHelper::Clear() {
  m_nBarCount = 0;
  m_mapAlloc.FreeAllArrays();
}

void* CVQHelper::AllocArray(int elemSize, int count) { return m_mapAlloc.AllocArray(elemSize, count); }

void* CVQHelper::AllocBlock(int size, ElementDestructor destructor) { return m_mapAlloc.AllocBlock(size, destructor); }

void* CVQHelper::AllocRegisteredArray(int elemSize, int count, ElementDestructor destructor) {
  return m_mapAlloc.AllocRegisteredArray(elemSize, count, destructor);
}

void CVQHelper::FreeBlock(void* block) { m_mapAlloc.FreeBlock(block); }

bool CVQHelper::DetachBlock(void* block) { return m_mapAlloc.DetachBlock(block); }

void CVQHelper::FreeAllArrays() { m_mapAlloc.FreeAllArrays(); }

void CVQHelper::DestroyRegistry() { m_mapAlloc.DestroyRegistry(); }

std::string* CVQHelper::NewString(const std::string& text) {
  void* p = m_mapAlloc.AllocBlock(static_cast<int>(sizeof(std::string)), &DestroyString);
  try {
    return ::new (p) std::string(text);
  } catch (...) {
    m_mapAlloc.AbandonBlock(p);
    throw;
  }
}

std::vector<std::string>* CVQHelper::NewStringList() {
  void* p = m_mapAlloc.AllocBlock(static_cast<int>(sizeof(std::vector<std::string>)), &DestroyStringList);
  return ::new (p) std::vector<std::string>();
}

}  // namespace VQHELPER
