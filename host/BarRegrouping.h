// Building bars of a longer period from bars of a shorter one, as a terminal does when it has
// no file of that period.
//
// Minutes: the bars of each date are taken in order, N at a time (N = the target's minutes
// divided by the source's), each group stamped with the time of its last bar; the day's last
// group may hold fewer. So 1-minute bars of a 09:31-11:30 and 13:01-15:00 session give 60-minute
// bars at 10:30, 11:30, 14:00 and 15:00. Minute bars also group by date into days, and through
// those days into the longer periods below.
// Days: consecutive bars whose week (Sunday to Saturday), month, season or year window - the
// engine's period windows - is the same form one bar; half-years are January-June and
// July-December. A grouped bar opens with the first bar's open, closes with the last close,
// takes the highest high and lowest low, sums volume and amount and keeps the last bar's
// advance and decline counts.
#pragma once

#include <vector>

#include "LumoCore.h"

namespace lumo_host {

// True when bars of period `from` can be grouped into bars of period `to` (a longer period).
bool CanRegroup(int from, int to);

// Groups bars (ascending, of period from) into period to; false when CanRegroup says no.
bool RegroupBars(const std::vector<KLINE_ITEM>& bars, int from, int to, std::vector<KLINE_ITEM>& out);

// The period of a bar file: day when no two bars share a date; otherwise the smallest gap in
// minutes between bars of one date, when it is a minute period (1, 3, 5, 15, 30, 60, 120);
// -1 when it is none of these.
int DetectBarPeriod(const std::vector<KLINE_ITEM>& bars);

// Bar length in minutes of the minute periods 1-7, else 0.
int MinutesOfPeriod(int period);

}  // namespace lumo_host
