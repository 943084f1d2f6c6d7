// A compiler with no market data that lives for one call: a lexer and a parser linked as in an
// engine, and a helper of their own. Everything the compile registers is freed with it.
#pragma once

#include <memory>

#include "Lexer.h"
#include "Parser.h"
#include "VQHelper.h"

class TemporaryEngine {
 public:
  TemporaryEngine();
  ~TemporaryEngine();
  TemporaryEngine(const TemporaryEngine&) = delete;
  TemporaryEngine& operator=(const TemporaryEngine&) = delete;

  CMyLexer& Lexer() { return m_lexer; }
  CMyParser& Parser() { return m_parser; }
  VQHELPER::CVQHelper& Helper() { return *m_helper; }

 private:
  std::unique_ptr<VQHELPER::CVQHelper> m_helper;
  CMyLexer m_lexer;
  CMyParser m_parser;
};
