/*
 * Finds the folder of the running executable by reading the /proc/self/exe link and cutting the
 * path at its last slash. A path set for tests takes precedence; one mutex guards it together with
 * its flag, so a reader sees a matching pair. Both public getters go through FolderUtf8.
 */
#include "runtime/ModulePath.h"

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "runtime/TextCodec.h"

namespace {

std::mutex g_overrideMutex;
bool g_hasOverride = false;
std::string g_overridePath;

// The executable's path; false when it cannot be read.
bool ReadExecutablePath(std::string& path) {
  {
    std::lock_guard<std::mutex> guard(g_overrideMutex);
    if (g_hasOverride) {
      path = g_overridePath;
      return !path.empty();
    }
  }
  std::vector<char> buf(1024);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return false;
    // readlink adds no terminator and does not report truncation, so a result that fills the
    // buffer may be cut and is read again with twice the room.
    if (static_cast<size_t>(n) < buf.size()) {
      path.assign(buf.data(), static_cast<size_t>(n));
      return !path.empty();
    }
    // Ends the doubling once a buffer of 1 MiB has been filled.
    if (buf.size() >= (1u << 20)) return false;
    buf.resize(buf.size() * 2);
  }
}

bool FolderUtf8(std::string& folder) {
  std::string path;
  if (!ReadExecutablePath(path)) return false;
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  // An executable in the root folder has the folder "/"; keep it rather than an empty text.
  folder = slash == 0 ? std::string("/") : path.substr(0, slash);
  return true;
}

}  // namespace

bool GetModuleFolder(std::u16string& folder) {
  std::string utf8;
  if (!FolderUtf8(utf8)) return false;
  folder = Utf8ToWide(utf8);
  return true;
}

std::string GetModuleFolderUtf8() {
  std::string utf8;
  if (!FolderUtf8(utf8)) return std::string();
  return utf8;
}

void SetModulePathForTesting(const char* exePath) {
  std::lock_guard<std::mutex> guard(g_overrideMutex);
  g_hasOverride = exePath != nullptr;
  g_overridePath = exePath != nullptr ? exePath : "";
}
