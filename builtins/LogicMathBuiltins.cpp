// Logic and maths built-ins: crosses and runs, windows of conditions, TESTSKIP, the
// selections IF/IFN, RANGE/BETWEEN, MAX/MIN and the per-bar mathematical functions. Each
// handler reads its argument series from the payload array; the loops are the kernels of
// LogicMathKernels.h. Bars a built-in cannot compute keep the null value the output arrives with.
#include <cfloat>
#include <cmath>

#include "ParserBase.h"
#include "builtins/Handlers.h"
#include "builtins/SeriesArgs.h"
#include "builtins/LogicMathKernels.h"

namespace {

using namespace lumo::handlers;
namespace k = lumo::kernels;

constexpr double kNull = DBL_MAX;

// f on every non-null bar of the one argument.
template <double (*F)(double)>
void PerBar(const double* x, int count, double* out) {
  for (int i = 0; i < count; ++i) {
    if (x[i] != kNull) out[i] = F(x[i]);
  }
}

double Fabs(double x) { return std::fabs(x); }
double Acos(double x) { return std::acos(x); }
double Asin(double x) { return std::asin(x); }
double Atan(double x) { return std::atan(x); }
double Cos(double x) { return std::cos(x); }
double Sin(double x) { return std::sin(x); }
double Tan(double x) { return std::tan(x); }
double Exp(double x) { return std::exp(x); }
double Ln(double x) { return std::log(x); }
double Log10(double x) { return std::log10(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Ceil(double x) { return std::ceil(x); }
double Floor(double x) { return std::floor(x); }

void Power(const double* a, const double* b, int count, double* out) {
  for (int i = 0; i < count; ++i) {
    if (a[i] != kNull && b[i] != kNull) out[i] = std::pow(a[i], b[i]);
  }
}

void SelectSwapped(const double* cond, const double* a, const double* b, int count, double* out) {
  k::Select(cond, b, a, count, out);
}

}  // namespace

LUMO_KERNEL_HANDLER(Builtin_CROSS, Run2, k::Cross)
LUMO_KERNEL_HANDLER(Builtin_LONGCROSS, Run3, k::LongCross)
LUMO_KERNEL_HANDLER(Builtin_UPNDAY, Run2, k::RisingRun)
LUMO_KERNEL_HANDLER(Builtin_DOWNNDAY, Run2, k::FallingRun)
LUMO_KERNEL_HANDLER(Builtin_NDAY, Run3, k::AboveRun)
LUMO_KERNEL_HANDLER(Builtin_EXIST, Run2, k::Exist)
LUMO_KERNEL_HANDLER(Builtin_EVERY, Run2, k::Every)
LUMO_KERNEL_HANDLER(Builtin_ANY, Run2, k::Any)
LUMO_KERNEL_HANDLER(Builtin_ALL, Run2, k::All)
LUMO_KERNEL_HANDLER(Builtin_LAST, Run3, k::Last)
LUMO_KERNEL_HANDLER(Builtin_IF, Run3, k::Select)
LUMO_KERNEL_HANDLER(Builtin_IFN, Run3, SelectSwapped)
LUMO_KERNEL_HANDLER(Builtin_RANGE, Run3, k::StrictlyBetween)
LUMO_KERNEL_HANDLER(Builtin_MAX, Run2, k::Larger)
LUMO_KERNEL_HANDLER(Builtin_MIN, Run2, k::Smaller)
LUMO_KERNEL_HANDLER(Builtin_ABS, Run1, PerBar<Fabs>)
LUMO_KERNEL_HANDLER(Builtin_ACOS, Run1, PerBar<Acos>)
LUMO_KERNEL_HANDLER(Builtin_ASIN, Run1, PerBar<Asin>)
LUMO_KERNEL_HANDLER(Builtin_ATAN, Run1, PerBar<Atan>)
LUMO_KERNEL_HANDLER(Builtin_COS, Run1, PerBar<Cos>)
LUMO_KERNEL_HANDLER(Builtin_SIN, Run1, PerBar<Sin>)
LUMO_KERNEL_HANDLER(Builtin_TAN, Run1, PerBar<Tan>)
LUMO_KERNEL_HANDLER(Builtin_EXP, Run1, PerBar<Exp>)
LUMO_KERNEL_HANDLER(Builtin_LN, Run1, PerBar<Ln>)
LUMO_KERNEL_HANDLER(Builtin_LOG, Run1, PerBar<Log10>)
LUMO_KERNEL_HANDLER(Builtin_SQRT, Run1, PerBar<Sqrt>)
LUMO_KERNEL_HANDLER(Builtin_POW, Run2, Power)
LUMO_KERNEL_HANDLER(Builtin_CEILING, Run1, PerBar<Ceil>)
LUMO_KERNEL_HANDLER(Builtin_FLOOR, Run1, PerBar<Floor>)
LUMO_KERNEL_HANDLER(Builtin_INTPART, Run1, PerBar<k::IntegerPart>)
LUMO_KERNEL_HANDLER(Builtin_FRACPART, Run1, PerBar<k::FractionalPart>)
LUMO_KERNEL_HANDLER(Builtin_ROUND, Run1, PerBar<k::RoundHalfAway>)
LUMO_KERNEL_HANDLER(Builtin_SIGN, Run1, PerBar<k::SignOf>)
LUMO_KERNEL_HANDLER(Builtin_SGN, Run1, PerBar<k::SignBeyondBand>)
LUMO_KERNEL_HANDLER(Builtin_RAND, Run1, k::RandomIntegers)

// BETWEEN is RANGE under a second name.
LUMO_HANDLER(Builtin_BETWEEN) {
  return Builtin_RANGE(parser, index, barCount, out, func, payloads, payloadCount);
}

// The output stays null; the first non-null zero bar of X stops the statements that follow.
LUMO_HANDLER(Builtin_TESTSKIP) {
  (void)index, (void)func;
  const double* x[1];
  if (parser == nullptr || !SeriesArgs(barCount, out, payloads, payloadCount, 1, x)) return out;
  if (k::FirstZeroBar(x[0], barCount) >= 0) parser->m_bSkip = 1;
  return out;
}
