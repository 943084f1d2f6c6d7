/*
 * Guards and writes the output files of a run. CheckOutputTarget refuses a target that would
 * overwrite an input or a bar file, using SameFile to see through links and different spellings of
 * a path; WriteReplacing then does the writing and does not repeat that check, so the check has to
 * come first. Regular files are built in a temporary file and renamed into place, while devices
 * and pipes are written directly.
 */
#include "OutputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "Options.h"

namespace lumo_host {
namespace {

namespace fs = std::filesystem;

std::string Reason(int error) { return std::strerror(error); }

// A bar file of a --data-dir folder: <market><code>.<period>.csv, market sh, sz or m<N>_, code
// of 1 to 16 letters, digits and '_', period a word of --period.
bool IsBarFileName(const std::string& name) {
  const std::string csv = ".csv";
  // The length test comes first because the subtraction would wrap around for a name shorter than
  // the suffix; it also refuses a bare ".csv".
  if (name.size() <= csv.size() || name.compare(name.size() - csv.size(), csv.size(), csv) != 0) return false;
  const std::string stem = name.substr(0, name.size() - csv.size());
  const size_t dot = stem.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string period = stem.substr(dot + 1);
  if (PeriodName(ParsePeriod(period)) != period) return false;  // a word, not a code
  std::string code = stem.substr(0, dot);
  if (code.rfind("sh", 0) == 0 || code.rfind("sz", 0) == 0) {
    code.erase(0, 2);
  } else if (code.size() > 2 && code[0] == 'm' && code[1] >= '0' && code[1] <= '9') {
    // In m12_ABC the digits end at index 3, where '_' must stand, and erasing four characters
    // leaves ABC.
    const size_t end = code.find_first_not_of("0123456789", 1);
    if (end == std::string::npos || code[end] != '_') return false;
    code.erase(0, end + 1);
  } else {
    return false;
  }
  return !code.empty() && code.size() <= 16 &&
         code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") ==
             std::string::npos;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  const bool ea = stat(a.c_str(), &sa) == 0, eb = stat(b.c_str(), &sb) == 0;
  if (ea && eb) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  // A path that exists and one that does not cannot name the same file.
  if (ea || eb) return false;
  std::error_code e1, e2;
  const fs::path ca = fs::weakly_canonical(fs::absolute(a, e1), e1);
  const fs::path cb = fs::weakly_canonical(fs::absolute(b, e2), e2);
  return !e1 && !e2 && ca == cb;
}

// Looks at descriptor 1 itself, so a redirection made by the shell is recognised too. A path that
// does not exist gives false.
bool IsStandardOutput(const std::string& path) {
  struct stat out, st;
  return fstat(1, &out) == 0 && stat(path.c_str(), &st) == 0 && out.st_dev == st.st_dev && out.st_ino == st.st_ino;
}

bool CheckOutputTarget(const std::string& target, const std::vector<RunInput>& inputs,
                       const std::string& dataDir, std::string& error) {
  for (const RunInput& in : inputs) {
    if (in.path.empty() || !SameFile(target, in.path)) continue;
    error = target + ": is the run's input " + in.what + " " + in.path + "; give another file";
    return false;
  }
  if (!dataDir.empty()) {
    std::error_code ec;
    // Resolved first, so that a link is judged by the name and folder of the file it leads to. The
    // bar file need not exist yet; other names in the folder are allowed.
    const fs::path resolved = fs::weakly_canonical(fs::absolute(target, ec), ec);
    if (!ec && IsBarFileName(resolved.filename().string()) && SameFile(resolved.parent_path().string(), dataDir)) {
      error = target + ": is a bar file of the run's --data-dir " + dataDir + "; give another file";
      return false;
    }
  }
  return true;
}

bool WriteReplacing(const std::string& target, const std::function<void(std::FILE*)>& write,
                    std::string& error) {
  struct stat st;
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    error = "a folder, not a file";
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {  // a device or a pipe: nothing to replace
    std::FILE* f = std::fopen(target.c_str(), "w");
    if (f == nullptr) {
      error = "cannot open the file: " + Reason(errno);
      return false;
    }
    write(f);
    // fflush pushes out what is still buffered, and ferror remembers a failure of an earlier write
    // inside the callback.
    const bool ok = std::fflush(f) == 0 && !std::ferror(f);
    const int reason = errno;
    if (std::fclose(f) != 0 || !ok) {
      error = "cannot write the file: " + Reason(reason);
      return false;
    }
    return true;
  }
  // Through links to the file they name, so that the link stays.
  std::error_code ec;
  const fs::path resolved = fs::weakly_canonical(fs::absolute(target, ec), ec);
  const std::string path = ec ? target : resolved.string();
  // Being in the same folder keeps the rename within one file system. mkstemp replaces the X
  // characters in this string, so temp afterwards holds the real name.
  std::string temp = path + ".partial-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = "cannot create a file beside it: " + Reason(errno);
    return false;
  }
  std::FILE* f = fdopen(fd, "w");
  if (f == nullptr) {
    error = "cannot write the file: " + Reason(errno);
    // After a failed fdopen the descriptor still belongs to this function; once it succeeds,
    // fclose closes it.
    close(fd);
    unlink(temp.c_str());
    return false;
  }
  write(f);
  // fsync comes before the rename so that the new contents reach the disk before they take over
  // the name.
  bool ok = std::fflush(f) == 0 && !std::ferror(f) && fsync(fd) == 0;
  int reason = errno;
  // The permissions of the file replaced, or those of a new file.
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives a
    // new file 0644, where mkstemp alone would leave it private to its owner.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (ok && fchmod(fd, mode) != 0) {
    ok = false;
    reason = errno;
  }
  // The file is closed in either case, but an earlier failure keeps its own reason.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    reason = errno;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    reason = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    error = "cannot write the file: " + Reason(reason);
    return false;
  }
  return true;
}

}  // namespace lumo_host
