// Checks on a formula text read from a file (or standard input) before it is compiled.
#pragma once

#include <string>

namespace lumo_host {

// A NUL byte ends a formula's text for the compiler, which would then read only what comes
// before it without a word. False with "where:line:column: ..." and the byte offset in the
// file when text holds one. text is the file's bytes as read (a UTF-8 byte-order mark
// included); the column counts characters of UTF-8 text, or of GBK text when the text before
// the byte is not UTF-8.
bool RefuseNulByte(const std::string& where, const std::string& text, std::string& error);

}  // namespace lumo_host
