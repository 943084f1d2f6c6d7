// The folder of the host program's executable (the running process, not this library).
#pragma once

#include <string>

// The executable's folder without a trailing separator, as UTF-16. False, and folder left
// untouched, when the executable's path cannot be read or has no separator.
bool GetModuleFolder(std::u16string& folder);

// The same folder as UTF-8; empty when unknown.
std::string GetModuleFolderUtf8();

// Tests: replaces the executable path that the functions above read. Null restores
// /proc/self/exe; an empty text behaves as an unreadable path.
void SetModulePathForTesting(const char* exePath);
