// The built-in registry: keyword set, sorting of the table at load, lookups by name.
#include <algorithm>
#include <cstring>
#include <string>

#include "builtins/FunctionTable.h"
#include "runtime/CaseFold.h"

namespace {

// Room of the lookup key: a name of this many bytes or more is never a built-in.
constexpr size_t kKeySize = 93;

// The reserved words of the language, in insertion order, ended by a null pointer.
const char* const kKeywords[] = {
    "COLOR_RED", "COLOR_BLUE", "COLOR_GREEN", "COLOR_CYAN", "COLOR_BLACK", "COLOR_GRAY",
    "COLOR_MAGENTA", "COLOR_BROWN", "COLOR_LIGHTGRAY", "COLOR_DARKGRAY", "COLOR_LIGHTBLUE",
    "COLOR_LIGHTGREEN", "COLOR_LIGHTCYAN", "COLOR_LIGHTRED", "COLOR_LIGHTMAGENTA",
    "COLOR_YELLOW", "COLOR_WHITE", "LINECOLOR", "LINEWIDTH", "VOLSTICK", "COLORSTICK",
    "CIRCLEDOT", "NODRAW", "STICK", "LINESTICK", "CROSSDOT", "POINTDOT", "DOTLINE", "COLOR3D",
    "LINETHICK0", "LINETHICK1", "LINETHICK2", "LINETHICK3", "LINETHICK4", "LINETHICK5",
    "LINETHICK6", "LINETHICK7", "LINETHICK8", "LINETHICK9", nullptr};

inline unsigned char FoldLower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// The sorted record of name, or null.
const FUNCTION_INFO* Lookup(const char* name) {
  if (name == nullptr) return nullptr;
  if (strnlen(name, kKeySize) >= kKeySize) return nullptr;
  size_t lo = 0;
  size_t hi = MAX_FUNCTION_COUNT;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    const int c = CompareFunctionName(name, g_FunctionTable[mid].name);
    if (c == 0) return &g_FunctionTable[mid];
    if (c < 0) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return nullptr;
}

}  // namespace

int CompareFunctionName(const char* a, const char* b) {
  const auto* pa = reinterpret_cast<const unsigned char*>(a);
  const auto* pb = reinterpret_cast<const unsigned char*>(b);
  for (;; ++pa, ++pb) {
    const int ca = FoldLower(*pa);
    const int cb = FoldLower(*pb);
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
}

CFunctionManage g_FunctionManage;

CFunctionManage::CFunctionManage() {
  for (const char* const* k = kKeywords; *k != nullptr; ++k) m_mapKeyword.emplace(*k, *k);
  // Records that compare equal are identical (the two BARSSINCE records), so the order the
  // sort gives them does not matter.
  std::sort(std::begin(g_FunctionTable), std::end(g_FunctionTable),
            [](const FUNCTION_INFO& a, const FUNCTION_INFO& b) {
              return CompareFunctionName(a.name, b.name) < 0;
            });
}

CFunctionManage::~CFunctionManage() = default;

bool CFunctionManage::FindFunction(const char* name, FUNCTION_INFO* out) const {
  const FUNCTION_INFO* rec = Lookup(name);
  if (rec == nullptr) return false;
  if (out != nullptr) {
    *out = *rec;
    // The name always terminated, zero after its end.
    std::memset(out->name, 0, sizeof(out->name));
    std::memcpy(out->name, rec->name, strnlen(rec->name, sizeof(rec->name) - 1));
  }
  return true;
}

// The getters run the binary search again on every call; nothing is cached.
bool CFunctionManage::IsVariadic(const char* name) const {
  const FUNCTION_INFO* rec = Lookup(name);
  return rec != nullptr && rec->maxArgs > 0;
}

bool CFunctionManage::IsDrawFunction(const char* name, uint32_t* drawType) const {
  const FUNCTION_INFO* rec = Lookup(name);
  if (rec == nullptr) return false;
  if (drawType != nullptr) *drawType = rec->drawType;
  return rec->isDrawing != 0;
}

bool CFunctionManage::IsVariadicDrawFunction(const char* name, uint32_t* drawType) const {
  const FUNCTION_INFO* rec = Lookup(name);
  if (rec == nullptr) return false;
  if (drawType != nullptr) *drawType = rec->drawType;
  return rec->isDrawing != 0 && rec->maxArgs >= 1;
}

uint32_t CFunctionManage::GetCategory(const char* name) const {
  const FUNCTION_INFO* rec = Lookup(name);
  return rec != nullptr ? rec->category : CATEGORY_UNKNOWN;
}

bool CFunctionManage::IsNoDefaultCheck(const char* name) const {
  const FUNCTION_INFO* rec = Lookup(name);
  return rec != nullptr && rec->noDefaultCheck != 0;
}

bool CFunctionManage::IsBlockFunction(const char* name) const {
  const FUNCTION_INFO* rec = Lookup(name);
  return rec != nullptr && (rec->flags & FUNCFLAG_BLOCK) != 0;
}

bool CFunctionManage::IsFlagBit11(const char* name) const {
  const FUNCTION_INFO* rec = Lookup(name);
  return rec != nullptr && (rec->flags & FUNCFLAG_BIT11) != 0;
}

FUNCTION_INFO* CFunctionManage::GetFunctionTable() const { return g_FunctionTable; }

bool CFunctionManage::IsKeyword(const char* word) const {
  if (word == nullptr) return false;
  const size_t len = strnlen(word, kKeySize);
  if (len >= kKeySize) return false;
  return m_mapKeyword.count(GbkToUpper(std::string_view(word, len))) != 0;
}
