// The folder of the record logger (the LOGGER built-in): the setting FormulaLoggerFolder.
// A formula names only a plain file inside this folder; it can never write elsewhere.
#pragma once

#include "LumoExport.h"

// Sets the folder LOGGER writes into (a UTF-8 path). Null restores the default: the
// environment variable LUMOCORE_LOGGER_FOLDER when it is set and not empty, else the folder
// of the library's trace log "lumocore.log". False (and no change) for an empty text.
LUMO_EXPORT bool FORMULA_SetLoggerFolder(const char* folder);
