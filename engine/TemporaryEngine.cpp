#include "engine/TemporaryEngine.h"

#include "engine/FormulaCoreHandle.h"

TemporaryEngine::TemporaryEngine() : m_helper(std::make_unique<VQHELPER::CVQHelper>()) {
  LinkCompiler(m_lexer, m_parser, m_helper.get());
}

TemporaryEngine::~TemporaryEngine() {
  // The tables only hold pointers into the registry; empty them before the registry goes.
  m_parser.FreeResource();
  m_helper->Clear();
}
