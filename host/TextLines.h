// A text file read line by line through one fixed buffer, so that a reader can check and keep
// each line's contents before the next is read: memory does not grow with the file, and the
// first bad line is reported as soon as it is read.
//
// Lines end at '\n'; a '\r' before it, and a UTF-8 byte-order mark at the start of the file,
// are dropped. Every line must be UTF-8 text: a UTF-16 file (by its byte-order mark, or by the
// NUL bytes that make up much of a line), binary data and a byte that starts no UTF-8
// character are refused with the line and the column, as is a line longer than the reader's
// limit. A single NUL byte in a line is left to the reader of the field that holds it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumo_host {

class TextLines {
 public:
  TextLines(std::string path, size_t maxLineBytes);
  ~TextLines();
  TextLines(const TextLines&) = delete;
  TextLines& operator=(const TextLines&) = delete;

  // Opens the file (a folder or an unreadable file is refused); false with a message.
  bool Open(std::string& error);
  // The next line, valid until the following call. False at the end of the file, and on an
  // error, which then holds the message (it stays empty at the end).
  bool Next(std::string_view& line, std::string& error);

  int LineNumber() const { return line_; }
  // Bytes of the file taken up by the lines returned so far (their line ends included).
  long long BytesConsumed() const { return consumed_; }
  // The file's length, or -1 when it is no regular file (a pipe).
  long long FileSize() const { return size_; }
  const std::string& Path() const { return path_; }

 private:
  bool Fill(std::string& error);
  std::string TooLong(const char* start) const;

  std::string path_;
  size_t maxLine_;
  int fd_ = -1;
  std::vector<char> buf_;
  size_t begin_ = 0, end_ = 0;  // unread bytes in buf_
  bool eof_ = false;
  int line_ = 0;
  long long consumed_ = 0;
  long long size_ = -1;
};

// "path:line:column: " for the byte at offset in text (the column counts UTF-8 characters).
std::string LinePlace(const std::string& path, int line, std::string_view text, size_t offset);
// The character column (1-based) of the byte at offset in a UTF-8 text.
int CharColumn(std::string_view text, size_t offset);

}  // namespace lumo_host
