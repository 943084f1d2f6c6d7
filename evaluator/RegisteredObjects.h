// Values made by the evaluator inside the engine's allocation registry.
#pragma once

#include "VQHelper.h"
#include "Values.h"

// A new registered value of the given type with a fresh empty payload: a series of
// bar-count null values (0), an empty text (1), an empty list (2); no payload otherwise.
CValue* NewEmptyValue(VQHELPER::CVQHelper* helper, ValueType type);
