// Values made by the evaluator inside the engine's allocation registry.
#include "evaluator/RegisteredObjects.h"

// Picks the creator that fits the type, so callers such as PrepareResult get a payload ready to
// write; any other type is only tagged on an empty value.
CValue* NewEmptyValue(VQHELPER::CVQHelper* helper, ValueType type)
{
    switch (type) {
    case VALUE_NUMBER:
        return CreateNumberValue(VQHELPER::CVQHelper::GetNullValue(), helper);
    case VALUE_STRING:
        return CreateStringValue("", helper);
    case VALUE_STRINGLIST:
        return CreateStringListValue(helper);
    default: {
        CValue* value = CreateEmptyValue(helper);
        value->m_nType = type;
        return value;
    }
    }
}
