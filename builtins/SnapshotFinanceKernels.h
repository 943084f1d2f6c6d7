// Kernels of the quote snapshot and finance built-ins: plain functions over the host's
// records and the argument series, knowing no engine. Every kernel writes only the bars it
// can compute; the others keep what the output holds (the null value, as it arrives).
//
// A capital array holds one record per bar from bar 0 on and may be shorter than the bars
// (capitalCount records); a bar without a record reads as one whose float shares are 0.
// A bar array holds barsCount bars from bar 0 on, also possibly fewer than n.
#pragma once

#include "KLineData.h"

namespace lumo::kernels {

// ASKPRICE / BIDPRICE: the level trunc(K[i]) (1 ... 10) of the ask / bid prices.
void AskPrice(const QUOTE_SNAPSHOT& q, const double* K, int n, double* out);
void BidPrice(const QUOTE_SNAPSHOT& q, const double* K, int n, double* out);
// ASKVOL / BIDVOL: the level's volume / 100 in unsigned integer division.
void AskVolume(const QUOTE_SNAPSHOT& q, const double* K, int n, double* out);
void BidVolume(const QUOTE_SNAPSHOT& q, const double* K, int n, double* out);

// out[i] = value on every bar.
void Constant(double value, int n, double* out);

// CAPITAL: float shares / 100 of each bar's record; 0 for the null value.
void Capital(const CAPITAL_ITEM* capital, int capitalCount, int n, double* out);

// FINANCE(N): the finance block's field of the index trunc(N[i]), float shares (7), the
// quarter of the report date (37).
void Finance(const FINANCE_DATA& fin, const CAPITAL_ITEM* capital, int capitalCount, const double* N, int n,
             double* out);

// PFIN: values[i].value for every bar the series holds (count records).
void PfinSeries(const PFIN_ITEM* values, int count, int n, double* out);

// DYNAINFO(N): the snapshot field or ratio of the index trunc(N[i]).
void DynaInfo(const QUOTE_SNAPSHOT& q, const CAPITAL_ITEM* capital, int capitalCount, const KLINE_ITEM* bars,
              int barsCount, const double* N, int n, double* out);

}  // namespace lumo::kernels
