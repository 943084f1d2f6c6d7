// Built-in function records: FUNCTION_INFO, the handler signature, CFunction, CFunctionManage, the drawing output block.
#pragma once

#include "LumoExport.h"
