/*
 * Lists what drawing blocks hold, bar by bar, as a text report or as JSON members. Describe looks
 * at the draw type and reduces the block to a Listing of fixed lines, columns, a text list or
 * tower records; the two writers then walk that Listing over the bars from firstBar on. The
 * Listing points into the caller's arrays without copying them, so those arrays must stay alive
 * and unchanged while it is used. DBL_MAX stands for "no value" and decides which bars get a row.
 */
#include "DrawingReport.h"

#include <cfloat>
#include <cstring>
#include <string>

#include "NumberText.h"
#include "OutputJson.h"
#include "TextEdge.h"

namespace lumo_host {
namespace {

// Compared exactly, so a NaN is not null and counts as a value.
constexpr double kNull = DBL_MAX;

// Indexed by the draw type's number in DrawTypeName, so the order must follow the DRAWTYPE_
// values. A name left out would shift those after it and leave a null pointer at the end.
const char* const kNames[DRAWTYPE_COUNT] = {
    "POLYLINE",   "DRAWLINE",    "DRAWKLINE",   "STICKLINE",    "DRAWICON",    "DRAWTEXT",
    "DRAWNUMBER", "DRAWBAND",    "DRAWBARCHART", "FLOATRGN",    "DRAWTWR",     "FILLRGN",
    "DRAWGBK",    "HORILINE",    "DRAWFLAGTEXT", "DRAWMOVETEXT", "DRAWTEXTABS", "DRAWTEXTREL",
    "PARTLINE",   "PERCENTBAR",  "VERTLINE",    "FLOATSTICK",   "DRAWRECTABS", "DRAWRECTREL",
    "DRAWURL",    "DRAWTEXT_FIX", "DRAWBMP",    "STRIP",        "DRAWNUMBER_FIX"};

// Quotes a text that would break the comma-separated row: 5" bar becomes "5"" bar", while a text
// without commas, quotes or line breaks is returned as it is.
std::string Cell(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string q = "\"";
  for (char c : text) q += (c == '"') ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// Null becomes an empty cell, which keeps the later cells of the row under their headings.
std::string Number(double v, int decimals) { return v == kNull ? std::string() : FixedText(v, decimals); }

// A fixed value ("null" for the null value, so that a line never ends in nothing).
std::string Fixed(double v, int decimals) { return v == kNull ? "null" : Number(v, decimals); }

std::string Utf8(const std::string& gbk) { return GbkToUtf8(gbk); }

// A packed field of the block, read by value.
template <typename T>
T Read(const FORMULA_FUNCTION_OUTPUT* b, size_t offset) {
  T v;
  // Copied bytewise because a double at such an offset need not be aligned, and dereferencing a
  // cast pointer there would be undefined.
  std::memcpy(&v, reinterpret_cast<const char*>(b) + offset, sizeof v);
  return v;
}

struct Column {
  std::string name;
  // Borrowed, one value per bar. It may be null: the column then never makes a row and shows as
  // empty or null.
  const double* values;
  bool marks;  // a value in this column makes the bar a row
};

// What one block shows.
struct Listing {
  std::vector<std::string> fixed;  // "name: value" lines
  std::vector<Column> columns;
  const std::vector<std::string>* textList = nullptr;  // a text column, one per bar
  const TOWER_RECORD* towers = nullptr;
};

void AddText(Listing& l, const std::string* text, const std::vector<std::string>* list) {
  if (text != nullptr) l.fixed.push_back("text: " + Utf8(*text));
  if (list != nullptr) l.textList = list;
  // Says so explicitly when the block has neither a single text nor a list; when both are there,
  // both are shown.
  if (text == nullptr && list == nullptr) l.fixed.push_back("text: (none)");
}

void AddPairs(Listing& l, const DRAW_PAIR* pairs, uint32_t count, int decimals) {
  (void)decimals;
  l.fixed.push_back("pairs: " + std::to_string(count));
  // The count line above shows the block's own number, but the loop stops at DRAW_MAX_PAIRS so
  // that a larger count cannot read past the array. Pair columns do not mark, so a condition alone
  // does not produce a row.
  for (uint32_t k = 0; k < count && k < static_cast<uint32_t>(DRAW_MAX_PAIRS); ++k) {
    const DRAW_PAIR p = pairs[k];
    const std::string n = std::to_string(k + 1);
    l.columns.push_back({"condition" + n, p.condition, false});
    l.columns.push_back({"value" + n, p.value, false});
  }
}

Listing Describe(const FORMULA_FUNCTION_OUTPUT* b, int decimals) {
  Listing l;
  const uint32_t type = b->drawType;
  // Names are matched to b->series by position and all of these columns mark: for DRAWKLINE,
  // series[0] is high and series[3] is close, and one non-null value among the four is enough for
  // a row.
  auto series = [&](std::initializer_list<const char*> names) {
    int k = 0;
    for (const char* n : names) l.columns.push_back({n, b->series[k++], true});
  };
  switch (type) {
    case DRAWTYPE_POLYLINE: case DRAWTYPE_HORILINE: case DRAWTYPE_VERTLINE:
      series({"price"});
      break;
    case DRAWTYPE_DRAWLINE:
      series({"price"});
      // Not a marking column: a bar with an extension value but no price is left out.
      l.columns.push_back({"extension", b->series[1], false});
      break;
    case DRAWTYPE_DRAWKLINE: series({"high", "open", "low", "close"}); break;
    case DRAWTYPE_STICKLINE: series({"price1", "price2", "width", "empty"}); break;
    case DRAWTYPE_DRAWICON: series({"price", "icon"}); break;
    case DRAWTYPE_DRAWNUMBER: series({"price", "number"}); break;
    case DRAWTYPE_DRAWBAND: series({"value1", "value2", "colour"}); break;
    case DRAWTYPE_DRAWBARCHART: series({"arg1", "arg2", "arg3", "arg4"}); break;
    case DRAWTYPE_PERCENTBAR: series({"upper", "lower", "colour1", "colour2"}); break;
    case DRAWTYPE_DRAWTEXT: case DRAWTYPE_DRAWFLAGTEXT: case DRAWTYPE_DRAWMOVETEXT: {
      const DRAW_TEXT_PART t = b->text;
      l.columns.push_back({type == DRAWTYPE_DRAWMOVETEXT ? "position" : "price", t.price, true});
      AddText(l, t.text, t.textList);
      break;
    }
    case DRAWTYPE_DRAWTEXTABS: case DRAWTYPE_DRAWTEXTREL: {
      const DRAW_TEXTPOS_PART t = b->textPos;
      l.fixed.push_back("x: " + std::to_string(t.x) + ", y: " + std::to_string(t.y));
      AddText(l, t.text, t.textList);
      break;
    }
    case DRAWTYPE_DRAWTEXT_FIX: {
      const DRAW_TEXTFIX_PART t = b->textFix;
      l.fixed.push_back("values: " + Fixed(t.values[0], decimals) + ", " + Fixed(t.values[1], decimals) +
                        ", " + Fixed(t.values[2], decimals));
      AddText(l, t.text, t.textList);
      break;
    }
    case DRAWTYPE_DRAWGBK: {
      const DRAW_GBK_PART g = b->gbk;
      // One byte longer than the field and zero-filled, so the text is terminated even when it
      // uses the whole field.
      char text[DRAW_GBK_TEXT_SIZE + 1] = {};
      std::memcpy(text, g.text, DRAW_GBK_TEXT_SIZE);
      if (text[0] != '\0') {
        l.fixed.push_back("text: " + Utf8(text));
      } else {
        // An empty text means the block is described by its colour series instead.
        l.columns.push_back({"colour", g.color, true});
      }
      break;
    }
    case DRAWTYPE_FLOATRGN: case DRAWTYPE_FLOATSTICK: {
      const DRAW_FLOAT_PART f = b->floatRgn;
      l.columns.push_back({"arg1", f.first, true});
      l.columns.push_back({"arg2", f.second, false});
      AddPairs(l, f.pairs, f.pairCount, decimals);
      break;
    }
    case DRAWTYPE_FILLRGN: {
      const DRAW_FILL_PART f = b->fillRgn;
      l.columns.push_back({"value1", f.first, true});
      l.columns.push_back({"value2", f.second, true});
      l.columns.push_back({"colour", f.color, false});
      AddPairs(l, f.pairs, f.pairCount, decimals);
      break;
    }
    case DRAWTYPE_PARTLINE: {
      const DRAW_PARTLINE_PART p = b->partLine;
      l.columns.push_back({"price", p.price, true});
      l.columns.push_back({"colour", p.color, false});
      AddPairs(l, p.pairs, p.pairCount, decimals);
      break;
    }
    case DRAWTYPE_DRAWTWR:
      l.towers = b->towers;
      break;
    case DRAWTYPE_DRAWRECTABS: case DRAWTYPE_DRAWRECTREL: {
      std::string v = "values:";
      // The doubles are read straight from the block, starting 4 bytes in: k = 0 to 4 gives
      // offsets 4, 12, 20, 28 and 36.
      for (int k = 0; k < 5; ++k) v += (k ? ", " : " ") + Fixed(Read<double>(b, 4 + 8 * k), decimals);
      l.fixed.push_back(v);
      break;
    }
    case DRAWTYPE_STRIP: case DRAWTYPE_DRAWNUMBER_FIX: {
      // Same layout as the rectangles but fewer values, so the loop must stop at 3 or 4.
      const int n = type == DRAWTYPE_STRIP ? 3 : 4;
      std::string v = "values:";
      for (int k = 0; k < n; ++k) v += (k ? ", " : " ") + Fixed(Read<double>(b, 4 + 8 * k), decimals);
      l.fixed.push_back(v);
      break;
    }
    case DRAWTYPE_DRAWURL: case DRAWTYPE_DRAWBMP: {
      const DRAW_LINK_PART k = b->link;
      l.columns.push_back({"price", k.price, true});
      l.columns.push_back({"arg3", k.arg3, false});
      if (type == DRAWTYPE_DRAWURL) l.columns.push_back({"arg4", k.arg4, false});
      break;
    }
    // An unknown type leaves the Listing empty; the text report then shows just its heading line
    // and the JSON an empty bars array.
    default:
      break;
  }
  return l;
}

// The comma inside the result is deliberate: it fills both the date and the time column, as in
// 2024-03-01,09:31:00.
std::string When(const KLINE_TIME* times, int i) {
  char buf[64];
  const KLINE_TIME t = times[i];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d,%02d:%02d:%02d", int{t.year}, int{t.month},
                int{t.day}, int{t.hour}, int{t.minute}, int{t.second});
  return buf;
}

// JSON has no empty value, so null is written out here where Number leaves the cell blank.
std::string JsonNumber(double v, int decimals) {
  return v == kNull ? std::string("null") : JsonNumberText(v, decimals);
}

std::string JsonTime(const KLINE_TIME* times, int i) {
  char buf[64];
  const KLINE_TIME t = times[i];
  std::snprintf(buf, sizeof buf, "\"%04d-%02d-%02d %02d:%02d:%02d\"", int{t.year}, int{t.month},
                int{t.day}, int{t.hour}, int{t.minute}, int{t.second});
  return buf;
}

}  // namespace

// Returns members without the enclosing braces, so the caller can add its own beside them.
// Non-null series and tower arrays must hold at least barCount entries, since their lengths cannot
// be checked here.
std::string DrawingJsonMembers(const FORMULA_FUNCTION_OUTPUT* b, const KLINE_TIME* times, int barCount,
                               long firstBar, int decimals) {
  if (b == nullptr) return "\"drawType\":null,\"drawTypeName\":null,\"fixed\":[],\"bars\":[]";
  // Without times no bar can be labelled, so the bars are dropped, while the fixed lines are still
  // written.
  if (times == nullptr) barCount = 0;
  // Clamped to 0..barCount before the narrowing cast: with 300 bars, -5 gives 0 and 500 gives 300,
  // which makes the loop run zero times.
  const int from = firstBar < 0 ? 0 : (firstBar > barCount ? barCount : static_cast<int>(firstBar));
  const uint32_t type = b->drawType;
  std::string j = "\"drawType\":" + std::to_string(unsigned{type}) +
                  ",\"drawTypeName\":" + JsonString(DrawTypeName(type)) + ",\"fixed\":[";
  const Listing l = Describe(b, decimals);
  for (size_t k = 0; k < l.fixed.size(); ++k) {
    if (k > 0) j += ',';
    j += JsonString(l.fixed[k]);
  }
  j += "],\"bars\":[";
  bool first = true;
  for (int i = from; i < barCount; ++i) {
    std::string bar;
    if (l.towers != nullptr) {
      const TOWER_RECORD t = l.towers[i];
      // Tower records have no null test, so each bar from the first one on is listed. The piece
      // starts with a comma because the time member is put before it.
      bar = ",\"state\":" + std::to_string(int{t.state}) + ",\"upper\":" + JsonNumber(t.upper, decimals) +
            ",\"middle\":" + JsonNumber(t.middle, decimals) + ",\"lower\":" + JsonNumber(t.lower, decimals);
    } else {
      bool carries = false;
      // A row needs a non-null value in at least one marking column; the others are then printed
      // along with it.
      for (const Column& c : l.columns) carries = carries || (c.marks && c.values != nullptr && c.values[i] != kNull);
      if (!carries) continue;
      for (const Column& c : l.columns) {
        bar += ',';
        bar += JsonString(c.name);
        bar += ':';
        bar += c.values != nullptr ? JsonNumber(c.values[i], decimals) : std::string("null");
      }
      if (l.textList != nullptr) {
        const size_t at = static_cast<size_t>(i);
        // The list carries its own size and may be shorter than the bars; the rest get null.
        bar += ",\"text\":" + (at < l.textList->size() ? JsonString(Utf8((*l.textList)[at])) : std::string("null"));
      }
    }
    // Skipped bars make the index useless for placing commas, hence the flag.
    if (!first) j += ',';
    j += "{\"time\":";
    j += JsonTime(times, i);
    j += bar;
    j += '}';
    first = false;
  }
  return j + "]";
}

const char* DrawTypeName(uint32_t drawType) {
  // The type is unsigned, so one comparison covers all values outside the table.
  return drawType < DRAWTYPE_COUNT ? kNames[drawType] : "?";
}

void WriteDrawingReport(std::FILE* out, const std::vector<const FORMULA_FUNCTION_OUTPUT*>& blocks,
                        const KLINE_TIME* times, int barCount, long firstBar, int decimals) {
  if (out == nullptr || blocks.empty()) return;
  if (times == nullptr) barCount = 0;
  const int from = firstBar < 0 ? 0 : (firstBar > barCount ? barCount : static_cast<int>(firstBar));
  std::fputs("# drawing outputs\n", out);
  int number = 0;
  for (const FORMULA_FUNCTION_OUTPUT* b : blocks) {
    // Counted before the null test, so the numbers match the positions in blocks even when one is
    // missing.
    ++number;
    if (b == nullptr) {
      std::fprintf(out, "drawing %d: (no block)\n", number);
      continue;
    }
    const uint32_t type = b->drawType;
    std::fprintf(out, "drawing %d: %s (draw type %u)\n", number, DrawTypeName(type), unsigned{type});
    const Listing l = Describe(b, decimals);
    for (const std::string& f : l.fixed) std::fprintf(out, "  %s\n", f.c_str());
    if (l.towers != nullptr) {
      std::fputs("  date,time,state,upper,middle,lower\n", out);
      for (int i = from; i < barCount; ++i) {
        const TOWER_RECORD t = l.towers[i];
        std::fprintf(out, "  %s,%d,%s,%s,%s\n", When(times, i).c_str(), int{t.state},
                     Number(t.upper, decimals).c_str(), Number(t.middle, decimals).c_str(),
                     Number(t.lower, decimals).c_str());
      }
      continue;
    }
    // Blocks with fixed lines alone get no table, not even a heading.
    if (l.columns.empty() && l.textList == nullptr) continue;
    std::string head = "  date,time";
    for (const Column& c : l.columns) head += "," + c.name;
    if (l.textList != nullptr) head += ",text";
    std::fprintf(out, "%s\n", head.c_str());
    for (int i = from; i < barCount; ++i) {
      bool carries = false;
      for (const Column& c : l.columns) carries = carries || (c.marks && c.values != nullptr && c.values[i] != kNull);
      if (!carries) continue;
      std::string row = "  " + When(times, i);
      for (const Column& c : l.columns) {
        row += ',';
        if (c.values != nullptr) row += Number(c.values[i], decimals);
      }
      if (l.textList != nullptr) {
        const size_t at = static_cast<size_t>(i);
        row += ',';
        // The separator is already written, so a bar beyond the list's end keeps an empty text
        // cell.
        if (at < l.textList->size()) row += Cell(Utf8((*l.textList)[at]));
      }
      std::fprintf(out, "%s\n", row.c_str());
    }
  }
}

}  // namespace lumo_host
