// The commands of lumo. Each returns the process exit status: 0 success, 1 the library
// refused the formula, 2 a bad command line or input file, 3 the library broke the host
// data protocol (a buffer not handed back, or one handed back that was never given).
#pragma once

#include "Options.h"

namespace lumo_host {

int RunCommand(const RunOptions& options);
int CheckCommand(const CheckOptions& options);
// lumo version [--db FILE]: the build's version and the formula store's.
int VersionCommand(int argc, char** argv);
// lumo functions [NAME]: the built-in table, or one built-in with its help text.
int FunctionsCommand(int argc, char** argv);

}  // namespace lumo_host
