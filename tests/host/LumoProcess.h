// Runs the lumo program as a user would and captures its status and output: one runner for
// every host-level test, with the shell quoting, the temporary folders and files, and the
// reading of its CSV that they share.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace lumo_test {

inline const std::string kLumo = std::string(LUMO_BINARY_DIR) + "/host/lumo";
inline const std::string kSamples = std::string(LUMO_SOURCE_DIR) + "/samples";

// Literals written as u8"" stay UTF-8 whatever the execution character set.
inline std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::string ShellQuote(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string ShellWords(const std::vector<std::string>& args) {
  std::string words;
  for (const std::string& a : args) words += std::string(" ").append(ShellQuote(a));
  return words;
}

// The text split at newlines (a last line without one counts too).
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The cells of one CSV line; a trailing comma ends an empty last cell.
inline std::vector<std::string> SplitCells(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, ',')) cells.push_back(cell);
  if (!line.empty() && line.back() == ',') cells.push_back("");
  return cells;
}

struct LumoResult {
  int status = -1;
  std::string out, err;
  std::vector<std::string> lines;  // of out
};

// lumo followed by `words` (shell text: arguments already quoted). Standard input is `input`
// (none: /dev/null); `redirect` replaces the capture of standard output (for example ">/dev/full"
// or ">&-"), and then r.out stays empty.
inline LumoResult RunLumoShell(const std::string& words, const std::optional<std::string>& input = std::nullopt,
                               const std::string& redirect = "") {
  static int serial = 0;
  const std::string base = ::testing::TempDir() + "lumo_run_" + std::to_string(getpid()) + "_" +
                           std::to_string(++serial);
  std::string in = "/dev/null";
  if (input) {
    in = base + ".in";
    std::ofstream(in, std::ios::binary) << *input;
  }
  const std::string out = redirect.empty() ? " >" + ShellQuote(base + ".out") : " " + redirect;
  const std::string cmd = ShellQuote(kLumo) + words + " <" + ShellQuote(in) + out + " 2>" + ShellQuote(base + ".err");
  const int raw = std::system(cmd.c_str());
  LumoResult r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = Slurp(base + ".out");
  r.err = Slurp(base + ".err");
  r.lines = Lines(r.out);
  for (const char* end : {".out", ".err", ".in"}) std::remove((base + end).c_str());
  return r;
}

// args is a shell word list (quote paths with '...').
inline LumoResult RunLumo(const std::string& args) { return RunLumoShell(" " + args); }

// lumo with these arguments, each quoted for the shell.
inline LumoResult RunLumoWords(const std::vector<std::string>& args, const std::string& redirect = "") {
  return RunLumoShell(ShellWords(args), std::nullopt, redirect);
}

// A fresh folder under the test temp dir, removed with its files at the end of the scope.
class TempFolder {
 public:
  explicit TempFolder(const std::string& tag) {
    path_ = ::testing::TempDir() + "lumo_" + tag + "_" + std::to_string(getpid());
    std::system(("rm -rf '" + path_ + "' && mkdir -p '" + path_ + "'").c_str());
  }
  ~TempFolder() { std::system(("chmod -R u+w '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'").c_str()); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Writes text to the file name in dir, byte for byte; its path.
inline std::string Write(const TempFolder& dir, const std::string& name, const std::string& text) {
  const std::string path = dir / name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

}  // namespace lumo_test
