#include "CoreState.h"

namespace {
int g_nDbVersion = 0;
}

int FORMULA_GetVersion() { return g_nDbVersion; }

void FORMULA_SetVersion(int version) { g_nDbVersion = version; }
