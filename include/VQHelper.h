// The series helper CVQHelper, root object of one engine, and its allocation registry.
//
// Every block of an engine (series, records, texts, program nodes, values) is registered
// with its element count, element size and element destructor and freed only all together:
// FreeAllArrays destroys every element and frees every block exactly once.
//
// Blocks are allocated with std::malloc/std::calloc (at least one byte, so every block has
// an address of its own). Small blocks (up to 256 bytes: the objects of a compiled program,
// its nodes, calls, values and token texts) live in slots of slab pages instead, each still
// registered with a record of its own: a compile then costs its objects and about 24 bytes a
// block, not a tree node and a malloc header each. A freed slot serves the next small block of
// its size; the pages go at FreeAllArrays. A small block detached with DetachBlock keeps its
// slot, and its page, until the caller gives it back with ReleaseDetached. A freed block without destructor may be kept in a small
// per-thread cache and handed out again by a later allocation of a similar size (zero-filled
// again where the allocation promises zeros); everything else goes to std::free. A block
// detached with DetachBlock belongs to the caller, who frees it with
// CAllocRegistry::ReleaseDetached (and only with it), on any thread, also after the registry
// is gone.
#pragma once

#include <cfloat>
#include <cstdint>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "LumoExport.h"

namespace VQHELPER {

// Runs on the address of one element before its block is freed.
using ElementDestructor = void (*)(void* element);

// What the registry keeps for one block.
struct ALLOC_RECORD {
  void* block;                   // the block's address
  int32_t count;                 // number of elements
  int32_t elemSize;              // bytes per element
  ElementDestructor destructor;  // null for plain memory
};

// The do-nothing element destructor of plain structures allocated one at a time
// (DECORATE, drawing output blocks, parameter-record arrays). A block registered with it
// counts as one with a destructor: DetachBlock refuses it.
LUMO_API void DestroyNothing(void* element);

// Runs the destructor of the object at `element` without freeing its storage (a virtual
// destructor dispatches to the dynamic type). One instantiation per class.
template <class T>
void DestroyInPlace(void* element) {
  static_cast<T*>(element)->~T();
}

// The element destructors of a registered std::string and string list.
LUMO_API void DestroyString(void* element);
LUMO_API void DestroyStringList(void* element);

// An ordered map from block address to ALLOC_RECORD, keys ordered as unsigned addresses.
// It owns every block it lists. Not locked: one registry is used by one thread at a time.
class LUMO_CLASS CAllocRegistry {
 public:
  CAllocRegistry() = default;
  ~CAllocRegistry();
  // A registry owns its blocks: copying one would free them twice.
  CAllocRegistry(const CAllocRegistry&) = delete;
  CAllocRegistry& operator=(const CAllocRegistry&) = delete;

  // count x elemSize zero bytes, recorded {block, count, elemSize, no destructor}.
  // A negative count or size, or a block above 2^40 bytes, throws
  // std::bad_array_new_length (a std::bad_alloc); allocation failure throws std::bad_alloc.
  void* AllocArray(int elemSize, int count);
  // As AllocArray, but the bytes are not zero-filled: for a caller that writes every one.
  void* AllocArrayForOverwrite(int elemSize, int count);
  // size bytes, not zero-filled, recorded {block, 1, size, destructor}. A negative size
  // throws std::bad_array_new_length.
  void* AllocBlock(int size, ElementDestructor destructor);
  // count x elemSize bytes, not zero-filled, recorded {block, count, elemSize, destructor}:
  // an array of elements that each get the destructor. Same size checks as AllocArray.
  void* AllocRegisteredArray(int elemSize, int count, ElementDestructor destructor);
  // Destroys each element in index order, frees the block and forgets it. An address that
  // is not registered is ignored.
  void FreeBlock(void* block);
  // Forgets a block without freeing it, if it has no destructor; true then. False (and the
  // block stays registered) when it is not registered or has a destructor.
  bool DetachBlock(void* block);
  // Frees a block and forgets it without running its destructor: for storage whose object
  // was never constructed. An address that is not registered is ignored.
  void AbandonBlock(void* block);
  // Destroys and frees every block in ascending address order and empties the registry.
  void FreeAllArrays();
  // FreeAllArrays, then releases the registry's own storage. The registry stays usable.
  void DestroyRegistry();

  // Frees a block that DetachBlock handed to its caller.
  static void ReleaseDetached(void* block);

  // Inspection.
  bool IsRegistered(const void* block) const;
  // The record of a registered block, or null.
  const ALLOC_RECORD* Find(const void* block) const;
  size_t Size() const { return m_nBlocks; }
  // The bytes of every registered block (count x elemSize each).
  size_t TotalBytes() const { return m_nBytes; }
  bool Empty() const { return m_nBlocks == 0; }

  // An allocation that would take TotalBytes above `bytes` throws std::bad_alloc, as when
  // memory runs out (0, the default, sets no limit). For a host that bounds an engine's
  // memory, and for tests of what happens when memory runs out.
  void SetByteLimit(size_t bytes) { m_nByteLimit = bytes; }
  size_t GetByteLimit() const { return m_nByteLimit; }

  // Registers a new T constructed from args, destroyed by DestroyInPlace<T>.
  template <class T, class... Args>
  T* New(Args&&... args) {
    void* p = AllocBlock(static_cast<int>(sizeof(T)), &DestroyInPlace<T>);
    try {
      return ::new (p) T(std::forward<Args>(args)...);
    } catch (...) {
      AbandonBlock(p);
      throw;
    }
  }

 private:
  // One slab page: slots of one size for small blocks (VQHelper.cpp).
  struct SlabPage;
  // A registry entry: one block of its own (page null), or one slab page whose slots each
  // hold a registered block with its own record.
  struct Entry {
    ALLOC_RECORD rec;
    SlabPage* page;
  };
  // The slots of one size: free slots first, then the unused tail of the newest page.
  struct SlabClass {
    void* freeSlots = nullptr;
    SlabPage* bumpPage = nullptr;
    uint32_t nextSlots = 0;
  };
  static constexpr size_t kSlabClasses = 16;  // slots of 16, 32, ... 256 bytes

  static size_t CheckedBytes(int elemSize, int count);
  void Insert(void* block, int32_t count, int32_t elemSize, ElementDestructor destructor);
  static void DestroyAndFree(const ALLOC_RECORD& rec);
  // Storage of `bytes` (zero-filled when zero is true), from the block cache when it can.
  static void* NewStorage(size_t bytes, bool zero);
  // Gives a block's storage back: to the block cache when it has no destructor, else to free.
  static void FreeStorage(const ALLOC_RECORD& rec);
  // Throws std::bad_alloc when `bytes` more would pass the byte limit.
  void ReserveBytes(size_t bytes) const;
  // A small block in a slab slot (zero-filled when zero is true), recorded; null when it is
  // not small.
  void* AllocSlab(size_t bytes, int32_t count, int32_t elemSize, ElementDestructor destructor, bool zero);
  // A recorded block of `bytes` within the byte limit: a slab slot when it is small, else
  // storage of its own (zero-filled when zero is true).
  void* AllocRecorded(size_t bytes, int32_t count, int32_t elemSize, ElementDestructor destructor, bool zero);
  // Frees a page the registry lets go of, unless detached slots of it are still out.
  static void ReleasePage(SlabPage* page);
  // The record slot of a registered block, or null.
  ALLOC_RECORD* FindRecord(const void* block, SlabPage** page);
  // Forgets a registered block; its storage is freed after `destroy` ran on its elements.
  void Forget(void* block, bool destroy);
  // Destroys and frees every block of one walk of `entries`, in ascending address order.
  static void DestroyEntries(std::map<uintptr_t, Entry>& entries);

  std::map<uintptr_t, Entry> m_map;
  SlabClass m_slabs[kSlabClasses];
  size_t m_nBlocks = 0;     // registered blocks
  size_t m_nBytes = 0;      // their count x elemSize bytes
  size_t m_nByteLimit = 0;  // 0: none
};

// The series helper of one engine: bar count, null value, zero test, series arrays, and
// the registry that owns everything the engine allocates.
class LUMO_CLASS CVQHelper {
 public:
  CVQHelper();
  virtual ~CVQHelper();
  // A copy takes the bar count and starts with an empty registry: the source's blocks stay
  // with the source, so every block is still freed exactly once.
  CVQHelper(const CVQHelper& other);
  CVQHelper& operator=(const CVQHelper& other);

  void SetBarCount(int n);
  int GetBarCount() const;

  static double GetNullValue();
  // x equals the null value exactly.
  static bool IsNullValue(double x);
  // -DBL_EPSILON <= x <= DBL_EPSILON, and NaN.
  static bool IsZero(double x);

  // A registered array of GetBarCount() doubles, each = value.
  double* CreateDoubleArray(double value);
  // A registered array of count doubles: all 0.0 when zero is true, else all = value.
  double* CreateDoubleArray(double value, int count, bool zero);

  // Bar count 0, then FreeAllArrays.
  void Clear();

  // Registry operations (see CAllocRegistry).
  void* AllocArray(int elemSize, int count);
  void* AllocBlock(int size, ElementDestructor destructor);
  void* AllocRegisteredArray(int elemSize, int count, ElementDestructor destructor);
  void FreeBlock(void* block);
  bool DetachBlock(void* block);
  void FreeAllArrays();
  void DestroyRegistry();

  CAllocRegistry& Registry() { return m_mapAlloc; }
  const CAllocRegistry& Registry() const { return m_mapAlloc; }

  // Registers a new T (see CAllocRegistry::New).
  template <class T, class... Args>
  T* New(Args&&... args) {
    return m_mapAlloc.New<T>(std::forward<Args>(args)...);
  }
  // A registered std::string holding text.
  std::string* NewString(const std::string& text);
  // A registered, empty string list.
  std::vector<std::string>* NewStringList();

 private:
  CAllocRegistry m_mapAlloc;
  int m_nBarCount;
};

}  // namespace VQHELPER
