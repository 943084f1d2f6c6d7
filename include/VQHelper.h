// Series helper CVQHelper and its allocation registry.
#pragma once

#include "LumoExport.h"
