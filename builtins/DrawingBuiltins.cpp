// Drawing built-ins and RGB. A drawing call gives the formula a series of null values; its
// real output is the call's drawing block, which each handler fills as its draw type lays it
// out. Handlers check the block's draw type and the types of their arguments first and leave
// the block as it is when the call does not fit. The stateful bar loops are in
// DrawingKernels.cpp.
#include <cfloat>
#include <cstring>

#include "ParserBase.h"
#include "VQHelper.h"
#include "builtins/CallArgs.h"
#include "builtins/DrawingKernels.h"
#include "builtins/Handlers.h"
#include "runtime/BoundedFormat.h"
#include "runtime/Numbers.h"

namespace {

using lumo::args::CallArgs;
using lumo::args::Holds;
using lumo::args::HoldsByTruncation;
namespace d = lumo::draw;

constexpr double kNull = DBL_MAX;

// The arguments of a fixed-count drawing call whose block has the draw type; `series` of
// them must be number series. ok() is false when the call does not fit.
struct DrawCall {
  DrawCall(CFunction* func, void* const* payloads, int payloadCount, int argCount,
           uint32_t drawType, int seriesArgs)
      : args(CallArgs::Fixed(func, payloads, payloadCount, argCount, true)) {
    block = args.Block();
    if (block == nullptr || block->drawType != drawType || args.count() < argCount) {
      block = nullptr;
      return;
    }
    for (int i = 0; i < seriesArgs && i < 5; ++i) {
      a[i] = args.Series(i);
      if (a[i] == nullptr) {
        block = nullptr;
        return;
      }
    }
  }
  bool ok() const { return block != nullptr; }
  // The block's series slot k (0-3); null when the block has none.
  double* p(int k) const { return block->series[k]; }
  bool HasSeries(int count) const {
    for (int k = 0; k < count; ++k) {
      if (block->series[k] == nullptr) return false;
    }
    return true;
  }

  CallArgs args;
  FORMULA_FUNCTION_OUTPUT* block = nullptr;
  const double* a[5] = {};
};

// The first bar where the condition holds, -1 when there is none.
int FirstMarkedBar(const double* cond, int barCount) {
  for (int i = 0; i < barCount; ++i) {
    if (Holds(cond[i])) return i;
  }
  return -1;
}

// The text argument of a text built-in decides the text pair: a string, or a string list;
// anything else leaves both 0 and false.
bool SetTextPair(const CallArgs& args, int textArg, const std::string** text,
                 const std::vector<std::string>** list) {
  switch (args.Type(textArg)) {
    case VALUE_STRING:
      *text = args.String(textArg);
      *list = nullptr;
      return *text != nullptr;
    case VALUE_STRINGLIST:
      *text = nullptr;
      *list = args.StringList(textArg);
      return *list != nullptr;
    default:
      *text = nullptr;
      *list = nullptr;
      return false;
  }
}

// DRAWTEXT, DRAWFLAGTEXT, DRAWMOVETEXT: the text pair after the price series.
void* TextAtMarks(int barCount, void* out, CFunction* func, void* const* payloads,
                  int payloadCount, uint32_t drawType, int argCount, int priceArg) {
  if (func == nullptr || static_cast<int>(func->argValues.size()) != argCount + 1) return out;
  const CallArgs args = CallArgs::Fixed(func, payloads, payloadCount, argCount, true);
  FORMULA_FUNCTION_OUTPUT* block = args.Block();
  if (block == nullptr || block->drawType != drawType) return out;
  DRAW_TEXT_PART part = block->text;
  const bool hasText = SetTextPair(args, argCount - 1, &part.text, &part.textList);
  block->text = part;
  if (!hasText) return out;
  const double* cond = args.Series(0);
  const double* price = args.Series(priceArg);
  if (cond == nullptr || price == nullptr || part.price == nullptr) return out;
  for (int i = 0; i < barCount; ++i) {
    if (Holds(cond[i])) part.price[i] = price[i];
  }
  return out;
}

// FLOATRGN, FLOATSTICK, FILLRGN, PARTLINE: the (condition, value) pairs of the arguments from
// `first` on; returns the number of complete pairs. An odd last argument is stored as the
// first half of a pair the count leaves out.
uint32_t CollectPairs(const CallArgs& args, int first, DRAW_PAIR* pairs) {
  uint32_t complete = 0;
  int slot = 0;
  for (int i = first; i < args.count() && slot < DRAW_MAX_PAIRS; i += 2, ++slot) {
    DRAW_PAIR pair{};
    pair.condition = args.Series(i);
    pair.value = i + 1 < args.count() ? args.Series(i + 1) : nullptr;
    pairs[slot] = pair;
    if (i + 1 < args.count()) ++complete;
  }
  return complete;
}

// The call's drawing block when it is of drawType and the call carries at least need
// arguments; null otherwise.
FORMULA_FUNCTION_OUTPUT* BlockOf(const CallArgs& args, uint32_t drawType, int need) {
  FORMULA_FUNCTION_OUTPUT* block = args.Block();
  return block != nullptr && block->drawType == drawType && args.count() >= need ? block : nullptr;
}

// The second argument's value on every bar where the first holds, into the first series.
void AtHeldBars(const DrawCall& c, int barCount) {
  for (int i = 0; i < barCount; ++i) {
    if (Holds(c.a[0][i])) c.p(0)[i] = c.a[1][i];
  }
}

// A new series of the engine's registry, every bar null; null without a registry.
double* NewSeries(CMyParserBase* parser) {
  if (parser == nullptr || parser->m_pHelper == nullptr) return nullptr;
  return parser->m_pHelper->CreateDoubleArray(kNull);
}

}  // namespace

// A handler that is one shared drawing step with its draw type: one row of the table.
#define LUMO_DRAW_HANDLER(fn, draw, ...)                                   \
  LUMO_HANDLER(fn) {                                                       \
    (void)parser, (void)index;                                             \
    return draw(barCount, out, func, payloads, payloadCount, __VA_ARGS__); \
  }

LUMO_HANDLER(Builtin_POLYLINE) {
  (void)parser, (void)index, (void)out;
  DrawCall c(func, payloads, payloadCount, 2, DRAWTYPE_POLYLINE, 2);
  if (c.ok() && c.HasSeries(1)) d::Polyline(c.a[0], c.a[1], barCount, c.p(0));
  return out;
}

LUMO_HANDLER(Builtin_DRAWLINE) {
  (void)parser, (void)index;
  DrawCall c(func, payloads, payloadCount, 5, DRAWTYPE_DRAWLINE, 5);
  if (c.ok() && c.HasSeries(2)) {
    d::DrawLine(c.a[0], c.a[1], c.a[2], c.a[3], c.a[4], barCount, c.p(0), c.p(1));
  }
  return out;
}

namespace {

// DRAWKLINE, DRAWBARCHART: arguments 1-4 copied to p1-p4, nulls included.
void* CopyFour(int barCount, void* out, CFunction* func, void* const* payloads, int payloadCount,
               uint32_t drawType) {
  DrawCall c(func, payloads, payloadCount, 4, drawType, 4);
  if (!c.ok() || !c.HasSeries(4) || barCount <= 0) return out;
  for (int k = 0; k < 4; ++k) {
    std::memcpy(c.p(k), c.a[k], sizeof(double) * static_cast<size_t>(barCount));
  }
  return out;
}

// DRAWICON, DRAWNUMBER: p1 = argument 2, p2 = argument 3 where argument 1 holds.
void* TwoAtMarks(int barCount, void* out, CFunction* func, void* const* payloads, int payloadCount,
                 uint32_t drawType) {
  DrawCall c(func, payloads, payloadCount, 3, drawType, 3);
  if (!c.ok() || !c.HasSeries(2)) return out;
  for (int i = 0; i < barCount; ++i) {
    if (!Holds(c.a[0][i])) continue;
    c.p(0)[i] = c.a[1][i];
    c.p(1)[i] = c.a[2][i];
  }
  return out;
}

// DRAWTEXTABS, DRAWTEXTREL: the position of bar 0 and the text pair.
void* TextAtPosition(int barCount, void* out, CFunction* func, void* const* payloads,
                     int payloadCount, uint32_t drawType) {
  if (func == nullptr || func->argValues.size() != 4) return out;
  const CallArgs args = CallArgs::Fixed(func, payloads, payloadCount, 3, true);
  FORMULA_FUNCTION_OUTPUT* block = args.Block();
  if (block == nullptr || block->drawType != drawType) return out;
  DRAW_TEXTPOS_PART part = block->textPos;
  const bool hasText = SetTextPair(args, 2, &part.text, &part.textList);
  const double* x = args.Series(0);
  const double* y = args.Series(1);
  if (hasText && barCount > 0 && x != nullptr && y != nullptr) {
    part.x = TruncToInt32(x[0]);
    part.y = TruncToInt32(y[0]);
  }
  block->textPos = part;
  return out;
}

// DRAWRECTABS, DRAWRECTREL: the bar-0 values of the five arguments.
void* Rectangle(int barCount, void* out, CFunction* func, void* const* payloads, int payloadCount,
                uint32_t drawType) {
  DrawCall c(func, payloads, payloadCount, 5, drawType, 5);
  if (!c.ok() || barCount <= 0) return out;
  double rect[5];
  for (int k = 0; k < 5; ++k) rect[k] = c.a[k][0];
  std::memcpy(c.block->rect, rect, sizeof rect);
  return out;
}

}  // namespace

LUMO_DRAW_HANDLER(Builtin_DRAWKLINE, CopyFour, DRAWTYPE_DRAWKLINE)
LUMO_DRAW_HANDLER(Builtin_DRAWBARCHART, CopyFour, DRAWTYPE_DRAWBARCHART)

LUMO_HANDLER(Builtin_STICKLINE) {
  (void)parser, (void)index;
  DrawCall c(func, payloads, payloadCount, 5, DRAWTYPE_STICKLINE, 5);
  if (!c.ok() || !c.HasSeries(4)) return out;
  for (int i = 0; i < barCount; ++i) {
    if (!Holds(c.a[0][i])) continue;
    c.p(0)[i] = c.a[1][i];
    c.p(1)[i] = c.a[2][i];
    c.p(2)[i] = c.a[3][i];
    const double empty = c.a[4][i];
    c.p(3)[i] = empty > 1e-6 ? 1.0 : empty;
  }
  return out;
}

LUMO_DRAW_HANDLER(Builtin_DRAWICON, TwoAtMarks, DRAWTYPE_DRAWICON)
LUMO_DRAW_HANDLER(Builtin_DRAWNUMBER, TwoAtMarks, DRAWTYPE_DRAWNUMBER)
LUMO_DRAW_HANDLER(Builtin_DRAWTEXT, TextAtMarks, DRAWTYPE_DRAWTEXT, 3, 1)
LUMO_DRAW_HANDLER(Builtin_DRAWFLAGTEXT, TextAtMarks, DRAWTYPE_DRAWFLAGTEXT, 3, 1)
LUMO_DRAW_HANDLER(Builtin_DRAWMOVETEXT, TextAtMarks, DRAWTYPE_DRAWMOVETEXT, 2, 0)
LUMO_DRAW_HANDLER(Builtin_DRAWTEXTABS, TextAtPosition, DRAWTYPE_DRAWTEXTABS)
LUMO_DRAW_HANDLER(Builtin_DRAWTEXTREL, TextAtPosition, DRAWTYPE_DRAWTEXTREL)

LUMO_HANDLER(Builtin_DRAWTEXT_FIX) {
  (void)parser, (void)index;
  if (func == nullptr || func->argValues.size() != 6) return out;
  const CallArgs args = CallArgs::Fixed(func, payloads, payloadCount, 5, true);
  FORMULA_FUNCTION_OUTPUT* block = args.Block();
  if (block == nullptr || block->drawType != DRAWTYPE_DRAWTEXT_FIX) return out;
  DRAW_TEXTFIX_PART part = block->textFix;
  const bool hasText = SetTextPair(args, 4, &part.text, &part.textList);
  const double* a[4];
  bool numbers = true;
  for (int k = 0; k < 4; ++k) numbers = (a[k] = args.Series(k)) != nullptr && numbers;
  if (hasText && numbers) {
    const int bar = FirstMarkedBar(a[0], barCount);
    if (bar >= 0) {
      for (int k = 0; k < 3; ++k) part.values[k] = a[k + 1][bar];
    }
  }
  block->textFix = part;
  return out;
}

LUMO_HANDLER(Builtin_DRAWNUMBER_FIX) {
  (void)parser, (void)index;
  DrawCall c(func, payloads, payloadCount, 5, DRAWTYPE_DRAWNUMBER_FIX, 5);
  if (!c.ok()) return out;
  const int bar = FirstMarkedBar(c.a[0], barCount);
  if (bar < 0) return out;
  double values[4];
  for (int k = 0; k < 4; ++k) values[k] = c.a[k + 1][bar];
  std::memcpy(c.block->numberFix, values, sizeof values);
  return out;
}

LUMO_HANDLER(Builtin_STRIP) {
  (void)parser, (void)index;
  DrawCall c(func, payloads, payloadCount, 3, DRAWTYPE_STRIP, 3);
  if (!c.ok()) return out;
  for (int i = 0; i < barCount; ++i) {
    if (c.a[0][i] == kNull || c.a[1][i] == kNull || c.a[2][i] == kNull) continue;
    const double values[3] = {c.a[0][i], c.a[1][i], c.a[2][i]};
    std::memcpy(c.block->strip, values, sizeof values);
    break;
  }
  return out;
}

LUMO_DRAW_HANDLER(Builtin_DRAWRECTABS, Rectangle, DRAWTYPE_DRAWRECTABS)
LUMO_DRAW_HANDLER(Builtin_DRAWRECTREL, Rectangle, DRAWTYPE_DRAWRECTREL)

LUMO_HANDLER(Builtin_DRAWBAND) {
  (void)parser, (void)index;
  DrawCall c(func, payloads, payloadCount, 4, DRAWTYPE_DRAWBAND, 4);
  if (!c.ok() || !c.HasSeries(3)) return out;
  for (int i = 0; i < barCount; ++i) {
    const double v1 = c.a[0][i], v2 = c.a[2][i];
    if (v1 == kNull || v2 == kNull) continue;
    if (v1 > v2) {
      c.p(0)[i] = v1, c.p(1)[i] = v2, c.p(2)[i] = c.a[1][i];
    } else if (v2 > v1) {
      c.p(0)[i] = v1, c.p(1)[i] = v2, c.p(2)[i] = c.a[3][i];
    }
  }
  return out;
}

LUMO_HANDLER(Builtin_PERCENTBAR) {
  (void)parser, (void)index;
  DrawCall c(func, payloads, payloadCount, 2, DRAWTYPE_PERCENTBAR, 2);
  if (!c.ok() || !c.HasSeries(4)) return out;
  for (int i = 0; i < barCount; ++i) {
    const double a = c.a[0][i], b = c.a[1][i];
    if (a == kNull || b == kNull || a > 100 || b > 100) continue;
    if (b <= a) {
      c.p(0)[i] = a, c.p(1)[i] = b, c.p(2)[i] = 10198015, c.p(3)[i] = 8257535;
    } else if (b > a) {
      c.p(0)[i] = b, c.p(1)[i] = a, c.p(2)[i] = 16777064, c.p(3)[i] = 0;
    }
  }
  return out;
}

LUMO_HANDLER(Builtin_HORILINE) {
  (void)parser, (void)index;
  DrawCall c(func, payloads, payloadCount, 3, DRAWTYPE_HORILINE, 3);
  if (c.ok() && c.HasSeries(1)) d::HoriLine(c.a[0], c.a[1], c.a[2], barCount, c.p(0));
  return out;
}

LUMO_HANDLER(Builtin_VERTLINE) {
  (void)parser, (void)index;
  DrawCall c(func, payloads, payloadCount, 2, DRAWTYPE_VERTLINE, 2);
  if (!c.ok() || !c.HasSeries(1)) return out;
  AtHeldBars(c, barCount);
  return out;
}

LUMO_HANDLER(Builtin_DRAWURL) {
  (void)parser, (void)index;
  DrawCall c(func, payloads, payloadCount, 4, DRAWTYPE_DRAWURL, 4);
  if (!c.ok() || !c.HasSeries(1)) return out;
  AtHeldBars(c, barCount);
  DRAW_LINK_PART link = c.block->link;
  link.arg3 = c.a[2];
  link.arg4 = c.a[3];
  c.block->link = link;
  return out;
}

LUMO_HANDLER(Builtin_DRAWBMP) {
  (void)parser, (void)index;
  DrawCall c(func, payloads, payloadCount, 3, DRAWTYPE_DRAWBMP, 3);
  if (!c.ok() || !c.HasSeries(1)) return out;
  for (int i = 0; i < barCount; ++i) c.p(0)[i] = Holds(c.a[0][i]) ? c.a[1][i] : kNull;
  DRAW_LINK_PART link = c.block->link;
  link.arg3 = c.a[2];
  c.block->link = link;
  return out;
}

LUMO_HANDLER(Builtin_DRAWGBK) {
  (void)parser, (void)index;
  const CallArgs args = CallArgs::Fixed(func, payloads, payloadCount, 2, true);
  FORMULA_FUNCTION_OUTPUT* block = BlockOf(args, DRAWTYPE_DRAWGBK, 2);
  if (block == nullptr) return out;
  if (const std::string* text = args.String(1); text != nullptr && args.Type(1) == VALUE_STRING) {
    // 779 bytes at most, cut at a character boundary, always terminated; the rest zero.
    char field[DRAW_GBK_TEXT_SIZE] = {};
    CopyBounded(field, sizeof field, *text);
    std::memcpy(block->gbk.text, field, sizeof field);
    return out;
  }
  const double* cond = args.Series(0);
  const double* colour = args.Series(1);
  double* p1 = block->gbk.color;
  if (cond == nullptr || colour == nullptr || p1 == nullptr) return out;
  for (int i = 0; i < barCount; ++i) p1[i] = HoldsByTruncation(cond[i]) ? colour[i] : 0.0;
  return out;
}

LUMO_HANDLER(Builtin_DRAWTWR) {
  (void)parser, (void)index;
  DrawCall c(func, payloads, payloadCount, 1, DRAWTYPE_DRAWTWR, 1);
  if (c.ok() && c.block->towers != nullptr) d::Towers(c.a[0], barCount, c.block->towers);
  return out;
}

namespace {

// The colour series of a region's pairs, new in the engine's registry; null without one.
double* PairColours(CMyParserBase* parser, const DRAW_PAIR* pairs, uint32_t pairCount, int barCount) {
  double* colour = NewSeries(parser);
  if (colour != nullptr) d::PairColour(pairs, static_cast<int>(pairCount), barCount, colour);
  return colour;
}

// FLOATRGN and FLOATSTICK: the two leading series and the pairs after them.
void* FloatRegion(CMyParserBase* parser, int barCount, void* out, CFunction* func,
                  void* const* payloads, int payloadCount, uint32_t drawType, bool copyFirst) {
  const CallArgs args = CallArgs::Variadic(func, payloads, payloadCount, 4, true);
  FORMULA_FUNCTION_OUTPUT* block = BlockOf(args, drawType, 4);
  if (block == nullptr) return out;
  const double* first = args.Series(0);
  const double* second = args.Series(1);
  if (first == nullptr || second == nullptr) return out;
  DRAW_FLOAT_PART part = block->floatRgn;
  if (copyFirst) {
    double* copy = NewSeries(parser);
    if (copy != nullptr && barCount > 0) {
      std::memcpy(copy, first, sizeof(double) * static_cast<size_t>(barCount));
    }
    part.first = copy;
  } else {
    part.first = first;
  }
  part.second = second;
  part.pairCount = CollectPairs(args, 2, part.pairs);
  block->floatRgn = part;
  return out;
}

}  // namespace

LUMO_HANDLER(Builtin_FLOATRGN) {
  (void)index;
  return FloatRegion(parser, barCount, out, func, payloads, payloadCount, DRAWTYPE_FLOATRGN, true);
}

LUMO_HANDLER(Builtin_FLOATSTICK) {
  (void)index;
  return FloatRegion(parser, barCount, out, func, payloads, payloadCount, DRAWTYPE_FLOATSTICK,
                     false);
}

LUMO_HANDLER(Builtin_FILLRGN) {
  (void)index;
  const CallArgs args = CallArgs::Variadic(func, payloads, payloadCount, 4, true);
  FORMULA_FUNCTION_OUTPUT* block = BlockOf(args, DRAWTYPE_FILLRGN, 4);
  if (block == nullptr) return out;
  const double* first = args.Series(0);
  const double* second = args.Series(1);
  if (first == nullptr || second == nullptr) return out;
  DRAW_FILL_PART part = block->fillRgn;
  part.first = first;
  part.second = second;
  part.pairCount = CollectPairs(args, 2, part.pairs);
  part.color = PairColours(parser, part.pairs, part.pairCount, barCount);
  block->fillRgn = part;
  return out;
}

LUMO_HANDLER(Builtin_PARTLINE) {
  (void)index;
  const CallArgs args = CallArgs::Variadic(func, payloads, payloadCount, 3, true);
  FORMULA_FUNCTION_OUTPUT* block = BlockOf(args, DRAWTYPE_PARTLINE, 3);
  if (block == nullptr) return out;
  const double* price = args.Series(0);
  if (price == nullptr) return out;
  DRAW_PARTLINE_PART part = block->partLine;
  part.price = price;
  part.pairCount = CollectPairs(args, 1, part.pairs);
  part.color = PairColours(parser, part.pairs, part.pairCount, barCount);
  block->partLine = part;
  return out;
}

LUMO_HANDLER(Builtin_RGB) {
  (void)parser, (void)index;
  const CallArgs args = CallArgs::Fixed(func, payloads, payloadCount, 3, false);
  const double* r = args.Series(0);
  const double* g = args.Series(1);
  const double* b = args.Series(2);
  if (out != nullptr && r != nullptr && g != nullptr && b != nullptr) {
    d::Rgb(r, g, b, barCount, static_cast<double*>(out));
  }
  return out;
}
