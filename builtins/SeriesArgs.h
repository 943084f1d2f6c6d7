// Unpacking a handler's number-series arguments and running a kernel over them: what every
// family's handlers share.
#pragma once

namespace lumo::handlers {

// The first `need` payloads as number series; false when the call does not carry them (no
// output, fewer payloads, or a null one).
inline bool SeriesArgs(void* out, void* const* payloads, int payloadCount, int need, const double** args) {
  if (out == nullptr || payloadCount < need || (need > 0 && payloads == nullptr)) return false;
  for (int i = 0; i < need; ++i) {
    args[i] = static_cast<const double*>(payloads[i]);
    if (args[i] == nullptr) return false;
  }
  return true;
}

// The same, and false without bars.
inline bool SeriesArgs(int barCount, void* out, void* const* payloads, int payloadCount, int need,
                       const double** args) {
  return barCount > 0 && SeriesArgs(out, payloads, payloadCount, need, args);
}

using Kernel0 = void (*)(int, double*);
using Kernel1 = void (*)(const double*, int, double*);
using Kernel2 = void (*)(const double*, const double*, int, double*);
using Kernel3 = void (*)(const double*, const double*, const double*, int, double*);
using Kernel4 = void (*)(const double*, const double*, const double*, const double*, int, double*);
using Kernel5 = void (*)(const double*, const double*, const double*, const double*, const double*, int,
                         double*);

// Runs kernel over the first one to five argument series when there are bars and the call
// carries them (Run0: over the bar count alone); the output keeps the null values it arrived
// with otherwise. All share one signature, so a family of kernel handlers reads as a table of
// LUMO_KERNEL_HANDLER rows.
inline void* Run0(Kernel0 kernel, int barCount, void* out, void* const*, int) {
  if (barCount > 0 && out != nullptr) kernel(barCount, static_cast<double*>(out));
  return out;
}

inline void* Run1(Kernel1 kernel, int barCount, void* out, void* const* payloads, int payloadCount) {
  const double* a[1];
  if (SeriesArgs(barCount, out, payloads, payloadCount, 1, a)) kernel(a[0], barCount, static_cast<double*>(out));
  return out;
}

inline void* Run2(Kernel2 kernel, int barCount, void* out, void* const* payloads, int payloadCount) {
  const double* a[2];
  if (SeriesArgs(barCount, out, payloads, payloadCount, 2, a)) {
    kernel(a[0], a[1], barCount, static_cast<double*>(out));
  }
  return out;
}

inline void* Run3(Kernel3 kernel, int barCount, void* out, void* const* payloads, int payloadCount) {
  const double* a[3];
  if (SeriesArgs(barCount, out, payloads, payloadCount, 3, a)) {
    kernel(a[0], a[1], a[2], barCount, static_cast<double*>(out));
  }
  return out;
}

inline void* Run4(Kernel4 kernel, int barCount, void* out, void* const* payloads, int payloadCount) {
  const double* a[4];
  if (SeriesArgs(barCount, out, payloads, payloadCount, 4, a)) {
    kernel(a[0], a[1], a[2], a[3], barCount, static_cast<double*>(out));
  }
  return out;
}

inline void* Run5(Kernel5 kernel, int barCount, void* out, void* const* payloads, int payloadCount) {
  const double* a[5];
  if (SeriesArgs(barCount, out, payloads, payloadCount, 5, a)) {
    kernel(a[0], a[1], a[2], a[3], a[4], barCount, static_cast<double*>(out));
  }
  return out;
}

}  // namespace lumo::handlers

// A handler that is one kernel over its argument series: one row of a family's table.
#define LUMO_KERNEL_HANDLER(fn, run, kernel)                                 \
  LUMO_HANDLER(fn) {                                                         \
    (void)parser, (void)index, (void)func;                                   \
    return lumo::handlers::run(kernel, barCount, out, payloads, payloadCount); \
  }
