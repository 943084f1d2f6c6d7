// The standard streams of lumo: a closed one is never taken over by a file lumo opens, and
// output that could not be written is reported.
#pragma once

#include <string>

namespace lumo_host {

// Gives each of the descriptors 0, 1 and 2 that is closed a read-only /dev/null, so that no file
// opened later becomes standard output; writes to a closed standard output still fail (EBADF).
void GuardStandardStreams();

// Flushes standard output; false with the reason when anything written to it was lost.
bool FlushStandardOutput(std::string& error);

// The status to exit with after a command that returned `status`: a lost output turns success
// into 2, with a message on standard error.
int ExitStatusAfterOutput(int status);

}  // namespace lumo_host
