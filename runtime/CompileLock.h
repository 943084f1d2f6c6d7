// The process-wide compile lock. Constructed on first use, so it exists before any
// initialisation call of the library; always held through a scope guard.
#pragma once

#include <mutex>

std::recursive_mutex& CompileLock();
using CompileLockGuard = std::lock_guard<std::recursive_mutex>;
