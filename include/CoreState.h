// The host's data callback types and the store-version accessors.
// The process-wide variables themselves are internal (engine/ProcessState.h).
#pragma once

#include <cstdint>

#include "KLineData.h"
#include "LumoExport.h"

// The host's data source. count: the host writes the number of records, or the value the
// request asks for. extra1: the FORMULA being prepared (one creator only, else null);
// extra2: the host context block, passed through. Returns a host buffer or null ("no
// data", whatever count says).
using GetDataCallback = void* (*)(int request, int period, int market, const char* code, KLINE_TIME start,
                                  KLINE_TIME end, int* count, void* extra1, void* extra2);

// Hands a buffer that GetDataCallback returned back to the host, with its request code.
using FreeDataCallback = void (*)(void* data, int request);

// A host buffer that the library keeps for the rest of the process.
struct HOST_DATA_CACHE_ENTRY {
  uint32_t request;  // the request code that produced the buffer (512 or 2048 in practice)
  GetDataCallback getData;
  FreeDataCallback freeData;
  void* data;
};

// The version number of the formula store (the database is not touched).
LUMO_EXPORT int FORMULA_GetVersion();
LUMO_EXPORT void FORMULA_SetVersion(int version);
