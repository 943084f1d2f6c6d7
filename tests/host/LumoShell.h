// Runs lumo through the shell with its arguments quoted, so a test can redirect its streams.
#pragma once

#include <string>
#include <vector>

#include "LumoProcess.h"

namespace lumo_test {

inline std::string ShellQuote(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string ShellWords(const std::vector<std::string>& args) {
  std::string words;
  for (const std::string& a : args) words += " " + ShellQuote(a);
  return words;
}

// lumo with these arguments; `redirect` replaces the capture of standard output (for example
// ">/dev/full" or ">&-"), and then r.out stays empty.
inline LumoResult RunLumoWords(const std::vector<std::string>& args, const std::string& redirect = "") {
  static int serial = 0;
  const std::string base = ::testing::TempDir() + "lumo_shell_" + std::to_string(getpid()) + "_" +
                           std::to_string(++serial);
  const std::string out = redirect.empty() ? " >" + ShellQuote(base + ".out") : " " + redirect;
  const std::string cmd = ShellQuote(kLumo) + ShellWords(args) + " </dev/null" + out + " 2>" +
                          ShellQuote(base + ".err");
  const int raw = std::system(cmd.c_str());
  LumoResult r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = Slurp(base + ".out");
  r.err = Slurp(base + ".err");
  std::remove((base + ".out").c_str());
  std::remove((base + ".err").c_str());
  return r;
}

}  // namespace lumo_test
