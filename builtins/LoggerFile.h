// The file side of the record logger: the configured folder, the check of a file name that a
// formula gives, the block text and the guarded append.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumo::logger {

// An append that would take a file beyond this size is refused (EFBIG).
constexpr uint64_t kMaxFileBytes = 256ull << 20;

// The folder in effect: the one set by FORMULA_SetLoggerFolder, else LUMOCORE_LOGGER_FOLDER,
// else the folder of lumocore.log. UTF-8.
std::string LoggerFolder();

// A plain file name: not empty, not "." or "..", no '/', no '\\' and no zero byte (UTF-8).
bool IsPlainFileName(std::string_view utf8);

// One logged column: a number series of the call.
struct Column {
  const double* values;
};

// The record block of one call: the header lines, then one line per bar.
std::string BuildBlock(std::string_view code, std::string_view name,
                       const std::vector<Column>& columns, int barCount);

struct AppendResult {
  int error = 0;       // errno of a refusal or a failed open; 0 when the file was opened
  size_t written = 0;  // bytes that reached the file (fewer than the text when a write failed)
};

// Appends text with one write to the file `name` (a plain UTF-8 name) inside folder. The file
// is created when missing; a symbolic link, anything but a regular file, a name that is not
// plain (EINVAL) and an append beyond maxBytes (EFBIG) are refused with nothing written.
AppendResult AppendToFile(const std::string& folder, std::string_view name, std::string_view text,
                          uint64_t maxBytes = kMaxFileBytes);

}  // namespace lumo::logger
