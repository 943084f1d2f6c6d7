// Statistics built-ins: AVEDEV, DEVSQ, VAR, VARP, STD, STDDEV (STDP), FORCAST, SLOPE, COVAR,
// RELATE, BETA2 (BETAEX) over argument series, and BETA, BETAUP, BETADOWN over the security's
// closes against the main index's. The loops are the kernels of StatisticsKernels.h; bars a
// built-in cannot compute keep the null value the output arrives with.
#include <cfloat>
#include <vector>

#include "builtins/Handlers.h"
#include "builtins/SeriesArgs.h"
#include "builtins/StatisticsKernels.h"

namespace {

using namespace lumo::handlers;
namespace k = lumo::kernels;

// The closes and the main index's closes as the quote handlers give them (null where the
// engine holds no bar).
struct CloseSeries {
  std::vector<double> close, index;
};

bool ReadCloses(CMyParserBase* parser, int index, int barCount, CFunction* func,
                CloseSeries& s) {
  if (parser == nullptr || barCount <= 0) return false;
  s.close.assign(static_cast<size_t>(barCount), DBL_MAX);
  s.index.assign(static_cast<size_t>(barCount), DBL_MAX);
  Builtin_CLOSE(parser, index, barCount, s.close.data(), func, nullptr, 0);
  Builtin_INDEXC(parser, index, barCount, s.index.data(), func, nullptr, 0);
  return true;
}

void* SplitBetaHandler(bool rising, CMyParserBase* parser, int index, int barCount, void* out,
                       CFunction* func, void* const* payloads, int payloadCount) {
  const double* a[1];
  CloseSeries s;
  if (!SeriesArgs(barCount, out, payloads, payloadCount, 1, a) ||
      !ReadCloses(parser, index, barCount, func, s)) {
    return out;
  }
  k::SplitBeta(s.close.data(), s.index.data(), a[0], barCount, rising, static_cast<double*>(out));
  return out;
}

}  // namespace

LUMO_KERNEL_HANDLER(Builtin_AVEDEV, Run2, k::MeanAbsoluteDeviation)
LUMO_KERNEL_HANDLER(Builtin_DEVSQ, Run2, k::SquaredDeviations)
LUMO_KERNEL_HANDLER(Builtin_VAR, Run2, k::SampleVariance)
LUMO_KERNEL_HANDLER(Builtin_VARP, Run2, k::PopulationVariance)
LUMO_KERNEL_HANDLER(Builtin_STD, Run2, k::SampleDeviation)
LUMO_KERNEL_HANDLER(Builtin_STDDEV, Run2, k::PopulationDeviation)
LUMO_KERNEL_HANDLER(Builtin_FORCAST, Run2, k::LinearForecast)
LUMO_KERNEL_HANDLER(Builtin_SLOPE, Run2, k::RegressionSlope)
LUMO_KERNEL_HANDLER(Builtin_COVAR, Run3, k::Covariance)
LUMO_KERNEL_HANDLER(Builtin_RELATE, Run3, k::Correlation)
LUMO_KERNEL_HANDLER(Builtin_BETA2, Run3, k::RegressionBeta)

LUMO_HANDLER(Builtin_BETA) {
  const double* a[1];
  CloseSeries s;
  if (!SeriesArgs(barCount, out, payloads, payloadCount, 1, a) ||
      !ReadCloses(parser, index, barCount, func, s)) {
    return out;
  }
  k::ReturnBeta(s.close.data(), s.index.data(), a[0], barCount, static_cast<double*>(out));
  return out;
}

LUMO_HANDLER(Builtin_BETAUP) {
  return SplitBetaHandler(true, parser, index, barCount, out, func, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_BETADOWN) {
  return SplitBetaHandler(false, parser, index, barCount, out, func, payloads, payloadCount);
}
