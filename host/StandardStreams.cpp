/*
 * Turns a failed flush or an earlier write error on stdout into an error text and an exit status,
 * with a shared flag that keeps one loss from being reported twice.
 */
#include "StandardStreams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace lumo_host {
namespace {

bool g_lossFound = false;  // a lost output was found (and reported by whoever asked)

}  // namespace

bool FlushStandardOutput(std::string& error) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int reason = errno;
  if (flushed && !std::ferror(stdout)) return true;
  g_lossFound = true;
  error = "cannot write to standard output";
  if (!flushed && reason != 0) error += std::string(": ") + std::strerror(reason);
  return false;
}

int ExitStatusAfterOutput(int status) {
  // Taken before the flush, which sets the flag itself on a loss.
  const bool reported = g_lossFound;
  std::string error;
  if (FlushStandardOutput(error)) return status;
  if (!reported) std::fprintf(stderr, "lumo: %s\n", error.c_str());
  return status == 0 ? 2 : status;
}

}  // namespace lumo_host
