// CMyParserBase: questions to the global built-in registry.
#include "ParserBase.h"

#include "FunctionInfo.h"

bool CMyParserBase::IsKeyword(const char* word) const
{
    return word != nullptr && g_FunctionManage.IsKeyword(word);
}

bool CMyParserBase::GetFunctionInfo(const char* name, FUNCTION_INFO* out) const
{
    return name != nullptr && g_FunctionManage.FindFunction(name, out);
}
