// Runtime values and the compiled-program tree: ValueType, CValue, DECORATE, CExpress, CStatement, CProgram.
#pragma once

#include "LumoExport.h"
