// Zig-zag and turning points: ZIG, FLATZIG, PEAK, PEAKBARS, TROUGH and TROUGHBARS. K names a
// quote series (0 open, 1 high, 2 low, 3 close) or is the price series itself; N's first value
// is the reversal percentage. The PEAK family runs ZIG's handler on its own working array and
// reads the vertices of that line with the kernels of ZigZagKernels.h.
#include <cfloat>
#include <vector>

#include "ParserBase.h"
#include "builtins/Handlers.h"
#include "builtins/SeriesArgs.h"
#include "builtins/ZigZagKernels.h"

namespace {

using namespace lumo::handlers;
namespace k = lumo::kernels;
constexpr double kNull = DBL_MAX;

using Line = void (*)(const double* s, const double* n, int count, double* out);

// The price series K stands for, then the line over it.
void* RunLine(Line line, CMyParserBase* parser, int index, int barCount, void* out,
              void* const* payloads, int payloadCount) {
  const double* args[2];
  if (barCount < 1 || !SeriesArgs(out, payloads, payloadCount, 2, args)) return out;
  const int cls = k::ZigPriceClass(args[0], barCount);
  std::vector<double> quote;
  const double* s = args[0];
  if (cls >= 0) {
    static constexpr BuiltinHandler kQuote[4] = {Builtin_O, Builtin_H, Builtin_L, Builtin_C};
    quote.assign(static_cast<size_t>(barCount), 0.0);
    kQuote[cls](parser, index, barCount, quote.data(), nullptr, nullptr, 0);
    s = quote.data();
  }
  line(s, args[1], barCount, static_cast<double*>(out));
  return out;
}

// ZIG(K, N) of a PEAK-family call and the flags of its vertices.
struct Turns {
  std::vector<double> z, f;
};

bool ReadTurns(CMyParserBase* parser, int index, int barCount, void* out, void* const* payloads,
               int payloadCount, const double** m, Turns* t) {
  const double* args[3];
  if (barCount < 1 || !SeriesArgs(out, payloads, payloadCount, 3, args)) return false;
  t->z.assign(static_cast<size_t>(barCount), kNull);
  t->f.assign(static_cast<size_t>(barCount), kNull);
  void* zigArgs[2] = {const_cast<double*>(args[0]), const_cast<double*>(args[1])};
  Builtin_ZIG(parser, index, barCount, t->z.data(), nullptr, zigArgs, 2);
  k::TurningFlags(t->z.data(), barCount, t->f.data());
  *m = args[2];
  return true;
}

// Runs compute over the turns of a PEAK-family call and its M series, when the call carries
// them; the output stays as it arrived otherwise.
template <class Compute>
void* OverTurns(CMyParserBase* parser, int index, int barCount, void* out, void* const* payloads,
                int payloadCount, Compute compute) {
  Turns t;
  const double* m = nullptr;
  if (ReadTurns(parser, index, barCount, out, payloads, payloadCount, &m, &t)) {
    compute(t, m, static_cast<double*>(out));
  }
  return out;
}

}  // namespace

LUMO_HANDLER(Builtin_ZIG) {
  (void)func;
  return RunLine(k::ZigZag, parser, index, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_FLATZIG) {
  (void)func;
  return RunLine(k::FlatZigZag, parser, index, barCount, out, payloads, payloadCount);
}

LUMO_HANDLER(Builtin_PEAK) {
  (void)func;
  return OverTurns(parser, index, barCount, out, payloads, payloadCount,
                   [&](const Turns& t, const double* m, double* o) {
                     k::LatestPeak(t.z.data(), t.f.data(), m, barCount, o);
                   });
}

LUMO_HANDLER(Builtin_PEAKBARS) {
  (void)func;
  return OverTurns(parser, index, barCount, out, payloads, payloadCount,
                   [&](const Turns& t, const double* m, double* o) {
                     k::BarsSinceTurn(t.f.data(), 1.0, m, barCount, o);
                   });
}

LUMO_HANDLER(Builtin_TROUGH) {
  (void)func;
  return OverTurns(parser, index, barCount, out, payloads, payloadCount,
                   [&](const Turns& t, const double* m, double* o) {
                     k::NthTroughValue(t.z.data(), t.f.data(), m, barCount, o);
                   });
}

LUMO_HANDLER(Builtin_TROUGHBARS) {
  (void)func;
  return OverTurns(parser, index, barCount, out, payloads, payloadCount,
                   [&](const Turns& t, const double* m, double* o) {
                     k::BarsSinceTurn(t.f.data(), 0.0, m, barCount, o);
                   });
}
