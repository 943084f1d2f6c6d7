// Pointing the library at a formula store file named on the command line.
#pragma once

#include <string>

namespace lumo_host {

// Makes the store at `utf8Path` the library's store; false when the library refuses the path.
bool UseStorePath(const std::string& utf8Path);

}  // namespace lumo_host
