// Parabolic stop and reverse: SAR and SARTURN. The handlers build the highs and lows of the bars
// and their window extremes through the HIGH, LOW, HHV and LLV handlers, read the closes of the
// engine's bars and run the kernel of ParabolicSarKernels.h. Only the first values of STEP and
// MAX are read (null: 2 and 20 percent).
#include <cfloat>
#include <vector>

#include "ParserBase.h"
#include "builtins/Handlers.h"
#include "builtins/ParabolicSarKernels.h"

namespace {

namespace k = lumo::kernels;
constexpr double kNull = DBL_MAX;

void* RunSar(CMyParserBase* parser, int index, int barCount, void* out, void* const* payloads,
             int payloadCount, bool turns) {
  if (out == nullptr || payloads == nullptr || payloadCount < 3 || barCount < 1) return out;
  const double* n = static_cast<const double*>(payloads[0]);
  const double* stepArg = static_cast<const double*>(payloads[1]);
  const double* maxArg = static_cast<const double*>(payloads[2]);
  if (n == nullptr || stepArg == nullptr || maxArg == nullptr) return out;
  const double step = stepArg[0] == kNull ? 0.02 : stepArg[0] / 100;
  const double limit = maxArg[0] == kNull ? 0.2 : maxArg[0] / 100;

  const size_t count = static_cast<size_t>(barCount);
  std::vector<double> high(count, kNull), low(count, kNull), highest(count, kNull),
      lowest(count, kNull), close(count, kNull);
  HighSeries(parser, index, barCount, high.data(), nullptr, nullptr, 0);
  Builtin_LOW(parser, index, barCount, low.data(), nullptr, nullptr, 0);
  void* hhArgs[3] = {high.data(), const_cast<double*>(n), nullptr};
  void* llArgs[3] = {low.data(), const_cast<double*>(n), nullptr};
  Builtin_HHV(parser, index, barCount, highest.data(), nullptr, hhArgs, 2);
  Builtin_LLV(parser, index, barCount, lowest.data(), nullptr, llArgs, 2);
  if (parser != nullptr && parser->m_pVecKLine != nullptr) {
    const std::vector<KLINE_ITEM>& bars = *parser->m_pVecKLine;
    const size_t have = bars.size() < count ? bars.size() : count;
    for (size_t i = 0; i < have; ++i) close[i] = static_cast<double>(float{bars[i].close});
  }
  const k::SarInputs in{high.data(), low.data(), highest.data(), lowest.data(), close.data()};
  double* o = static_cast<double*>(out);
  k::ParabolicStop(in, n, barCount, step, limit, turns ? nullptr : o, turns ? o : nullptr);
  return out;
}

}  // namespace

LUMO_HANDLER(Builtin_SAR) {
  (void)func;
  return RunSar(parser, index, barCount, out, payloads, payloadCount, false);
}

LUMO_HANDLER(Builtin_SARTURN) {
  (void)func;
  return RunSar(parser, index, barCount, out, payloads, payloadCount, true);
}
