// Runs the lumo program as a user would and captures its status and output.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace lumo_test {

inline const std::string kLumo = std::string(LUMO_BINARY_DIR) + "/host/lumo";
inline const std::string kSamples = std::string(LUMO_SOURCE_DIR) + "/samples";

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct LumoResult {
  int status = -1;
  std::string out, err;
};

// args is a shell word list (quote paths with '...').
inline LumoResult RunLumo(const std::string& args) {
  static int serial = 0;
  const std::string base = ::testing::TempDir() + "lumo_run_" + std::to_string(getpid()) + "_" +
                           std::to_string(++serial);
  const std::string cmd = "'" + kLumo + "' " + args + " </dev/null >'" + base + ".out' 2>'" + base + ".err'";
  const int raw = std::system(cmd.c_str());
  LumoResult r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = Slurp(base + ".out");
  r.err = Slurp(base + ".err");
  std::remove((base + ".out").c_str());
  std::remove((base + ".err").c_str());
  return r;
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

}  // namespace lumo_test
