// Row of table formula -> FORMULA record.
#include "store/FormulaRecord.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "FormulaStore.h"
#include "runtime/BoundedFormat.h"
#include "store/ParamText.h"
#include "store/QueryTable.h"

FORMULA* RecordBlocks::NewRecord() {
  void* p = owner_ != nullptr ? owner_->AllocBlock(sizeof(FORMULA), &VQHELPER::DestroyNothing)
                              : std::malloc(sizeof(FORMULA));
  if (p == nullptr) throw std::bad_alloc();
  std::memset(p, 0, sizeof(FORMULA));
  return static_cast<FORMULA*>(p);
}

char* RecordBlocks::NewText(std::string_view text) {
  const size_t size = text.size() + 1;
  void* p = owner_ != nullptr ? owner_->AllocArray(1, static_cast<int>(size)) : std::calloc(size, 1);
  if (p == nullptr) throw std::bad_alloc();
  if (!text.empty()) std::memcpy(p, text.data(), text.size());
  return static_cast<char*>(p);
}

FORMULA_PARA* RecordBlocks::NewParams(const char* text, int* count) {
  if (owner_ != nullptr) return Str2Para(owner_, text, count);
  *count = 0;
  if (text == nullptr || text[0] == '\0') return nullptr;
  std::vector<FORMULA_PARA> kept;
  const size_t items = ParseParaItems(text, &kept);
  void* p = std::calloc(items, sizeof(FORMULA_PARA));
  if (p == nullptr) throw std::bad_alloc();
  if (!kept.empty()) std::memcpy(p, kept.data(), kept.size() * sizeof(FORMULA_PARA));
  *count = static_cast<int>(kept.size());
  return static_cast<FORMULA_PARA*>(p);
}

namespace {

void FillFromRow(const CQueryTable& table, RecordBlocks& blocks, bool readFid, FORMULA* f) {
  f->fid = readFid ? table.IntByName("fid") : -1;
  f->type = table.IntByName("type");
  CopyBounded(f->name, sizeof f->name, table.TextByName("name"));
  f->subtype = table.IntByName("subtype");
  CopyBounded(f->des, sizeof f->des, table.TextByName("des"));
  f->drawtype = table.IntByName("drawtype");
  int paracount = 0;
  const std::string para = table.TextByName("para");
  f->para = blocks.NewParams(para.c_str(), &paracount);
  f->paracount = paracount;
  f->src = blocks.NewText(table.TextByName("src"));
  // The y positions go through aligned copies: the record's arrays are packed.
  double ypos[10] = {};
  const std::string yposText = table.TextByName("ypos");
  f->yposcount = yposText.empty() ? 0 : Str2YPos(yposText.c_str(), ypos, 10);
  std::memcpy(reinterpret_cast<char*>(f) + offsetof(FORMULA, ypos), ypos, sizeof ypos);
  double ypos2[4] = {};
  const std::string ypos2Text = table.TextByName("ypos2");
  f->ypos2count = ypos2Text.empty() ? 0 : Str2YPos(ypos2Text.c_str(), ypos2, 4);
  std::memcpy(reinterpret_cast<char*>(f) + offsetof(FORMULA, ypos2), ypos2, sizeof ypos2);
  f->pwd = blocks.NewText(table.TextByName("pwd"));
  f->paratip = blocks.NewText(table.TextByName("paratip"));
  f->help = blocks.NewText(table.TextByName("help"));
  f->flag = blocks.NewText(table.TextByName("flag"));
  f->extraprops = nullptr;
}

}  // namespace


FORMULA* RecordFromRow(const CQueryTable& table, RecordBlocks& blocks, bool readFid) {
  FORMULA* f = blocks.NewRecord();
  try {
    FillFromRow(table, blocks, readFid, f);
  } catch (...) {
    // Registered blocks go with their registry; heap blocks are released here.
    if (blocks.Owner() == nullptr) FORMULA_DB_ReleaseFormula(f);
    throw;
  }
  return f;
}

void FORMULA_DB_ReleaseFormula(FORMULA* f) {
  if (f == nullptr) return;
  std::free(f->para);
  std::free(f->pwd);
  std::free(f->src);
  std::free(f->paratip);
  std::free(f->help);
  std::free(f->flag);
  FORMULA_DB_ReleaseExtraProps(f->extraprops);
  std::free(f);
}
