// Stored formula records: FORMULA, FORMULA_PARA, FORMULA_EXTRAPROP and the parameter codecs.
#pragma once

#include "LumoExport.h"
