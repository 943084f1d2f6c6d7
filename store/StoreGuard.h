// Keeps exceptions (allocation failure, internal errors) from crossing the exported
// interface: they become the function's failure result, with a message where there is a buffer.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

#include "store/StoreConnection.h"

inline constexpr char kOutOfMemory[] = "内存不足";
inline constexpr char kInternalError[] = "内部错误";

template <class R, class Body>
R GuardStoreCall(R failure, char* err, size_t errSize, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::bad_alloc&) {
    WriteStoreError(err, errSize, kOutOfMemory);
  } catch (...) {
    WriteStoreError(err, errSize, kInternalError);
  }
  return failure;
}

template <class Body>
void GuardStoreVoid(char* err, size_t errSize, Body&& body) noexcept {
  GuardStoreCall(false, err, errSize, [&] {
    std::forward<Body>(body)();
    return true;
  });
}
