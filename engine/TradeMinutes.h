// Trading minutes since the opening of the trading day.
#pragma once

// Converts a time of day hhmmss into trading minutes since 09:30, not counting the break from
// 11:30 to 13:00, and the same in seconds (the seconds of hhmmss are ignored). Nothing is
// clamped: 09:00 gives -30, 12:00 gives 150. The market is not used. Null outputs are skipped.
void TradeMinutesFromOpen(int market, int hhmmss, int* minutes, int* seconds);
