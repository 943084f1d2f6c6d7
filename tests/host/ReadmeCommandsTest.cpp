// Every command block of the README that calls lumo runs as written, in order, from a folder
// laid out as the repository is after `bash scripts/run-sample.sh`: the samples, and lumo at
// build-release/host/lumo (here the lumo under test).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LumoProcess.h"

namespace {

using lumo_test::ShellQuote;
using lumo_test::Slurp;
using lumo_test::TempFolder;

struct Block {
  int line;          // where it starts in the README
  std::string text;  // its lines without the indent
};

// The indented blocks (four spaces, after an empty line) outside fenced code.
std::vector<Block> IndentedBlocks(const std::string& readme) {
  std::vector<Block> blocks;
  std::istringstream in(readme);
  std::string line;
  bool fenced = false, previousEmpty = true, inBlock = false;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.rfind("```", 0) == 0) fenced = !fenced;
    const bool indented = !fenced && line.rfind("    ", 0) == 0;
    if (indented && (inBlock || previousEmpty)) {
      if (!inBlock) blocks.push_back({number, std::string()});
      blocks.back().text += line.substr(4) + "\n";
      inBlock = true;
    } else {
      inBlock = false;
    }
    previousEmpty = line.find_first_not_of(' ') == std::string::npos;
  }
  return blocks;
}

TEST(ReadmeCommands, EveryLumoCommandBlockRunsAsWritten) {
  const std::string readme = Slurp(std::string(LUMO_SOURCE_DIR) + "/README.md");
  ASSERT_FALSE(readme.empty());
  std::vector<Block> commands;
  for (const Block& b : IndentedBlocks(readme)) {
    if (b.text.find("host/lumo") != std::string::npos) commands.push_back(b);
  }
  // The sample run, the store and the --data-dir examples at least.
  ASSERT_GE(commands.size(), 3u);

  TempFolder root("readme_root");
  namespace fs = std::filesystem;
  fs::create_symlink(std::string(LUMO_SOURCE_DIR) + "/samples", root / "samples");
  fs::create_directories(root / "build-release/host");
  fs::create_symlink(lumo_test::kLumo, root / "build-release/host/lumo");
  for (const Block& b : commands) {
    SCOPED_TRACE("README line " + std::to_string(b.line) + ":\n" + b.text);
    const std::string script = root / "block.sh", log = root / "block.log";
    std::ofstream(script) << "set -eo pipefail\n" << b.text;
    const std::string cmd = "cd " + ShellQuote(root.path()) + " && bash " + ShellQuote(script) +
                            " </dev/null >" + ShellQuote(log) + " 2>&1";
    const int raw = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << Slurp(log);
  }
}

}  // namespace
