// Compile-time value types of expression nodes, resolved through the parser's tables.
#include "Values.h"

#include "FunctionInfo.h"
#include "ParserBase.h"

namespace {

// A node without a value reports VALUE_UNKNOWN, so callers need no null test of their own.
ValueType TypeOfValue(const CValue* value)
{
    return value != nullptr ? static_cast<ValueType>(value->m_nType) : VALUE_UNKNOWN;
}

}  // namespace

ValueType CExpress::GetValueType(CMyParserBase* parser)
{
    switch (m_nKind) {
    case 0: {
        if (m_pFunction == nullptr)
            return VALUE_UNKNOWN;
        // BindBuiltin copied this record into the call, so the type is known before anything is
        // evaluated.
        const uint32_t resultType = m_pFunction->info.resultType;
        return static_cast<ValueType>(resultType);
    }
    case 1:
        // A value attached to the node wins; the name is looked up only without one, and that
        // needs a parser.
        if (m_pValue != nullptr)
            return TypeOfValue(m_pValue);
        return parser != nullptr ? TypeOfValue(parser->GetVar(m_strName.c_str())) : VALUE_UNKNOWN;
    case 2:
    case 3:
        if (m_pValue != nullptr)
            return TypeOfValue(m_pValue);
        return parser != nullptr ? TypeOfValue(parser->GetConst(m_strName.c_str())) : VALUE_UNKNOWN;
    default:
        return VALUE_UNKNOWN;
    }
}

// A list of texts counts as a string here, too.
bool CExpress::IsStringType(CMyParserBase* parser)
{
    const ValueType type = GetValueType(parser);
    return type == VALUE_STRING || type == VALUE_STRINGLIST;
}
