// The static built-in table (sorted by name at load) and the name comparison it is sorted by.
#pragma once

#include "FunctionInfo.h"

extern FUNCTION_INFO g_FunctionTable[MAX_FUNCTION_COUNT];

// Byte by byte with ASCII A-Z folded to a-z (a prefix sorts first): <0, 0, >0.
int CompareFunctionName(const char* a, const char* b);
