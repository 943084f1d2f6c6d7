// Output on standard output that could not be written is reported, never taken for success.
#pragma once

#include <string>

namespace lumo_host {

// Flushes standard output; false with the reason when anything written to it was lost.
bool FlushStandardOutput(std::string& error);

// The status to exit with after a command that returned `status`: a lost output turns success
// into 2, with a message on standard error unless FlushStandardOutput found the loss before.
int ExitStatusAfterOutput(int status);

}  // namespace lumo_host
