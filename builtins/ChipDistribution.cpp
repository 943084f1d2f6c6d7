// Chip distribution and cost read-outs: COST and COSTEX. The handlers check the engine's data
// (bar records, turnover series, a first capital record with float shares) and hand the
// computation to the kernels of ChipDistributionKernels.h; the engine's records are never
// changed.
#include <cfloat>

#include "ParserBase.h"
#include "VQHelper.h"
#include "builtins/BarFields.h"
#include "builtins/ChipDistributionKernels.h"
#include "builtins/Handlers.h"
#include "builtins/SeriesArgs.h"

namespace {

using namespace lumo::handlers;
namespace k = lumo::kernels;
using VQHELPER::CVQHelper;

// True when the engine has what the distribution needs: bars, the turnover series and a first
// capital record whose float shares are neither zero nor null.
bool ChipDataPresent(const CMyParserBase* parser, int barCount) {
  if (parser == nullptr || barCount < 1) return false;
  if (parser->m_pKLine == nullptr || parser->m_pTurnover == nullptr) return false;
  if (parser->m_vecCapital.empty()) return false;
  const double shares = parser->m_vecCapital.front().floatShares;
  return !CVQHelper::IsZero(shares) && !CVQHelper::IsNullValue(shares);
}

k::ChipBars ViewOf(const BarFieldArrays& f) {
  return k::ChipBars{f.high.data(), f.low.data(), f.close.data(), f.amount.data()};
}

// Runs compute over the first need argument series and the engine's bar fields, when the
// call carries the series and the engine has the chip data; the output stays as it arrived
// otherwise.
template <int need, class Compute>
void* OverChips(const CMyParserBase* parser, int barCount, void* out, void* const* payloads,
                int payloadCount, Compute compute) {
  const double* args[need];
  if (!SeriesArgs(out, payloads, payloadCount, need, args) || !ChipDataPresent(parser, barCount)) return out;
  BarFieldArrays f;
  ReadBarFields(parser->m_pKLine, barCount, &f);
  compute(ViewOf(f), args, static_cast<double*>(out));
  return out;
}

}  // namespace

bool GetPriceRange(CMyParserBase* parser, int barCount, double* maxHigh, double* minLow) {
  if (maxHigh == nullptr || minLow == nullptr) return false;
  *maxHigh = 2.2250738585072014e-308;
  *minLow = DBL_MAX;
  if (parser == nullptr || parser->m_pKLine == nullptr || barCount < 1) return false;
  BarFieldArrays f;
  ReadBarFields(parser->m_pKLine, barCount, &f);
  return k::PriceRange(f.high.data(), f.low.data(), barCount, maxHigh, minLow);
}

LUMO_HANDLER(Builtin_COST) {
  (void)index, (void)func;
  return OverChips<1>(parser, barCount, out, payloads, payloadCount,
                      [&](const k::ChipBars& bars, const double* const* a, double* o) {
                        k::ChipCost(bars, parser->m_pTurnover, a[0], barCount, o);
                      });
}

LUMO_HANDLER(Builtin_COSTEX) {
  (void)index, (void)func;
  return OverChips<2>(parser, barCount, out, payloads, payloadCount,
                      [&](const k::ChipBars& bars, const double* const* a, double* o) {
                        k::ChipCostEx(bars, parser->m_pTurnover, a[0], a[1], barCount, o);
                      });
}
