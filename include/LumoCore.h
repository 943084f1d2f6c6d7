// LumoCore: the one header a host includes.
#pragma once

#include "LumoExport.h"
#include "CoreState.h"
