// Creation of the drawing output block.
#include "builtins/DrawOutput.h"

#include <cstring>
#include <stdexcept>

// Builds the zeroed, typed output block for a drawing function and attaches the per-bar storage
// its draw type needs. The count chosen here decides how many null-filled series the creator
// allocates. Tower drawings fall to the default of 0 and get an array of records instead.
int DrawOutputSeriesCount(uint32_t drawType) {
  switch (drawType) {
    case DRAWTYPE_POLYLINE:
    case DRAWTYPE_DRAWTEXT:
    case DRAWTYPE_DRAWGBK:
    case DRAWTYPE_HORILINE:
    case DRAWTYPE_DRAWFLAGTEXT:
    case DRAWTYPE_DRAWMOVETEXT:
    case DRAWTYPE_VERTLINE:
    case DRAWTYPE_DRAWURL:
    case DRAWTYPE_DRAWBMP:
      return 1;
    case DRAWTYPE_DRAWLINE:
    case DRAWTYPE_DRAWICON:
    case DRAWTYPE_DRAWNUMBER:
      return 2;
    case DRAWTYPE_DRAWBAND:
      return 3;
    case DRAWTYPE_DRAWKLINE:
    case DRAWTYPE_STICKLINE:
    case DRAWTYPE_DRAWBARCHART:
    case DRAWTYPE_PERCENTBAR:
      return 4;
    default:
      return 0;
  }
}

FORMULA_FUNCTION_OUTPUT* CreateDrawOutput(VQHELPER::CVQHelper* helper, uint32_t drawType) {
  if (helper == nullptr) throw std::invalid_argument("CreateDrawOutput: no series helper");
  void* mem = helper->AllocBlock(static_cast<int>(sizeof(FORMULA_FUNCTION_OUTPUT)),
                                 &VQHELPER::DestroyNothing);
  // Zeroing comes before any field is set, so series slots beyond the count, and towers for other
  // draw types, stay null pointers.
  std::memset(mem, 0, sizeof(FORMULA_FUNCTION_OUTPUT));
  auto* block = static_cast<FORMULA_FUNCTION_OUTPUT*>(mem);
  block->drawType = drawType;

  const double null = VQHELPER::CVQHelper::GetNullValue();
  const int series = DrawOutputSeriesCount(drawType);
  for (int k = 0; k < series; ++k) {
    block->series[k] = helper->CreateDoubleArray(null);
  }
  if (drawType == DRAWTYPE_DRAWTWR) {
    // One record per bar, so towers can be indexed by bar number.
    block->towers = static_cast<TOWER_RECORD*>(
        helper->AllocArray(static_cast<int>(sizeof(TOWER_RECORD)), helper->GetBarCount()));
  }
  return block;
}
