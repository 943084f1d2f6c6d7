#include "TextEdge.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace lumo_host {
namespace {

// The converters of one thread, opened once and kept: opening one loads its module, which
// fails once memory has run out, and the message that says so must still be converted.
class Converters {
 public:
  ~Converters() {
    for (size_t i = 0; i < m_count; ++i) iconv_close(m_items[i].cd);
  }
  // The converter from `from` to `to` in its initial state, or (iconv_t)-1.
  iconv_t Get(const char* to, const char* from) {
    for (size_t i = 0; i < m_count; ++i) {
      if (std::strcmp(m_items[i].to, to) == 0 && std::strcmp(m_items[i].from, from) == 0) {
        iconv(m_items[i].cd, nullptr, nullptr, nullptr, nullptr);
        return m_items[i].cd;
      }
    }
    iconv_t cd = iconv_open(to, from);
    if (cd != reinterpret_cast<iconv_t>(-1) && m_count < kMax) m_items[m_count++] = Item{to, from, cd};
    return cd;
  }
  bool Holds(iconv_t cd) const {
    for (size_t i = 0; i < m_count; ++i)
      if (m_items[i].cd == cd) return true;
    return false;
  }

 private:
  struct Item {
    const char* to;
    const char* from;
    iconv_t cd;
  };
  static constexpr size_t kMax = 4;
  Item m_items[kMax] = {};
  size_t m_count = 0;
};

Converters& ThreadConverters() {
  thread_local Converters converters;
  return converters;
}

// The main thread's converters are opened at start-up, before any work can use up memory.
const bool g_convertersOpen = [] {
  ThreadConverters().Get("UTF-8", "GBK");
  ThreadConverters().Get("GBK", "UTF-8");
  ThreadConverters().Get("UTF-16LE", "UTF-8");
  return true;
}();

std::string Convert(std::string_view in, const char* to, const char* from) {
  const bool fromUtf8 = std::string_view(from) == "UTF-8";
  std::string out;
  iconv_t cd = ThreadConverters().Get(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // No converter on this machine: keep the ASCII bytes.
    for (char c : in) out += (static_cast<unsigned char>(c) < 0x80) ? c : '?';
    return out;
  }
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buf[4096];
  while (srcLeft > 0) {
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buf, static_cast<size_t>(dst - buf));
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // An invalid or truncated sequence, or a character the target lacks: one '?' for it.
      // From UTF-8 the character's continuation bytes go with it (an emoji is one '?', not
      // four); from GBK one byte is skipped and the next is read afresh.
      out += '?';
      ++src;
      --srcLeft;
      if (fromUtf8) {
        while (srcLeft > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80) {
          ++src;
          --srcLeft;
        }
      }
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  char* dst = buf;
  size_t dstLeft = sizeof buf;
  iconv(cd, nullptr, nullptr, &dst, &dstLeft);
  out.append(buf, static_cast<size_t>(dst - buf));
  if (!ThreadConverters().Holds(cd)) iconv_close(cd);
  return out;
}

}  // namespace

std::string Utf8ToGbk(std::string_view utf8) { return Convert(utf8, "GBK", "UTF-8"); }
std::string GbkToUtf8(std::string_view gbk) { return Convert(gbk, "UTF-8", "GBK"); }

std::u16string Utf8ToUtf16(std::string_view utf8) {
  const std::string bytes = Convert(utf8, "UTF-16LE", "UTF-8");
  std::u16string out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    out += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                 (static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  return out;
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    if (c < 0x80) extra = 0;
    else if (c >= 0xC2 && c <= 0xDF) extra = 1;
    else if (c >= 0xE0 && c <= 0xEF) extra = 2;
    else if (c >= 0xF0 && c <= 0xF4) extra = 3;
    else return false;
    for (size_t k = 1; k <= extra; ++k) {
      if (i + k >= text.size()) return false;
      const unsigned char d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

}  // namespace lumo_host
