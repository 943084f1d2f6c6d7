// Finding bars by time and aligning the main index's bars to a security's bars.
#pragma once

#include <vector>

#include "KLineData.h"

// True when the two times are equal in all seven bytes.
bool SameKLineTime(const KLINE_TIME& a, const KLINE_TIME& b);

// Index of a bar in [low, high] whose time equals time, or -1. The bars must be in ascending
// time order; the search bisects. A range outside [0, count - 1] is narrowed to it.
int FindKLineByTime(const KLINE_ITEM* bars, int count, const KLINE_TIME* time, int low, int high);

// Forward scan: bar i of the index slot is the first index bar at or after the scan position
// whose time equals bar i's; once a bar has no equal index bar the scan is at its end and every
// later slot keeps the security's own bar. Appends count bars to outBars and to outIndex.
void AlignIndexByForwardScan(const KLINE_ITEM* bars, int count, const KLINE_ITEM* index,
                             int indexCount, std::vector<KLINE_ITEM>& outBars,
                             std::vector<KLINE_ITEM>& outIndex);

// Bisection with carry-forward: each slot gets the index bar of the same time, else the last
// index bar matched before it, else the security's own bar.
void AlignIndexByBisection(const KLINE_ITEM* bars, int count, const KLINE_ITEM* index,
                           int indexCount, std::vector<KLINE_ITEM>& outBars,
                           std::vector<KLINE_ITEM>& outIndex);
