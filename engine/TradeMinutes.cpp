/*
 * Counts minutes from 09:30 with one formula before 13:00 and another from then on.
 */
#include "engine/TradeMinutes.h"

void TradeMinutesFromOpen(int /*market*/, int hhmmss, int* minutes, int* seconds) {
  const int h = hhmmss / 10000;
  const int m = (hhmmss - h * 10000) / 100;
  // 13:01 gives 2 * 60 + 1 = 121, one more than 11:30's 690 - 570 = 120.
  const int value = hhmmss / 100 < 1300 ? h * 60 + m - 570 : (h - 11) * 60 + m;
  if (minutes != nullptr) *minutes = value;
  if (seconds != nullptr) *seconds = value * 60;
}
