// Temporary files of exports: made locked, renamed into place, and removed when stale.
#include "store/ExportTemp.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr char kJournalSuffix[] = "-journal";
constexpr size_t kRandomChars = 6;

std::atomic<ExportStepHook> g_stepHook{nullptr};

bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// True for a name made by ExportTempFile::Create: something, the marker, six letters or digits.
bool IsExportTempName(std::string_view name) {
  const size_t marker = std::strlen(kExportTempMarker);
  if (name.size() < 1 + marker + kRandomChars) return false;
  const size_t at = name.size() - kRandomChars - marker;
  if (name.substr(at, marker) != kExportTempMarker) return false;
  for (char c : name.substr(name.size() - kRandomChars))
    if (!IsAlnum(c)) return false;
  return true;
}

bool SameFile(int fd, const std::string& path) {
  struct stat byFd, byName;
  return ::fstat(fd, &byFd) == 0 && ::lstat(path.c_str(), &byName) == 0 && byFd.st_dev == byName.st_dev &&
         byFd.st_ino == byName.st_ino;
}

// Removes path (and its journal) when it is a regular file whose lock is free: its export
// died. The lock is held while the names are removed, so a live export never loses its file.
void RemoveIfStale(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, path)) {
    ::unlink((path + kJournalSuffix).c_str());
    ::unlink(path.c_str());
  }
  ::close(fd);
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void SetExportStepHook(ExportStepHook hook) { g_stepHook.store(hook); }

void RunExportStepHook(int step) {
  if (ExportStepHook hook = g_stepHook.load()) hook(step);
}

ExportTempFile::~ExportTempFile() {
  if (!path_.empty()) {
    ::unlink((path_ + kJournalSuffix).c_str());
    ::unlink(path_.c_str());
  }
  if (fd_ >= 0) ::close(fd_);
}

bool ExportTempFile::Create(const std::string& dest) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char bytes[kRandomChars];
    if (::getentropy(bytes, sizeof bytes) != 0) return false;
    std::string name = dest + kExportTempMarker;
    for (unsigned char b : bytes) name.push_back(kChars[b % (sizeof kChars - 1)]);
    // 0666 under the process umask, like any file the user makes.
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    // Between the open and the lock another process may have found the file unlocked and
    // removed it: the file is ours only when the lock is held on the name's file.
    if (::flock(fd, LOCK_EX) != 0 || !SameFile(fd, name)) {
      ::close(fd);
      continue;
    }
    path_ = std::move(name);
    fd_ = fd;
    return true;
  }
  errno = EEXIST;
  return false;
}

bool ExportTempFile::RenameTo(const std::string& dest) {
  if (fd_ < 0 || ::fsync(fd_) != 0) return false;
  if (std::rename(path_.c_str(), dest.c_str()) != 0) return false;
  path_.clear();
  ::close(fd_);
  fd_ = -1;
  return true;
}

void RemoveStaleExportFiles(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> temps, journals;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name(e->d_name);
    if (IsExportTempName(name)) {
      temps.emplace_back(name);
    } else if (name.size() > std::strlen(kJournalSuffix) &&
               name.substr(name.size() - std::strlen(kJournalSuffix)) == kJournalSuffix &&
               IsExportTempName(name.substr(0, name.size() - std::strlen(kJournalSuffix)))) {
      journals.emplace_back(name);
    }
  }
  ::closedir(dir);
  const std::string base = folder + "/";
  for (const std::string& t : temps) RemoveIfStale(base + t);
  // A journal whose file is gone belongs to no export.
  for (const std::string& j : journals) {
    const std::string file = base + j.substr(0, j.size() - std::strlen(kJournalSuffix));
    struct stat st;
    if (::lstat(file.c_str(), &st) != 0 && errno == ENOENT) ::unlink((base + j).c_str());
  }
}
