/*
 * Steps a per-thread 32-bit state whose unsigned arithmetic wraps modulo 2^32.
 */
#include "runtime/Random.h"

#include <cstdint>

namespace {
thread_local uint32_t t_randomState = 1;
}

void SeedRandom(unsigned seed) { t_randomState = seed; }

int NextRandom() {
  t_randomState = t_randomState * 214013u + 2531011u;
  // Seed 1 steps to 2745024, which gives 41.
  return static_cast<int>((t_randomState >> 16) & 0x7FFFu);
}
