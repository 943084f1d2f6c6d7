// The temporary file of an export: written beside its destination under a name of its own
// kind, locked (flock) by the process that writes it for as long as it exists, and renamed
// into place at the end. A temporary file whose lock can be taken belongs to no live export
// (its process died): the next export or store open in that folder removes it.
#pragma once

#include <string>

// "<destination>.lumo-export-" and six letters or digits.
constexpr char kExportTempMarker[] = ".lumo-export-";

class ExportTempFile {
 public:
  ExportTempFile() = default;
  ExportTempFile(const ExportTempFile&) = delete;
  ExportTempFile& operator=(const ExportTempFile&) = delete;
  // Removes the file (and a journal beside it) unless it was renamed into place.
  ~ExportTempFile();

  // Creates a new empty file beside dest and takes its lock. False (errno set) on failure.
  bool Create(const std::string& dest);
  const std::string& path() const { return path_; }
  // Writes the file's data to disk, renames it to dest and gives up the lock. False (errno
  // set) when either fails; the file is then removed by the destructor.
  bool RenameTo(const std::string& dest);

 private:
  std::string path_;
  int fd_ = -1;
};

// Removes every temporary file of an export in folder (with its journal) that no live export
// holds, and journals of such files whose file is gone.
void RemoveStaleExportFiles(const std::string& folder);

// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& path);

// Tests stop an export at its steps (0 file made, 1 table made, 2 row written, 3 before the
// rename) to kill the process there. Null: no hook.
using ExportStepHook = void (*)(int step);
void SetExportStepHook(ExportStepHook hook);
void RunExportStepHook(int step);
