// The operator handlers (and MOD, NOT): whole number series, bar by bar. A null operand
// makes the bar null; equality uses the zero tolerance of the series helper. Each writes every
// bar of its output (the null value where it has no number), so its output needs no null fill
// before the call.
#include "builtins/Operators.h"

#include <cfloat>
#include <cmath>

#include "builtins/Handlers.h"

namespace {

constexpr double kNull = DBL_MAX;

inline bool IsNull(double v) { return v == kNull; }
// -DBL_EPSILON <= v <= DBL_EPSILON, written as two exclusions so that NaN counts as zero.
inline bool IsZero(double v) { return !(v > DBL_EPSILON) && !(v < -DBL_EPSILON); }

// Without operands every bar is null.
inline void* NullOutput(void* out, int barCount) {
  auto* o = static_cast<double*>(out);
  if (o != nullptr)
    for (int i = 0; i < barCount; ++i) o[i] = kNull;
  return out;
}

// The operands of a binary operator: both payloads present, else the output stays null.
inline bool BinaryOperands(void* out, void* const* payloads, int payloadCount, double*& o,
                           const double*& a, const double*& b) {
  if (out == nullptr || payloads == nullptr || payloadCount < 2) return false;
  o = static_cast<double*>(out);
  a = static_cast<const double*>(payloads[0]);
  b = static_cast<const double*>(payloads[1]);
  return a != nullptr && b != nullptr;
}

inline bool UnaryOperand(void* out, void* const* payloads, int payloadCount, double*& o,
                         const double*& x) {
  if (out == nullptr || payloads == nullptr || payloadCount < 1) return false;
  o = static_cast<double*>(out);
  x = static_cast<const double*>(payloads[0]);
  return x != nullptr;
}

// Applies op on every bar where neither operand is null.
template <class Op>
void* Binary(int barCount, void* out, void* const* payloads, int payloadCount, Op op) {
  double* o;
  const double* a;
  const double* b;
  if (!BinaryOperands(out, payloads, payloadCount, o, a, b)) return NullOutput(out, barCount);
  for (int i = 0; i < barCount; ++i) {
    if (IsNull(a[i]) || IsNull(b[i])) {
      o[i] = kNull;
      continue;
    }
    op(o[i], a[i], b[i]);
  }
  return out;
}

template <class Op>
void* Unary(int barCount, void* out, void* const* payloads, int payloadCount, Op op) {
  double* o;
  const double* x;
  if (!UnaryOperand(out, payloads, payloadCount, o, x)) return NullOutput(out, barCount);
  for (int i = 0; i < barCount; ++i) o[i] = IsNull(x[i]) ? kNull : op(x[i]);
  return out;
}

inline double Truth(bool v) { return v ? 1.0 : 0.0; }

}  // namespace

LUMO_HANDLER(Builtin_OP_ADD) {
  (void)parser, (void)index, (void)func;
  return Binary(barCount, out, payloads, payloadCount,
                [](double& o, double a, double b) { o = a + b; });
}

LUMO_HANDLER(Builtin_OP_SUB) {
  (void)parser, (void)index, (void)func;
  return Binary(barCount, out, payloads, payloadCount,
                [](double& o, double a, double b) { o = a - b; });
}

LUMO_HANDLER(Builtin_OP_MUL) {
  (void)parser, (void)index, (void)func;
  return Binary(barCount, out, payloads, payloadCount,
                [](double& o, double a, double b) { o = a * b; });
}

// A zero divisor repeats the quotient of the previous bar (null on bar 0), whatever the
// dividend; otherwise a null operand leaves the bar null.
LUMO_HANDLER(Builtin_OP_DIV) {
  (void)parser, (void)index, (void)func;
  double* o;
  const double* a;
  const double* b;
  if (!BinaryOperands(out, payloads, payloadCount, o, a, b)) return NullOutput(out, barCount);
  for (int i = 0; i < barCount; ++i) {
    if (IsZero(b[i])) {
      o[i] = i > 0 ? o[i - 1] : kNull;
      continue;
    }
    o[i] = IsNull(a[i]) || IsNull(b[i]) ? kNull : a[i] / b[i];
  }
  return out;
}

// Remainder with the sign of the dividend; a zero divisor leaves the bar null.
LUMO_HANDLER(Builtin_MOD) {
  (void)parser, (void)index, (void)func;
  return Binary(barCount, out, payloads, payloadCount, [](double& o, double a, double b) {
    o = IsZero(b) ? kNull : std::fmod(a, b);
  });
}

LUMO_HANDLER(Builtin_OP_LE) {
  (void)parser, (void)index, (void)func;
  return Binary(barCount, out, payloads, payloadCount,
                [](double& o, double a, double b) { o = Truth(a < b || IsZero(a - b)); });
}

LUMO_HANDLER(Builtin_OP_GE) {
  (void)parser, (void)index, (void)func;
  return Binary(barCount, out, payloads, payloadCount,
                [](double& o, double a, double b) { o = Truth(a > b || IsZero(a - b)); });
}

LUMO_HANDLER(Builtin_OP_EQ) {
  (void)parser, (void)index, (void)func;
  return Binary(barCount, out, payloads, payloadCount,
                [](double& o, double a, double b) { o = Truth(IsZero(a - b)); });
}

LUMO_HANDLER(Builtin_OP_NE) {
  (void)parser, (void)index, (void)func;
  return Binary(barCount, out, payloads, payloadCount,
                [](double& o, double a, double b) { o = Truth(!IsZero(a - b)); });
}

LUMO_HANDLER(Builtin_OP_G) {
  (void)parser, (void)index, (void)func;
  return Binary(barCount, out, payloads, payloadCount,
                [](double& o, double a, double b) { o = Truth(a > b); });
}

LUMO_HANDLER(Builtin_OP_L) {
  (void)parser, (void)index, (void)func;
  return Binary(barCount, out, payloads, payloadCount,
                [](double& o, double a, double b) { o = Truth(a < b); });
}

LUMO_HANDLER(Builtin_OP_AND) {
  (void)parser, (void)index, (void)func;
  return Binary(barCount, out, payloads, payloadCount,
                [](double& o, double a, double b) { o = Truth(!IsZero(a) && !IsZero(b)); });
}

LUMO_HANDLER(Builtin_OP_OR) {
  (void)parser, (void)index, (void)func;
  return Binary(barCount, out, payloads, payloadCount,
                [](double& o, double a, double b) { o = Truth(!(IsZero(a) && IsZero(b))); });
}

LUMO_HANDLER(Builtin_OP_NEG) {
  (void)parser, (void)index, (void)func;
  return Unary(barCount, out, payloads, payloadCount, [](double x) { return -x; });
}

LUMO_HANDLER(Builtin_NOT) {
  (void)parser, (void)index, (void)func;
  return Unary(barCount, out, payloads, payloadCount, [](double x) { return Truth(IsZero(x)); });
}

void RoundToDecimals(double* x, int n) {
  if (x == nullptr) return;
  double step = *x > 0 ? 1.0 : -1.0;
  // Once the step underflows to 0 further divisions change nothing: stop there.
  for (int i = 0; i < n && step != 0.0; ++i) step /= 10.0;
  const double v = 0.5 * step + *x + step / 10000;
  *x = v - std::fmod(v, step);
}
