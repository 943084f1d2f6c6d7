// Profit share of the chips: WINNEREX, WINNER, LWINNER, PWINNER (also PWINNERB) and PPART.
// The handlers read the bar records and the float shares of each bar's capital record (a bar
// without one counts as zero float shares) and hand the computation to the kernels of
// ProfitShareKernels.h. One working distribution serves all the windows of a call.
#include <vector>

#include "ParserBase.h"
#include "builtins/BarFields.h"
#include "builtins/Handlers.h"
#include "builtins/SeriesArgs.h"
#include "builtins/ProfitShareKernels.h"

namespace {

using namespace lumo::handlers;
namespace k = lumo::kernels;

// The fields the kernels read, gathered from the engine.
struct ProfitInputs {
  BarFieldArrays fields;
  std::vector<double> shares;
  k::ProfitBars View() const {
    return k::ProfitBars{fields.open.data(),   fields.high.data(),   fields.low.data(),
                         fields.close.data(),  fields.volume.data(), shares.data()};
  }
};

bool Gather(const CMyParserBase* parser, int barCount, ProfitInputs* in) {
  if (parser == nullptr || parser->m_pKLine == nullptr || barCount < 1) return false;
  ReadBarFields(parser->m_pKLine, barCount, &in->fields);
  in->shares.assign(static_cast<size_t>(barCount), 0.0);
  const std::vector<CAPITAL_ITEM>& capital = parser->m_vecCapital;
  const size_t have = capital.size() < in->shares.size() ? capital.size() : in->shares.size();
  for (size_t i = 0; i < have; ++i) in->shares[i] = capital[i].floatShares;
  return true;
}

// Runs compute over the first need argument series and the gathered fields, when the call
// carries the series and the engine has bars; the output stays as it arrived otherwise.
template <int need, class Compute>
void* OverInputs(const CMyParserBase* parser, int barCount, void* out, void* const* payloads,
                 int payloadCount, Compute compute) {
  const double* args[need];
  ProfitInputs in;
  if (!SeriesArgs(out, payloads, payloadCount, need, args) || !Gather(parser, barCount, &in)) return out;
  compute(in, args, static_cast<double*>(out));
  return out;
}

}  // namespace

LUMO_HANDLER(Builtin_WINNEREX) {
  (void)index, (void)func;
  return OverInputs<1>(parser, barCount, out, payloads, payloadCount,
                       [&](const ProfitInputs& in, const double* const* a, double* o) {
                         k::WinnerEx(in.View(), a[0], barCount, o);
                       });
}

LUMO_HANDLER(Builtin_WINNER) {
  (void)index, (void)func;
  return OverInputs<1>(parser, barCount, out, payloads, payloadCount,
                       [&](const ProfitInputs& in, const double* const* a, double* o) {
                         k::Winner(in.View(), a[0], barCount, o);
                       });
}

LUMO_HANDLER(Builtin_LWINNER) {
  (void)index, (void)func;
  return OverInputs<2>(parser, barCount, out, payloads, payloadCount,
                       [&](const ProfitInputs& in, const double* const* a, double* o) {
                         k::WinnerWork work;
                         k::LastWinner(in.View(), a[0], a[1], barCount, o, work);
                       });
}

LUMO_HANDLER(Builtin_PWINNER) {
  (void)index, (void)func;
  return OverInputs<2>(parser, barCount, out, payloads, payloadCount,
                       [&](const ProfitInputs& in, const double* const* a, double* o) {
                         k::WinnerWork work;
                         k::PastWinner(in.View(), a[0], a[1], barCount, o, work);
                       });
}

LUMO_HANDLER(Builtin_PPART) {
  (void)index, (void)func;
  return OverInputs<1>(parser, barCount, out, payloads, payloadCount,
                       [&](const ProfitInputs& in, const double* const* a, double* o) {
                         k::ProfitPart(in.fields.amount.data(), in.shares.data(), a[0], barCount, o);
                       });
}
