/*
 * Formats printf-style text under the C locale, either into a caller's fixed buffer or into a
 * string that grows to fit. The fixed-buffer paths share one cutting routine, which must walk from
 * the start because a byte alone does not tell whether it leads or trails a GBK pair.
 */
#include "runtime/BoundedFormat.h"

#include <cstdio>
#include <cstring>

#include "runtime/CLocale.h"
#include "runtime/CaseFold.h"

size_t GbkCutLength(std::string_view s, size_t maxBytes) {
  if (s.size() <= maxBytes) return s.size();
  size_t i = 0;
  while (i < maxBytes) {
    size_t width = IsGbkLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
    // Two double-byte characters with maxBytes 3: i moves from 0 to 2, then 2 + 2 exceeds 3, so
    // the result is 2.
    if (i + width > maxBytes) break;
    i += width;
  }
  return i;
}

int FormatBoundedV(char* buf, size_t size, const char* fmt, va_list args) {
  if (buf == nullptr || size == 0) return 0;
  if (fmt == nullptr) {
    buf[0] = '\0';
    return 0;
  }
  int n;
  {
    CLocaleScope c;
    n = std::vsnprintf(buf, size, fmt, args);
  }
  if (n < 0) {
    buf[0] = '\0';
    return 0;
  }
  if (static_cast<size_t>(n) < size) return n;
  // Cut: vsnprintf wrote size - 1 bytes and the terminator; do not end inside a
  // double-byte character (the view includes the terminator so that a lead byte in the
  // last place counts as cut).
  size_t keep = GbkCutLength(std::string_view(buf, size), size - 1);
  buf[keep] = '\0';
  return static_cast<int>(keep);
}

int FormatBounded(char* buf, size_t size, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int n = FormatBoundedV(buf, size, fmt, args);
  va_end(args);
  return n;
}

std::string FormatString(const char* fmt, ...) {
  if (fmt == nullptr) return std::string();
  va_list args;
  va_start(args, fmt);
  va_list again;
  // The first vsnprintf uses up args, so the second pass, for texts of 256 bytes or more, needs
  // its own copy.
  va_copy(again, args);
  std::string out;
  {
    CLocaleScope c;
    char small[256];
    int n = std::vsnprintf(small, sizeof small, fmt, args);
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
      out.assign(small, static_cast<size_t>(n));
    } else if (n >= 0) {
      // One byte more for the terminator, dropped again after the write.
      out.resize(static_cast<size_t>(n) + 1);
      std::vsnprintf(out.data(), out.size(), fmt, again);
      out.resize(static_cast<size_t>(n));
    }
  }
  va_end(again);
  va_end(args);
  return out;
}

void CopyBounded(char* dst, size_t size, std::string_view src) {
  if (dst == nullptr || size == 0) return;
  size_t keep = GbkCutLength(src, size - 1);
  // memmove allows src to lie inside dst.
  if (keep > 0) std::memmove(dst, src.data(), keep);
  dst[keep] = '\0';
}
