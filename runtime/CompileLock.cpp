#include "runtime/CompileLock.h"

std::recursive_mutex& CompileLock() {
  // Constructed on first use and never destroyed, so it is usable from static
  // initialisers and from code that runs while the process exits.
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}
