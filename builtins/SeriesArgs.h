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

using Kernel1 = void (*)(const double*, int, double*);
using Kernel2 = void (*)(const double*, const double*, int, double*);
using Kernel3 = void (*)(const double*, const double*, const double*, int, double*);

// Runs kernel over the first one, two or three argument series when there are bars and the call
// carries them; the output keeps the null values it arrived with otherwise.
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

}  // namespace lumo::handlers
