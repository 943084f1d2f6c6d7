// Helpers of the date and time family that other built-ins use: the period words of the
// cross-security reference and a three-way integer comparison.
#pragma once

// The KLINEPERIOD code of a period word, compared exactly (case-sensitive): "WEEK" 10,
// "MONTH" 11, "SEASON" 12, "HALFYEAR" 13, "YEAR" 14, "MIN1" 1, "MIN5" 3, "MIN3" 2, "MIN15" 4,
// "MIN30" 5, "MIN60" 6, "MIN120" 7. Every other text, the empty text and null included, is
// the day period 9.
int ParsePeriodName(const char* text);

// 1 when a > b, -1 when a < b, 0 when they are equal.
int CompareInt(int a, int b);
