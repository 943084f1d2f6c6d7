#include "TextLines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace lumo_host {
namespace {

constexpr size_t kBlockBytes = 64 * 1024;

// The offset of the first byte that is not part of UTF-8 text, or npos; nuls counts the NUL
// bytes before it. With partialEnd, a character cut off by the end of text is no fault: the
// rest of it has not been read yet.
size_t FirstNonTextByte(std::string_view s, bool partialEnd, size_t& nuls) {
  nuls = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    // Eight ASCII bytes at a time: no high bit and no zero byte among them.
    if (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      const uint64_t high = w & 0x8080808080808080ull;
      const uint64_t zero = (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull;
      if ((high | zero) == 0) {
        i += 8;
        continue;
      }
    }
    const unsigned char c = p[i];
    if (c < 0x80) {
      if (c == 0) ++nuls;
      ++i;
      continue;
    }
    size_t extra;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) lo = 0xA0;  // no overlong forms
      if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return i;
    }
    for (size_t k = 1; k <= extra; ++k) {
      if (i + k >= n) return partialEnd ? std::string_view::npos : i;
      const unsigned char d = p[i + k];
      if (k == 1 ? (d < lo || d > hi) : (d & 0xC0) != 0x80) return i;
    }
    i += extra + 1;
  }
  return std::string_view::npos;
}

// A line of which NUL bytes make up an eighth or more is UTF-16 (where every other byte of
// ASCII text is NUL) or binary data. A single NUL byte in a line of text is left to the reader
// of the field that holds it.
bool MostlyNul(size_t nuls, size_t length) { return nuls > 0 && nuls * 8 >= length; }

// Why the byte at offset is not text.
std::string NotText(const std::string& path, int line, std::string_view text, size_t offset) {
  const unsigned char c = static_cast<unsigned char>(text[offset]);
  if (line == 1 && offset == 0 && text.size() >= 2 &&
      ((c == 0xFF && static_cast<unsigned char>(text[1]) == 0xFE) ||
       (c == 0xFE && static_cast<unsigned char>(text[1]) == 0xFF))) {
    return LinePlace(path, line, text, 0) + "the file is UTF-16, not UTF-8 text (save it as UTF-8)";
  }
  if (c == 0) {
    return LinePlace(path, line, text, offset) + "NUL bytes: the file is not UTF-8 text (a UTF-16 or binary file?)";
  }
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", c);
  return LinePlace(path, line, text, offset) + "byte " + hex +
         " starts no UTF-8 character: the file is not UTF-8 text (expected UTF-8 or ASCII)";
}

}  // namespace

int CharColumn(std::string_view text, size_t offset) {
  int n = 0;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
  }
  return n + 1;
}

std::string LinePlace(const std::string& path, int line, std::string_view text, size_t offset) {
  return path + ":" + std::to_string(line) + ":" + std::to_string(CharColumn(text, offset)) + ": ";
}

TextLines::TextLines(std::string path, size_t maxLineBytes) : path_(std::move(path)), maxLine_(maxLineBytes) {}

TextLines::~TextLines() {
  if (fd_ >= 0) close(fd_);
}

bool TextLines::Open(std::string& error) {
  fd_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    error = path_ + ": cannot open the file";
    return false;
  }
  struct stat st;
  if (fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
    error = path_ + ": cannot read the file";
    return false;
  }
  if (S_ISREG(st.st_mode)) size_ = static_cast<long long>(st.st_size);
  buf_.resize(kBlockBytes);
  return true;
}

// Reads more bytes after the unread ones, moving those to the front and widening the buffer up
// to one line's limit when a line fills it. False with a message on a read error.
bool TextLines::Fill(std::string& error) {
  if (begin_ > 0) {
    std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buf_.size()) buf_.resize(std::min(buf_.size() * 2, maxLine_ + 2));
  for (;;) {
    const ssize_t got = read(fd_, buf_.data() + end_, buf_.size() - end_);
    if (got > 0) {
      end_ += static_cast<size_t>(got);
      return true;
    }
    if (got == 0) {
      eof_ = true;
      return true;
    }
    if (errno != EINTR) {
      error = path_ + ": cannot read the file";
      return false;
    }
  }
}

// A line without its end within the limit: refused, naming a byte that is no text first (a
// binary file seldom holds a '\n').
std::string TextLines::TooLong(const char* start) const {
  const std::string_view head(start, maxLine_);
  size_t nuls;
  const size_t bad = FirstNonTextByte(head, true, nuls);
  if (bad != std::string_view::npos) return NotText(path_, line_ + 1, head, bad);
  if (MostlyNul(nuls, head.size())) return NotText(path_, line_ + 1, head, head.find('\0'));
  return path_ + ":" + std::to_string(line_ + 1) + ": line longer than " + std::to_string(maxLine_) + " bytes";
}

bool TextLines::Next(std::string_view& line, std::string& error) {
  error.clear();
  if (fd_ < 0) return false;
  size_t scanned = 0;  // bytes of the unread part known to hold no '\n'
  for (;;) {
    const char* start = buf_.data() + begin_;
    const size_t have = end_ - begin_;
    const void* nl = std::memchr(start + scanned, '\n', have - scanned);
    size_t length;  // of the line without its '\n'
    size_t taken;   // bytes the line takes up
    if (nl != nullptr) {
      length = static_cast<size_t>(static_cast<const char*>(nl) - start);
      taken = length + 1;
    } else if (eof_) {
      if (have == 0) return false;
      length = taken = have;
    } else {
      if (have > maxLine_) {
        error = TooLong(start);
        return false;
      }
      scanned = have;  // Fill keeps the unread bytes in order, moved to the front
      if (!Fill(error)) return false;
      continue;
    }
    if (length > maxLine_) {
      error = TooLong(start);
      return false;
    }
    ++line_;
    std::string_view text(start, length);
    begin_ += taken;
    consumed_ += static_cast<long long>(taken);
    if (line_ == 1 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // UTF-8 byte-order mark
    size_t nuls;
    const size_t bad = FirstNonTextByte(text, false, nuls);
    if (bad != std::string_view::npos || MostlyNul(nuls, text.size())) {
      error = NotText(path_, line_, text, bad != std::string_view::npos ? bad : text.find('\0'));
      return false;
    }
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    line = text;
    return true;
  }
}

}  // namespace lumo_host
