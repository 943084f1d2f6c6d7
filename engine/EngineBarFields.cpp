// An engine shares its bar fields between the calls and the runs that read them.
#include "FunctionInfo.h"
#include "engine/FormulaCoreHandle.h"

const double* CEngineParser::SharedBarField(const CFunction* call) {
  return call != nullptr ? m_barFields.Get(*this, call->handler) : nullptr;
}
