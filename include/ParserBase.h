// The evaluator: CMyParserBase with its data context, symbol tables and output lines.
#pragma once

#include "LumoExport.h"
