// Body of a handler whose family is not built yet: the output keeps the null value (or the
// empty text or list) with which it arrives.
#pragma once

#include "builtins/Handlers.h"

#define LUMO_PENDING_HANDLER(fn)                                                      \
  void* fn(CMyParserBase*, int, int, void* out, CFunction*, void* const*, int) {      \
    return out;                                                                       \
  }
