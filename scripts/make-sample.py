#!/usr/bin/env python3
"""Generates the bundled sample under samples/: five years of daily bars of one security and of
its market's main index, plus the security's capital records.

Run once; the output is committed. The fixed seed makes every run produce the same bytes:

    python3 scripts/make-sample.py [OUTPUT_DIR]

Bar files: date,time,open,high,low,close,volume,amount,advance,decline
  date yyyymmdd, time hhmmss; prices in yuan (index in points) with 2 decimals; volume in
  shares; amount in yuan; advance and decline count the index's rising and falling members
  (0 on the security's bars).
Capital file: date,value1,floatShares (float shares in shares), one record per change.
"""
import datetime
import math
import os
import random
import sys

SEED = 20150105
FIRST_DAY = datetime.date(2015, 1, 5)
LAST_DAY = datetime.date(2019, 12, 31)


def closed_days(year):
    """Approximate exchange holidays: New Year, Spring Festival week, early May, National Day."""
    spring = {2015: (2, 18), 2016: (2, 8), 2017: (1, 27), 2018: (2, 15), 2019: (2, 4)}[year]
    start = datetime.date(year, *spring)
    days = {start + datetime.timedelta(days=i) for i in range(7)}
    days |= {datetime.date(year, 1, 1), datetime.date(year, 5, 1)}
    days |= {datetime.date(year, 10, d) for d in range(1, 8)}
    return days


def trading_days():
    day, holidays = FIRST_DAY, {}
    while day <= LAST_DAY:
        if day.year not in holidays:
            holidays[day.year] = closed_days(day.year)
        if day.weekday() < 5 and day not in holidays[day.year]:
            yield day
        day += datetime.timedelta(days=1)


def bar(rng, prev_close, ret, day_range, volume, price_per_point=1.0, decimals=2):
    close = prev_close * math.exp(ret)
    open_ = prev_close * math.exp(rng.gauss(0.0, day_range * 0.35))
    top, bottom = max(open_, close), min(open_, close)
    high = top * (1 + abs(rng.gauss(0.0, day_range * 0.5)))
    low = bottom * (1 - abs(rng.gauss(0.0, day_range * 0.5)))
    o, h, l, c = (round(v, decimals) for v in (open_, high, low, close))
    h, l = max(h, o, c), min(l, o, c)
    typical = (h + l + c) / 3 * price_per_point  # average traded price
    return o, h, l, c, volume, round(volume * typical, 2)


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "samples")
    os.makedirs(out_dir, exist_ok=True)
    rng = random.Random(SEED)

    index_close, stock_close = 3350.52, 15.68
    members = 1100
    drift = 0.0
    index_rows, stock_rows = [], []
    for n, day in enumerate(trading_days()):
        if n % 60 == 0:  # a new market regime about every quarter
            drift = rng.gauss(0.0, 0.0015)
        vol_regime = 0.011 + 0.008 * abs(math.sin(n / 90.0))
        market = drift + rng.gauss(0.0, vol_regime)
        market = max(-0.095, min(0.095, market))
        own = 1.15 * market + rng.gauss(0.0, 0.012)
        own = max(-0.0995, min(0.0995, own))  # the daily price limit

        activity = 1.0 + 25.0 * abs(market)
        index_volume = int(rng.lognormvariate(math.log(2.2e10), 0.25) * activity) // 100 * 100
        stock_volume = int(rng.lognormvariate(math.log(3.5e7), 0.35) * activity) // 100 * 100

        # An index point stands for the members' average share price of about 11 yuan.
        irow = bar(rng, index_close, market, vol_regime, index_volume, 11.0 / 3350.0)
        srow = bar(rng, stock_close, own, vol_regime * 1.3, stock_volume)
        index_close, stock_close = irow[3], srow[3]

        share_up = 1.0 / (1.0 + math.exp(-market * 180.0))
        advance = int(members * share_up * rng.uniform(0.9, 1.0))
        decline = int((members - advance) * rng.uniform(0.85, 0.98))
        date = day.strftime("%Y%m%d")
        index_rows.append((date, irow, advance, decline))
        stock_rows.append((date, srow, 0, 0))

    header = "date,time,open,high,low,close,volume,amount,advance,decline\n"
    for name, rows in (("index.csv", index_rows), ("bars.csv", stock_rows)):
        with open(os.path.join(out_dir, name), "w", newline="\n") as f:
            f.write(header)
            for date, (o, h, l, c, v, a), adv, dec in rows:
                f.write(f"{date},150000,{o:.2f},{h:.2f},{l:.2f},{c:.2f},{v},{a:.2f},{adv},{dec}\n")

    with open(os.path.join(out_dir, "capital.csv"), "w", newline="\n") as f:
        f.write("date,value1,floatShares\n")
        shares = 1.9e10
        for date in ("20141231", "20160630", "20170815", "20190301"):
            f.write(f"{date},{shares * 1.02:.0f},{shares:.0f}\n")
            shares *= 1.0 + rng.uniform(0.03, 0.12)
    print(f"{len(stock_rows)} bars written to {os.path.normpath(out_dir)}")


if __name__ == "__main__":
    main()
