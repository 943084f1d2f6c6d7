// The formula lexer: CMyLexerBase and CMyLexer.
#pragma once

#include "LumoExport.h"
