// Output-line properties: table dec, one row per output line of a formula.
#include "store/ExtraProps.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "FormulaStore.h"
#include "runtime/BoundedFormat.h"
#include "runtime/CaseFold.h"
#include "runtime/Numbers.h"
#include "store/ListBlocks.h"
#include "store/QueryTable.h"
#include "store/Savepoint.h"
#include "store/SqlStatement.h"
#include "store/StoreConnection.h"
#include "store/StoreGuard.h"

namespace {

std::string_view FieldText(const char* field, size_t width) {
  return std::string_view(field, strnlen(field, width));
}

// Reals of dec carry five decimals.
double FiveDecimals(double v) { return ParseDouble(FormatFixed(v, 5)); }

FORMULA_EXTRAPROP* NewRecord(VQHELPER::CAllocRegistry* owner) {
  if (owner != nullptr)
    return static_cast<FORMULA_EXTRAPROP*>(owner->AllocArray(sizeof(FORMULA_EXTRAPROP), 1));
  auto* record = new FORMULA_EXTRAPROP;
  std::memset(record, 0, sizeof *record);
  return record;
}

void DropRecord(VQHELPER::CAllocRegistry* owner, FORMULA_EXTRAPROP* record) {
  if (owner != nullptr) {
    owner->FreeBlock(record);
  } else {
    delete record;
  }
}

// The columns of a dec row that a record takes, in the order PropFromCells reads them.
constexpr const char* kPropColumns[] = {"line_name", "line_type", "line_color_type", "line_color", "line_width",
                                        "line_dist_type", "line_dist", "s_prop1", "s_prop2", "s_prop3", "i_prop1",
                                        "i_prop2", "i_prop3", "f_prop1", "f_prop2", "f_prop3"};
constexpr size_t kPropColumnCount = sizeof kPropColumns / sizeof kPropColumns[0];

// One dec row by the reading rules of the store, from the texts of the columns above (null
// for an absent column or SQL NULL).
FORMULA_EXTRAPROP PropFromCells(const char* const (&cells)[kPropColumnCount]) {
  auto text = [&](size_t i) { return std::string_view(cells[i] == nullptr ? "" : cells[i]); };
  FORMULA_EXTRAPROP r;
  std::memset(&r, 0, sizeof r);
  CopyBounded(r.line_name, sizeof r.line_name, text(0));
  r.line_type = CQueryTable::IntOf(cells[1]);
  r.line_color_type = CQueryTable::IntOf(cells[2]);
  r.line_color = CQueryTable::IntOf(cells[3]);
  r.line_width = CQueryTable::IntOf(cells[4]);
  r.line_dist_type = CQueryTable::IntOf(cells[5]);
  r.line_dist = CQueryTable::RealOf(cells[6]);
  CopyBounded(r.s_prop1, sizeof r.s_prop1, text(7));
  CopyBounded(r.s_prop2, sizeof r.s_prop2, text(8));
  CopyBounded(r.s_prop3, sizeof r.s_prop3, text(9));
  r.i_prop1 = CQueryTable::IntOf(cells[10]);
  r.i_prop2 = CQueryTable::IntOf(cells[11]);
  r.i_prop3 = CQueryTable::IntOf(cells[12]);
  r.f_prop1 = CQueryTable::RealOf(cells[13]);
  r.f_prop2 = CQueryTable::RealOf(cells[14]);
  r.f_prop3 = CQueryTable::RealOf(cells[15]);
  return r;
}

// The same by column name; cell(name) gives a column's text or null.
template <class Cell>
FORMULA_EXTRAPROP PropFromRow(const Cell& cell) {
  const char* cells[kPropColumnCount];
  for (size_t i = 0; i < kPropColumnCount; ++i) cells[i] = cell(kPropColumns[i]);
  return PropFromCells(cells);
}

// The map of a formula's rows in result order: each record under its line name, a later row
// with the same line name in place of the earlier one.
FormulaExtraPropMap* MakeExtraPropMap(const std::vector<FORMULA_EXTRAPROP>& rows,
                                      VQHELPER::CAllocRegistry* owner) {
  FormulaExtraPropMap* map =
      owner != nullptr ? owner->New<FormulaExtraPropMap>() : new FormulaExtraPropMap;
  for (const FORMULA_EXTRAPROP& r : rows) {
    FORMULA_EXTRAPROP* record = NewRecord(owner);
    std::memcpy(record, &r, sizeof r);
    FORMULA_EXTRAPROP*& slot = (*map)[std::string(r.line_name)];
    if (slot != nullptr) DropRecord(owner, slot);
    slot = record;
  }
  return map;
}

// SQLite's affinity rules for a declared column type: TEXT affinity when the type names no
// INT but CHAR, CLOB or TEXT.
bool HasTextAffinity(std::string type) {
  for (char& c : type)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (type.find("INT") != std::string::npos) return false;
  return type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
         type.find("TEXT") != std::string::npos;
}

// The fid that the query "where fid = ?" with an integer bound would match a dec row's fid
// cell to, or false when it matches none: an integer or an integral real compare as numbers;
// a text only in a column of TEXT affinity (the bound integer is then compared as its
// decimal text); anything else never.
bool MatchedFid(sqlite3_stmt* stmt, int col, bool textAffinity, int* fid) {
  switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER: {
      const sqlite3_int64 v = sqlite3_column_int64(stmt, col);
      if (v < INT32_MIN || v > INT32_MAX) return false;
      *fid = static_cast<int>(v);
      return true;
    }
    case SQLITE_FLOAT: {
      const double v = sqlite3_column_double(stmt, col);
      if (!(v >= INT32_MIN && v <= INT32_MAX) || v != std::trunc(v)) return false;
      *fid = TruncToInt32(v);
      return true;
    }
    case SQLITE_TEXT: {
      if (!textAffinity) return false;
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
      const int bytes = sqlite3_column_bytes(stmt, col);
      if (t == nullptr || bytes < 1 || bytes > 11) return false;
      const std::string text(t, static_cast<size_t>(bytes));
      const long v = ParseLong(text);
      if (v < INT32_MIN || v > INT32_MAX || std::to_string(v) != text) return false;
      *fid = static_cast<int>(v);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

FormulaExtraPropMap* ReadExtraProps(sqlite3* db, int fid, VQHELPER::CAllocRegistry* owner) {
  SqlStatement query(db, "SELECT * FROM dec WHERE fid = ?;");
  query.Int(1, fid);
  CQueryTable table;
  if (table.Load(query) != SQLITE_OK || table.nRow < 1) return nullptr;
  std::vector<FORMULA_EXTRAPROP> rows;
  rows.reserve(static_cast<size_t>(table.nRow));
  for (; table.currentRow < table.nRow; table.NextRow())
    rows.push_back(PropFromRow([&](const char* name) { return table.GetValueByName(name); }));
  return MakeExtraPropMap(rows, owner);
}

void ExtraPropIndex::Load(sqlite3* db) {
  byFid_.clear();
  fallback_ = false;
  bool textAffinity = false;
  {
    SqlStatement info(db, "select type from pragma_table_info('dec') where name = 'fid' collate nocase");
    if (info.Step() == SQLITE_ROW) {
      const unsigned char* type = sqlite3_column_text(info.Handle(), 0);
      textAffinity = HasTextAffinity(type == nullptr ? "" : reinterpret_cast<const char*>(type));
    }
  }
  // Every row in one pass, in the order the query of one fid gives its rows.
  SqlStatement query(db, "SELECT * FROM dec ORDER BY rowid;");
  if (query.Status() != SQLITE_OK) {
    // No table dec reads as no properties; a dec without rowid (a WITHOUT ROWID table, a
    // view) is read formula by formula.
    SqlStatement exists(db, "select count(*) from sqlite_master where name = 'dec' collate nocase");
    fallback_ = exists.Step() == SQLITE_ROW && sqlite3_column_int(exists.Handle(), 0) > 0;
    return;
  }
  sqlite3_stmt* stmt = query.Handle();
  const int cols = sqlite3_column_count(stmt);
  std::vector<std::string> names;
  for (int c = 0; c < cols; ++c) {
    const char* name = sqlite3_column_name(stmt, c);
    names.emplace_back(name == nullptr ? "" : name);
  }
  // Cells by column name as the reader of one fid reads them: the first column of that name.
  auto indexOf = [&](const char* name) {
    for (int c = 0; c < cols; ++c)
      if (GbkEqualNoCase(names[static_cast<size_t>(c)], name)) return c;
    return -1;
  };
  const int fidCol = indexOf("fid");
  if (fidCol < 0) return;  // "where fid = ?" fails: no properties
  int columnOf[kPropColumnCount];
  for (size_t i = 0; i < kPropColumnCount; ++i) columnOf[i] = indexOf(kPropColumns[i]);
  int rc;
  while ((rc = query.Step()) == SQLITE_ROW) {
    int fid = 0;
    if (!MatchedFid(stmt, fidCol, textAffinity, &fid)) continue;
    const char* cells[kPropColumnCount];
    for (size_t i = 0; i < kPropColumnCount; ++i)
      cells[i] = columnOf[i] < 0 ? nullptr : reinterpret_cast<const char*>(sqlite3_column_text(stmt, columnOf[i]));
    byFid_[fid].push_back(PropFromCells(cells));
  }
  if (rc != SQLITE_DONE) {
    // A read that failed part way: each formula's own query decides, as it would have.
    byFid_.clear();
    fallback_ = true;
  }
}

FormulaExtraPropMap* ExtraPropIndex::MapFor(sqlite3* db, int fid, VQHELPER::CAllocRegistry* owner) const {
  if (fallback_) return ReadExtraProps(db, fid, owner);
  auto it = byFid_.find(fid);
  if (it == byFid_.end()) return nullptr;
  return MakeExtraPropMap(it->second, owner);
}

FormulaExtraPropMap* ExtraPropIndex::MapFor(sqlite3* db, int fid, ListBlocks& blocks) const {
  if (fallback_) return ReadExtraProps(db, fid, blocks.Owner());
  auto it = byFid_.find(fid);
  if (it == byFid_.end()) return nullptr;
  FormulaExtraPropMap* map = blocks.NewPropMap();
  for (const FORMULA_EXTRAPROP& r : it->second) {
    // A later row of the same line name takes the earlier one's place; the earlier record
    // stays in the list's blocks.
    void* record = blocks.NewBytes(sizeof r);
    std::memcpy(record, &r, sizeof r);
    (*map)[std::string(r.line_name)] = static_cast<FORMULA_EXTRAPROP*>(record);
  }
  return map;
}

int WriteExtraProps(sqlite3* db, int fid, int type, const char* name, const FormulaExtraPropMap* props) {
  {
    SqlStatement remove(db, "delete from dec where fid=?;");
    remove.Int(1, fid);
    const int rc = remove.Run();
    if (rc != SQLITE_OK) return rc;
  }
  if (props == nullptr || props->empty()) return SQLITE_OK;
  SqlStatement insert(db,
                      "INSERT INTO dec VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,"
                      "?16,?17,?18,?19);");
  if (insert.Status() != SQLITE_OK) return insert.Status();
  const std::string_view formulaName = FieldText(name == nullptr ? "" : name, sizeof(FORMULA::name));
  for (const auto& entry : *props) {
    if (entry.second == nullptr) continue;
    FORMULA_EXTRAPROP r;
    std::memcpy(&r, entry.second, sizeof r);
    sqlite3_reset(insert.Handle());
    insert.Int(1, fid).Int(2, type).Text(3, formulaName);
    insert.Text(4, FieldText(r.line_name, sizeof r.line_name));
    insert.Int(5, r.line_type).Int(6, r.line_color_type).Int(7, r.line_color);
    insert.Int(8, r.line_width).Int(9, r.line_dist_type).Real(10, FiveDecimals(r.line_dist));
    insert.Text(11, FieldText(r.s_prop1, sizeof r.s_prop1));
    insert.Text(12, FieldText(r.s_prop2, sizeof r.s_prop2));
    insert.Text(13, FieldText(r.s_prop3, sizeof r.s_prop3));
    insert.Int(14, r.i_prop1).Int(15, r.i_prop2).Int(16, r.i_prop3);
    insert.Real(17, FiveDecimals(r.f_prop1)).Real(18, FiveDecimals(r.f_prop2));
    insert.Real(19, FiveDecimals(r.f_prop3));
    const int rc = insert.Run();
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

bool SaveFormulaExtraPropToDB(sqlite3* db, FORMULA* f, FormulaExtraPropMap* props, char* err) {
  return GuardStoreCall(false, err, kStoreErrSize, [&]() -> bool {
    if (f == nullptr) {
      WriteStoreError(err, kStoreErrSize, "公式为空");
      return false;
    }
    StoreConnection own(db == nullptr ? OpenStore(err, kStoreErrSize) : nullptr);
    sqlite3* conn = db != nullptr ? db : own.get();
    if (conn == nullptr) return false;
    Savepoint savepoint(conn, "lumo_dec");
    int rc = savepoint.Status();
    if (rc == SQLITE_OK) rc = WriteExtraProps(conn, f->fid, f->type, f->name, props);
    if (rc == SQLITE_OK) rc = savepoint.Commit();
    if (rc != SQLITE_OK) {
      WriteDbError(err, kStoreErrSize, conn);
      savepoint.Rollback();
      return false;
    }
    return true;
  });
}

FormulaExtraPropMap* ReadFormulaExtraPropFormDB(sqlite3* db, int fid, char* err) {
  return GuardStoreCall(static_cast<FormulaExtraPropMap*>(nullptr), err, kStoreErrSize, [&]() -> FormulaExtraPropMap* {
    StoreConnection own(db == nullptr ? OpenStore(err, kStoreErrSize) : nullptr);
    sqlite3* conn = db != nullptr ? db : own.get();
    if (conn == nullptr) return nullptr;
    return ReadExtraProps(conn, fid, nullptr);
  });
}

void FORMULA_DB_ReleaseExtraProps(FormulaExtraPropMap* props) {
  if (props == nullptr) return;
  for (auto& entry : *props) delete entry.second;
  delete props;
}
