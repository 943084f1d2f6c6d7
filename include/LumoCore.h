// LumoCore: the one header a host includes.
#pragma once

#include "LumoExport.h"
#include "VQHelper.h"
#include "Values.h"
#include "KLineData.h"
#include "HostTables.h"
#include "CoreState.h"
#include "FunctionInfo.h"
#include "ParserBase.h"
#include "Lexer.h"
#include "Parser.h"
#include "Formula.h"
#include "FormulaStore.h"
#include "FormulaLogger.h"
#include "FormulaCore.h"
