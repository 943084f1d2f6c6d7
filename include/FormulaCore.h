// The engine interface: creating engines, running formulas, reading outputs, inspection.
#pragma once

#include "LumoExport.h"
