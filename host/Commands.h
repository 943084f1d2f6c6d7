// The commands of lumo. Each returns the process exit status: 0 success, 1 a formula or store
// failure (the library refused the formula, a stored formula is missing, the store failed, or
// the library broke the host data protocol), 2 a usage, input or output error (a bad command
// line, an input file that cannot be read, output that cannot be written).
#pragma once

#include <string>
#include <vector>

#include "Options.h"

namespace lumo_host {

int RunCommand(const RunOptions& options);

// The formula source in GBK: the file's text (at most 16 MiB; "-" reads standard input; a
// UTF-8 file is converted, any other is taken as GBK), else `formulaText` (UTF-8) converted.
bool ReadFormulaSource(const std::string& formulaFile, const std::string& formulaText, std::string& gbk,
                       std::string& error);
int CheckCommand(const CheckOptions& options);
// lumo version [--db FILE]: the build's version and the formula store's (`db` when given,
// else the library's default store).
int VersionCommand(const std::string& db, bool dbGiven);
// lumo functions [NAME]: the built-in table, or one built-in with its help text (`names` holds
// at most one NAME).
int FunctionsCommand(const std::vector<std::string>& names);

}  // namespace lumo_host
