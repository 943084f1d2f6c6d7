// The formula parser: CMyParser.
#pragma once

#include "LumoExport.h"
