#include "runtime/TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace {

// One iconv descriptor per direction and thread, opened on first use.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Converts `in` with `cd`, appending to `out`. An input sequence that cannot be converted
// is skipped by `skip` bytes and `replacement` is appended in its place; the same happens
// for an incomplete sequence at the end of the input.
// With gbkPairs, a rejected lead byte followed by a byte that can trail it (0x40-0xFE
// except 0x7F) is skipped together with that byte: one unmapped character, one replacement.
void Convert(iconv_t cd, const char* in, size_t inLen, std::string& out, size_t skip,
             std::string_view replacement, size_t unitSize, bool gbkPairs = false) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char buf[1024];
  char* src = const_cast<char*>(in);
  size_t left = inLen;
  while (left > 0) {
    char* dst = buf;
    size_t room = sizeof buf;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buf, static_cast<size_t>(dst - buf));
    if (r != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: replace the offending unit and go on.
    size_t step = skip < left ? skip : left;
    // Keep whole code units of the input.
    step = step - step % unitSize;
    if (step == 0) step = left < unitSize ? left : unitSize;
    if (gbkPairs && left >= 2) {
      const unsigned char lead = static_cast<unsigned char>(src[0]);
      const unsigned char trail = static_cast<unsigned char>(src[1]);
      if (lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F) step = 2;
    }
    src += step;
    left -= step;
    out.append(replacement);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  char* dst = buf;
  size_t room = sizeof buf;
  iconv(cd, nullptr, nullptr, &dst, &room);
  out.append(buf, static_cast<size_t>(dst - buf));
}

const char16_t kReplacement16 = u'\uFFFD';
const char kReplacementUtf8[] = "\xEF\xBF\xBD";

std::u16string BytesToU16(const std::string& bytes) {
  std::u16string r(bytes.size() / 2, u'\0');
  if (!r.empty()) std::memcpy(r.data(), bytes.data(), r.size() * 2);
  return r;
}

std::string U16ToBytes(std::u16string_view wide) {
  std::string r(wide.size() * 2, '\0');
  if (!r.empty()) std::memcpy(r.data(), wide.data(), r.size());
  return r;
}

std::string ReplacementAsUtf16Bytes() { return U16ToBytes(std::u16string_view(&kReplacement16, 1)); }

// Cuts the text at its first zero unit, as the zero-filled buffers of the original
// conversion did.
template <class S>
void CutAtZero(S& s) {
  auto pos = s.find(typename S::value_type(0));
  if (pos != S::npos) s.resize(pos);
}

std::u16string GbkToU16(std::string_view gbk) {
  thread_local Converter cv("UTF-16LE", "CP936");
  std::string bytes;
  if (!cv.ok() || gbk.empty()) return {};
  static const std::string repl = ReplacementAsUtf16Bytes();
  // A lead byte with a byte that cannot trail it: drop the lead byte only, so the next
  // character survives. A well-formed pair without a mapping: one replacement.
  Convert(cv.get(), gbk.data(), gbk.size(), bytes, 1, repl, 1, true);
  return BytesToU16(bytes);
}

std::string U16ToUtf8(std::u16string_view wide) {
  thread_local Converter cv("UTF-8", "UTF-16LE");
  std::string out;
  if (!cv.ok() || wide.empty()) return out;
  std::string bytes = U16ToBytes(wide);
  Convert(cv.get(), bytes.data(), bytes.size(), out, 2, kReplacementUtf8, 2);
  return out;
}

std::u16string Utf8ToU16(std::string_view utf8) {
  thread_local Converter cv("UTF-16LE", "UTF-8");
  std::string bytes;
  if (!cv.ok() || utf8.empty()) return {};
  static const std::string repl = ReplacementAsUtf16Bytes();
  Convert(cv.get(), utf8.data(), utf8.size(), bytes, 1, repl, 1);
  return BytesToU16(bytes);
}

std::string U16ToGbk(std::u16string_view wide) {
  thread_local Converter cv("CP936", "UTF-16LE");
  std::string out;
  if (!cv.ok() || wide.empty()) return out;
  // GBK holds no character outside the Basic Multilingual Plane: a surrogate pair (or a
  // lone surrogate) becomes one '?' before the conversion, and a character GBK lacks
  // becomes '?' during it.
  std::u16string bmp;
  bmp.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    char16_t u = wide[i];
    if (u >= 0xD800 && u <= 0xDFFF) {
      if (u <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) ++i;
      bmp += u'?';
    } else {
      bmp += u;
    }
  }
  std::string bytes = U16ToBytes(bmp);
  Convert(cv.get(), bytes.data(), bytes.size(), out, 2, "?", 2);
  return out;
}

}  // namespace

int GbkToWide(const std::string& gbk, std::u16string& wide) {
  wide = GbkToU16(gbk);
  CutAtZero(wide);
  return static_cast<int>(wide.size());
}

int WideToUtf8(const std::u16string& wide, std::string& utf8) {
  utf8 = U16ToUtf8(wide);
  CutAtZero(utf8);
  return static_cast<int>(utf8.size());
}

void GbkToUtf8(const std::string& gbk, std::string& utf8) {
  std::u16string wide;
  GbkToWide(gbk, wide);
  WideToUtf8(wide, utf8);
}

std::string GbkToUtf8(std::string_view gbk) { return U16ToUtf8(GbkToU16(gbk)); }

std::string Utf8ToGbk(std::string_view utf8) { return U16ToGbk(Utf8ToU16(utf8)); }

std::u16string Utf8ToWide(std::string_view utf8) { return Utf8ToU16(utf8); }

std::string WideToGbk(std::u16string_view wide) { return U16ToGbk(wide); }

std::u16string GbkToWide(std::string_view gbk) { return GbkToU16(gbk); }

std::string WideToUtf8(std::u16string_view wide) { return U16ToUtf8(wide); }
