#include "NumberText.h"

#include <cmath>
#include <cstdio>

namespace lumo_host {

std::string FixedText(double value, int decimals) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // Wide enough for any double with up to 17 decimals ("%.17f" of -DBL_MAX is 328 bytes).
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

std::string ShortNumberText(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", value);
  return buf;
}

std::string JsonNumberText(double value, int decimals) {
  return std::isfinite(value) ? FixedText(value, decimals) : std::string("null");
}

}  // namespace lumo_host
