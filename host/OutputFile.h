// Files lumo writes besides standard output: never one of the run's inputs, and replaced whole
// (a temporary file beside the target, then a rename), so a failed run leaves the old file.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace lumo_host {

// True when the two paths name the same file: the same device and inode once links are
// followed, or, for paths that do not exist yet, the same path once resolved.
bool SameFile(const std::string& a, const std::string& b);

// One input of a run: what it is ("--bars") and its path.
struct RunInput {
  std::string what, path;
};

// False with a message when `target` is one of `inputs` (empty paths are skipped) or a bar
// file inside the folder `dataDir`.
bool CheckOutputTarget(const std::string& target, const std::vector<RunInput>& inputs,
                       const std::string& dataDir, std::string& error);

// True when `path` names the file (or pipe or terminal) standard output writes to.
bool IsStandardOutput(const std::string& path);

// Writes `target` through `write`: a regular file (or a new one) is written to a temporary
// file beside it, which replaces it only when everything was written; anything else (a
// device, a pipe) is written in place. False with a message when the file could not be
// written (the message does not repeat the path); the old file is then untouched.
bool WriteReplacing(const std::string& target, const std::function<void(std::FILE*)>& write,
                    std::string& error);

}  // namespace lumo_host
