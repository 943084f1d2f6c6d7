// The process-wide compile lock. Constructed on first use, so it exists before any
// initialisation call of the library; always held through a scope guard.
//
// It guards process-wide state that is written while engines run: the kept host buffers and
// the publication of a cached host table (engine/CoreState.cpp, engine/HostTableCache.cpp,
// FORMULA_Uninit). A compile takes it nowhere: the scanner is reentrant, the parser pure, and
// what a compile reads process-wide is immutable after start-up or published whole.
#pragma once

#include <mutex>

std::recursive_mutex& CompileLock();
using CompileLockGuard = std::lock_guard<std::recursive_mutex>;
