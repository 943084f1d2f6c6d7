#include "VQHelper.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "runtime/VQHelperBlockCache.h"

namespace VQHELPER {

void DestroyNothing(void*) {}

void DestroyString(void* element) { static_cast<std::string*>(element)->~basic_string(); }

void DestroyStringList(void* element) {
  using List = std::vector<std::string>;
  static_cast<List*>(element)->~List();
}

// ---- CAllocRegistry ----

CAllocRegistry::~CAllocRegistry() { FreeAllArrays(); }

void CAllocRegistry::Insert(void* block, int32_t count, int32_t elemSize, ElementDestructor destructor) {
  ALLOC_RECORD rec{block, count, elemSize, destructor};
  try {
    // Insertion never replaces an existing record.
    m_map.emplace(reinterpret_cast<uintptr_t>(block), rec);
  } catch (...) {
    std::free(block);
    throw;
  }
}

namespace {
// No single block of an engine comes near this; a larger request is a corrupt count.
constexpr size_t kMaxBlockBytes = size_t(1) << 40;
}  // namespace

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

void* CAllocRegistry::AllocArray(int elemSize, int count) {
  void* block = NewStorage(CheckedBytes(elemSize, count), true);
  Insert(block, count, elemSize, nullptr);
  return block;
}

void* CAllocRegistry::AllocArrayForOverwrite(int elemSize, int count) {
  void* block = NewStorage(CheckedBytes(elemSize, count), false);
  Insert(block, count, elemSize, nullptr);
  return block;
}

void* CAllocRegistry::AllocRegisteredArray(int elemSize, int count, ElementDestructor destructor) {
  void* block = NewStorage(CheckedBytes(elemSize, count), false);
  Insert(block, count, elemSize, destructor);
  return block;
}

void* CAllocRegistry::AllocBlock(int size, ElementDestructor destructor) {
  if (size < 0) throw std::bad_array_new_length();
  void* block = NewStorage(size == 0 ? 1 : static_cast<size_t>(size), false);
  Insert(block, 1, size, destructor);
  return block;
}

void CAllocRegistry::DestroyAndFree(const ALLOC_RECORD& rec) {
  if (rec.destructor != nullptr) {
    char* base = static_cast<char*>(rec.block);
    for (int32_t i = 0; i < rec.count; ++i) rec.destructor(base + static_cast<size_t>(i) * static_cast<size_t>(rec.elemSize));
  }
  FreeStorage(rec);
}

void CAllocRegistry::FreeBlock(void* block) {
  auto it = m_map.find(reinterpret_cast<uintptr_t>(block));
  if (it == m_map.end()) return;
  ALLOC_RECORD rec = it->second;
  // Forget first: the block is gone from the registry before any destructor runs.
  m_map.erase(it);
  DestroyAndFree(rec);
}

bool CAllocRegistry::DetachBlock(void* block) {
  auto it = m_map.find(reinterpret_cast<uintptr_t>(block));
  if (it == m_map.end()) return false;
  if (it->second.destructor != nullptr) return false;
  m_map.erase(it);
  return true;
}

void CAllocRegistry::AbandonBlock(void* block) {
  auto it = m_map.find(reinterpret_cast<uintptr_t>(block));
  if (it == m_map.end()) return;
  void* p = it->second.block;
  m_map.erase(it);
  std::free(p);
}

void CAllocRegistry::FreeAllArrays() {
  // Take the records out first: the registry is empty and usable while the destructors
  // run, so a destructor that touches it cannot disturb this walk. A block registered
  // meanwhile stays for the next call. Repeat until nothing is left.
  while (!m_map.empty()) {
    std::map<uintptr_t, ALLOC_RECORD> records;
    records.swap(m_map);
    for (const auto& entry : records) DestroyAndFree(entry.second);
  }
}

void CAllocRegistry::DestroyRegistry() {
  FreeAllArrays();
  std::map<uintptr_t, ALLOC_RECORD>().swap(m_map);
}

void CAllocRegistry::ReleaseDetached(void* block) { std::free(block); }

bool CAllocRegistry::IsRegistered(const void* block) const {
  return m_map.count(reinterpret_cast<uintptr_t>(block)) != 0;
}

size_t CAllocRegistry::TotalBytes() const {
  size_t bytes = 0;
  for (const auto& entry : m_map)
    bytes += static_cast<size_t>(entry.second.count) * static_cast<size_t>(entry.second.elemSize);
  return bytes;
}

const ALLOC_RECORD* CAllocRegistry::Find(const void* block) const {
  auto it = m_map.find(reinterpret_cast<uintptr_t>(block));
  return it == m_map.end() ? nullptr : &it->second;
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
