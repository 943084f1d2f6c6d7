// Creation of the drawing output block of a drawing call.
#pragma once

#include <cstdint>

#include "FunctionInfo.h"
#include "VQHelper.h"

// A new block in the helper's registry: zero-filled, drawType set, and the series of its
// draw type allocated (bar-count doubles of the null value; DRAWTWR a zero-filled array of
// bar-count tower records). A draw type outside 0-28 gets the bare block. The caller links
// the block to the call and records it with the parser's drawing outputs.
FORMULA_FUNCTION_OUTPUT* CreateDrawOutput(VQHELPER::CVQHelper* helper, uint32_t drawType);

// How many series CreateDrawOutput allocates at bytes 4, 8, ... for a draw type (0 for the
// types whose handlers store their own pointers, and for DRAWTWR's record array).
int DrawOutputSeriesCount(uint32_t drawType);
