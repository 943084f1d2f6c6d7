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
  const double* args[1];
  if (!SeriesArgs(out, payloads, payloadCount, 1, args) || !ChipDataPresent(parser, barCount)) return out;
  BarFieldArrays f;
  ReadBarFields(parser->m_pKLine, barCount, &f);
  k::ChipCost(ViewOf(f), parser->m_pTurnover, args[0], barCount, static_cast<double*>(out));
  return out;
}

LUMO_HANDLER(Builtin_COSTEX) {
  (void)index, (void)func;
  const double* args[2];
  if (!SeriesArgs(out, payloads, payloadCount, 2, args) || !ChipDataPresent(parser, barCount)) return out;
  BarFieldArrays f;
  ReadBarFields(parser->m_pKLine, barCount, &f);
  k::ChipCostEx(ViewOf(f), parser->m_pTurnover, args[0], args[1], barCount, static_cast<double*>(out));
  return out;
}
