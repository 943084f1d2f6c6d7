// The classic linear congruential generator s = s * 214013 + 2531011, result
// (s >> 16) & 0x7FFF, with one state per thread (a new thread starts with seed 1).
#pragma once

void SeedRandom(unsigned seed);
// 0..32767.
int NextRandom();
