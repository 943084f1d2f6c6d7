/*
 * Folds ASCII case in GBK text, either by rewriting a string in place or while comparing two
 * views. Both routes scan from the start of the text, since only the preceding bytes tell whether
 * a byte in the letter range is a letter or the second half of a pair.
 */
#include "runtime/CaseFold.h"

char GbkAsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

char GbkAsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

namespace {

template <char (*Fold)(char)>
void FoldInPlace(std::string& text) {
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    if (IsGbkLeadByte(static_cast<unsigned char>(text[i]))) {
      ++i;  // step over the trail byte (a lone lead byte at the end is left as it is)
      continue;
    }
    text[i] = Fold(text[i]);
  }
}

}  // namespace

void GbkToUpperInPlace(std::string& text) { FoldInPlace<GbkAsciiUpper>(text); }

void GbkToLowerInPlace(std::string& text) { FoldInPlace<GbkAsciiLower>(text); }

std::string GbkToUpper(std::string_view text) {
  std::string r(text);
  GbkToUpperInPlace(r);
  return r;
}

std::string GbkToLower(std::string_view text) {
  std::string r(text);
  GbkToLowerInPlace(r);
  return r;
}

int GbkCompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  bool trailA = false, trailB = false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    unsigned char fa = trailA ? ca : static_cast<unsigned char>(GbkAsciiUpper(static_cast<char>(ca)));
    unsigned char fb = trailB ? cb : static_cast<unsigned char>(GbkAsciiUpper(static_cast<char>(cb)));
    if (fa != fb) return fa < fb ? -1 : 1;
    // A trail byte may itself lie in the lead range, so it must not open another pair: in 0x81
    // 0x81 0x61 the third byte is a letter again and folds to 0x41.
    trailA = !trailA && IsGbkLeadByte(ca);
    trailB = !trailB && IsGbkLeadByte(cb);
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool GbkEqualNoCase(std::string_view a, std::string_view b) {
  // Texts of different length can never be equal, so the size test spares the scan.
  return a.size() == b.size() && GbkCompareNoCase(a, b) == 0;
}
