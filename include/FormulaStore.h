// The formula store: database connections, formula list, save, delete, import and export, library lifecycle.
#pragma once

#include "LumoExport.h"
