#include "StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace lumo_host {

void GuardStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

bool FlushStandardOutput(std::string& error) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int reason = errno;
  if (flushed && !std::ferror(stdout)) return true;
  error = "cannot write to standard output";
  if (!flushed && reason != 0) error += std::string(": ") + std::strerror(reason);
  return false;
}

int ExitStatusAfterOutput(int status) {
  std::string error;
  if (FlushStandardOutput(error)) return status;
  std::fprintf(stderr, "lumo: %s\n", error.c_str());
  return status == 0 ? 2 : status;
}

}  // namespace lumo_host
