/*
 * Appends formatted trace text to a log file that is opened and closed again on each call, so no
 * handle is kept in between. The path is worked out anew each time: the test path if set, else the
 * executable's folder, else the current directory.
 */
#include "runtime/CoreLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "runtime/BoundedFormat.h"
#include "runtime/ModulePath.h"

namespace {

std::mutex g_pathMutex;
std::string g_testPath;

const char kLogName[] = "lumocore.log";

}  // namespace

std::string CoreLogPath() {
  {
    // The inner scope releases this lock before the folder lookup, which takes a mutex of its own.
    std::lock_guard<std::mutex> guard(g_pathMutex);
    if (!g_testPath.empty()) return g_testPath;
  }
  std::string folder = GetModuleFolderUtf8();
  if (folder.empty()) return std::string("./") + kLogName;
  if (folder.back() != '/') folder += '/';
  return folder + kLogName;
}

void SetCoreLogPathForTesting(const std::string& path) {
  std::lock_guard<std::mutex> guard(g_pathMutex);
  g_testPath = path;
}

int WriteCoreLog(const char* format, ...) {
  if (format == nullptr) return 0;
  char line[512];
  va_list args;
  va_start(args, format);
  int n = FormatBoundedV(line, sizeof line, format, args);
  va_end(args);

  // Text-mode line ends: every LF is written as CR LF.
  std::string out;
  out.reserve(static_cast<size_t>(n) + 8);
  for (int i = 0; i < n; ++i) {
    if (line[i] == '\n') out += '\r';
    out += line[i];
  }

  std::string path = CoreLogPath();
  // "a" writes at the end of the file; "e" keeps a program started by the host from inheriting the
  // descriptor.
  std::FILE* f = std::fopen(path.c_str(), "ae");
  if (f == nullptr) return 0;
  if (!out.empty()) std::fwrite(out.data(), 1, out.size(), f);
  std::fclose(f);
  return 0;
}
