// Process-wide state shared by the engine, the compiler and the store, and the host's
// data callback types.
#pragma once

#include "LumoExport.h"

LUMO_EXPORT int FORMULA_GetVersion();
LUMO_EXPORT void FORMULA_SetVersion(int version);
