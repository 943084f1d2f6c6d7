// Rows of table formula straight into list records.
#include "store/ListRowReader.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "FormulaStore.h"
#include "runtime/BoundedFormat.h"
#include "runtime/CLocale.h"
#include "runtime/CaseFold.h"
#include "store/ListBlocks.h"
#include "store/QueryTable.h"

namespace {

constexpr const char* kColumnNames[] = {"fid", "type", "name", "subtype", "des", "drawtype", "para", "src",
                                        "ypos", "ypos2", "pwd", "paratip", "help", "flag"};

std::string_view TextOf(const char* cell) { return cell == nullptr ? std::string_view() : std::string_view(cell); }

constexpr size_t kParaFields = 25;

// Str2Para of a non-empty parameter text, its array in the shared blocks: items split at
// ";", an item of exactly 25 fields split at "," kept, every other item dropped; the array
// has one zeroed record per item and the kept ones first. Each number is read where its
// field starts: strtod stops at the "," or ";" that ends it, as it stops at the end of the
// field alone.
FORMULA_PARA* ParamsOf(const char* text, int* count, ListBlocks& blocks) {
  size_t items = 1;
  for (const char* p = text; *p != '\0'; ++p) items += *p == ';';
  auto* params = static_cast<FORMULA_PARA*>(blocks.NewBytes(items * sizeof(FORMULA_PARA)));
  const locale_t c = CNumericLocale();
  int kept = 0;
  const char* item = text;
  for (;;) {
    const char* end = item;
    size_t commas = 0;
    while (*end != '\0' && *end != ';') commas += *end++ == ',';
    if (commas + 1 == kParaFields && end != item) {
      FORMULA_PARA p;
      std::memset(&p, 0, sizeof p);
      const char* field = item;
      const char* nameEnd = static_cast<const char*>(std::memchr(field, ',', static_cast<size_t>(end - field)));
      CopyBounded(p.name, sizeof p.name, std::string_view(field, static_cast<size_t>(nameEnd - field)));
      double numbers[kParaFields - 1];
      field = nameEnd + 1;
      for (size_t k = 0; k < kParaFields - 1; ++k) {
        numbers[k] = strtod_l(field, nullptr, c);
        if (k + 1 < kParaFields - 1) field = std::strchr(field, ',') + 1;
      }
      p.d0 = numbers[0];
      p.d1 = numbers[1];
      p.def = numbers[2];
      p.d3 = numbers[3];
      std::memcpy(reinterpret_cast<char*>(&p) + offsetof(FORMULA_PARA, value), numbers + 4, sizeof p.value);
      std::memcpy(static_cast<void*>(params + kept), &p, sizeof p);
      ++kept;
    }
    if (*end == '\0') break;
    item = end + 1;
  }
  *count = kept;
  return params;
}

}  // namespace

ListRowReader::ListRowReader(sqlite3_stmt* statement) : statement_(statement) {
  const int columns = sqlite3_column_count(statement);
  for (int c = 0; c < kColumns; ++c) {
    index_[c] = -1;
    const char* wanted = kColumnNames[c];
    for (int i = 0; i < columns; ++i) {
      const char* name = sqlite3_column_name(statement, i);
      if (name != nullptr && GbkEqualNoCase(name, wanted)) {
        index_[c] = i;
        break;
      }
    }
  }
}

const char* ListRowReader::Cell(Column c) const {
  if (index_[c] < 0) return nullptr;
  return reinterpret_cast<const char*>(sqlite3_column_text(statement_, index_[c]));
}

FORMULA* ListRowReader::Read(ListBlocks& blocks) const {
  FORMULA* f = blocks.NewRecord();
  f->fid = CQueryTable::IntOf(Cell(kFid));
  f->type = CQueryTable::IntOf(Cell(kType));
  CopyBounded(f->name, sizeof f->name, TextOf(Cell(kName)));
  f->subtype = CQueryTable::IntOf(Cell(kSubtype));
  CopyBounded(f->des, sizeof f->des, TextOf(Cell(kDes)));
  f->drawtype = CQueryTable::IntOf(Cell(kDrawtype));
  const char* para = Cell(kPara);
  int paracount = 0;
  f->para = para == nullptr || para[0] == '\0' ? nullptr : ParamsOf(para, &paracount, blocks);
  f->paracount = paracount;
  f->src = blocks.NewText(TextOf(Cell(kSrc)));
  // The y positions go through aligned copies: the record's arrays are packed.
  const char* ypos = Cell(kYpos);
  if (ypos != nullptr && ypos[0] != '\0') {
    double values[10] = {};
    f->yposcount = Str2YPos(ypos, values, 10);
    std::memcpy(reinterpret_cast<char*>(f) + offsetof(FORMULA, ypos), values, sizeof values);
  }
  const char* ypos2 = Cell(kYpos2);
  if (ypos2 != nullptr && ypos2[0] != '\0') {
    double values[4] = {};
    f->ypos2count = Str2YPos(ypos2, values, 4);
    std::memcpy(reinterpret_cast<char*>(f) + offsetof(FORMULA, ypos2), values, sizeof values);
  }
  f->pwd = blocks.NewText(TextOf(Cell(kPwd)));
  f->paratip = blocks.NewText(TextOf(Cell(kParatip)));
  f->help = blocks.NewText(TextOf(Cell(kHelp)));
  f->flag = blocks.NewText(TextOf(Cell(kFlag)));
  f->extraprops = nullptr;
  return f;
}
