// The library's trace log "lumocore.log" beside the host program.
#pragma once

#include <string>

// Formats one line (printf rules, at most 511 bytes, cut at a character boundary) and
// appends it to the log; every "\n" is written as "\r\n". The caller's format carries the
// line end. A line that cannot be written is lost silently. Always returns 0.
int WriteCoreLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The file WriteCoreLog appends to: the folder of the executable joined with
// "lumocore.log", else "./lumocore.log".
std::string CoreLogPath();

// Tests: write to this file instead; an empty text restores the normal path.
void SetCoreLogPathForTesting(const std::string& path);
