// Market data records that cross the host interface and the period codes.
#pragma once

#include "LumoExport.h"
