// The file side of the record logger.
#include "builtins/LoggerFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "FormulaLogger.h"
#include "runtime/BoundedFormat.h"
#include "runtime/CoreLog.h"
#include "runtime/Numbers.h"

namespace lumo::logger {

namespace {

// Read again on every LoggerFolder call that finds no explicit folder; an empty value counts as
// unset.
constexpr const char kFolderVariable[] = "LUMOCORE_LOGGER_FOLDER";

// Guards ExplicitFolder, which FORMULA_SetLoggerFolder writes and LoggerFolder reads. As a
// function-local static it is constructed on first use, so callers do not depend on static
// initialization order.
std::mutex& FolderMutex() {
  static std::mutex m;
  return m;
}

// Set through FORMULA_SetLoggerFolder; empty means "not set".
std::string& ExplicitFolder() {
  static std::string folder;
  return folder;
}

// Closes a descriptor at the end of its scope.
struct Fd {
  // -1 means there is nothing to close, as after a failed open or once AppendToFile has taken the
  // descriptor back.
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string LoggerFolder() {
  {
    std::lock_guard<std::mutex> guard(FolderMutex());
    // The returned copy is made while the lock is held, so a concurrent set cannot change the
    // string halfway through.
    if (!ExplicitFolder().empty()) return ExplicitFolder();
  }
  const char* fromEnvironment = std::getenv(kFolderVariable);
  if (fromEnvironment != nullptr && fromEnvironment[0] != '\0') return fromEnvironment;
  std::string folder = std::filesystem::path(CoreLogPath()).parent_path().string();
  return folder.empty() ? std::string(".") : folder;
}

bool IsPlainFileName(std::string_view utf8) {
  if (utf8.empty() || utf8 == "." || utf8 == "..") return false;
  // The length 3 is explicit because the set contains a zero byte, at which a plain C string would
  // end.
  return utf8.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string BuildBlock(std::string_view code, std::string_view name,
                       const std::vector<Column>& columns, int barCount) {
  std::string text = "-----------record---------------\n";
  text += "code:\t";
  text += code;
  text += "\n";
  text += "name:\t";
  text += name;
  text += "\n";
  char number[16];
  for (int i = 0; i < barCount; ++i) {
    FormatBounded(number, sizeof number, "%d\t", i);
    text += number;
    for (const Column& c : columns) {
      const double v = c.values[i];
      // DBL_MAX marks a bar without a value, so it is matched exactly before formatting.
      if (v == DBL_MAX) {
        text += "null\t";
      } else {
        text += FormatFixed(v, 2);
        text += '\t';
      }
    }
    text += '\n';
  }
  return text;
}

AppendResult AppendToFile(const std::string& folder, std::string_view name, std::string_view text,
                          uint64_t maxBytes) {
  AppendResult r;
  if (!IsPlainFileName(name)) {
    r.error = EINVAL;
    return r;
  }
  Fd dir;
  dir.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir.fd < 0) {
    r.error = errno;
    return r;
  }
  const std::string file(name);
  // O_NOFOLLOW: a symbolic link is refused (ELOOP); O_NONBLOCK: a FIFO never blocks the open.
  Fd out;
  // Resolving the name against the open directory keeps the append in that folder even if its path
  // is renamed meanwhile.
  out.fd = ::openat(dir.fd, file.c_str(),
                    O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (out.fd < 0) {
    r.error = errno;
    return r;
  }
  struct stat st;
  if (::fstat(out.fd, &st) != 0) {
    r.error = errno;
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.error = EINVAL;
    return r;
  }
  const uint64_t size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  // Subtracting avoids overflow in size + text.size(), and the first test keeps the subtraction
  // from wrapping. With maxBytes 100 and size 90, 10 bytes pass and 11 are refused.
  if (size > maxBytes || text.size() > maxBytes - size) {
    r.error = EFBIG;
    return r;
  }
  size_t done = 0;
  // A write may accept only part of the text, so the rest is retried; a failure leaves error at 0
  // and shows only as a short written count.
  while (done < text.size()) {
    const ssize_t n = ::write(out.fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const int fd = out.fd;
  // Ownership leaves the guard first, otherwise its destructor would close the descriptor a second
  // time.
  out.fd = -1;
  // A close that reports an error (other than an interruption) may have lost what was written.
  if (::close(fd) != 0 && errno != EINTR) done = 0;
  r.written = done;
  return r;
}

}  // namespace lumo::logger

// Null drops the explicit folder, while an empty string is refused and keeps the previous one.
// Exceptions, such as a failed allocation, become false.
bool FORMULA_SetLoggerFolder(const char* folder) {
  try {
    std::lock_guard<std::mutex> guard(lumo::logger::FolderMutex());
    if (folder == nullptr) {
      lumo::logger::ExplicitFolder().clear();
      return true;
    }
    if (folder[0] == '\0') return false;
    lumo::logger::ExplicitFolder() = folder;
    return true;
  } catch (...) {
    return false;
  }
}
