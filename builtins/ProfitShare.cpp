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

}  // namespace

LUMO_HANDLER(Builtin_WINNEREX) {
  (void)index, (void)func;
  const double* args[1];
  ProfitInputs in;
  if (!SeriesArgs(out, payloads, payloadCount, 1, args) || !Gather(parser, barCount, &in)) return out;
  k::WinnerEx(in.View(), args[0], barCount, static_cast<double*>(out));
  return out;
}

LUMO_HANDLER(Builtin_WINNER) {
  (void)index, (void)func;
  const double* args[1];
  ProfitInputs in;
  if (!SeriesArgs(out, payloads, payloadCount, 1, args) || !Gather(parser, barCount, &in)) return out;
  k::Winner(in.View(), args[0], barCount, static_cast<double*>(out));
  return out;
}

LUMO_HANDLER(Builtin_LWINNER) {
  (void)index, (void)func;
  const double* args[2];
  ProfitInputs in;
  if (!SeriesArgs(out, payloads, payloadCount, 2, args) || !Gather(parser, barCount, &in)) return out;
  k::WinnerWork work;
  k::LastWinner(in.View(), args[0], args[1], barCount, static_cast<double*>(out), work);
  return out;
}

LUMO_HANDLER(Builtin_PWINNER) {
  (void)index, (void)func;
  const double* args[2];
  ProfitInputs in;
  if (!SeriesArgs(out, payloads, payloadCount, 2, args) || !Gather(parser, barCount, &in)) return out;
  k::WinnerWork work;
  k::PastWinner(in.View(), args[0], args[1], barCount, static_cast<double*>(out), work);
  return out;
}

LUMO_HANDLER(Builtin_PPART) {
  (void)index, (void)func;
  const double* args[1];
  ProfitInputs in;
  if (!SeriesArgs(out, payloads, payloadCount, 1, args) || !Gather(parser, barCount, &in)) return out;
  k::ProfitPart(in.fields.amount.data(), in.shares.data(), args[0], barCount, static_cast<double*>(out));
  return out;
}
