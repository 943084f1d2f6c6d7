// Output-line properties: table dec, one row per output line of a formula.
#include "store/ExtraProps.h"

#include <cstring>

#include "FormulaStore.h"
#include "runtime/BoundedFormat.h"
#include "runtime/Numbers.h"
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

}  // namespace

FormulaExtraPropMap* ReadExtraProps(sqlite3* db, int fid, VQHELPER::CAllocRegistry* owner) {
  SqlStatement query(db, "SELECT * FROM dec WHERE fid = ?;");
  query.Int(1, fid);
  CQueryTable table;
  if (table.Load(query) != SQLITE_OK || table.nRow < 1) return nullptr;
  FormulaExtraPropMap* map =
      owner != nullptr ? owner->New<FormulaExtraPropMap>() : new FormulaExtraPropMap;
  for (; table.currentRow < table.nRow; table.NextRow()) {
    FORMULA_EXTRAPROP r;
    std::memset(&r, 0, sizeof r);
    CopyBounded(r.line_name, sizeof r.line_name, table.TextByName("line_name"));
    r.line_type = table.IntByName("line_type");
    r.line_color_type = table.IntByName("line_color_type");
    r.line_color = table.IntByName("line_color");
    r.line_width = table.IntByName("line_width");
    r.line_dist_type = table.IntByName("line_dist_type");
    r.line_dist = table.RealByName("line_dist");
    CopyBounded(r.s_prop1, sizeof r.s_prop1, table.TextByName("s_prop1"));
    CopyBounded(r.s_prop2, sizeof r.s_prop2, table.TextByName("s_prop2"));
    CopyBounded(r.s_prop3, sizeof r.s_prop3, table.TextByName("s_prop3"));
    r.i_prop1 = table.IntByName("i_prop1");
    r.i_prop2 = table.IntByName("i_prop2");
    r.i_prop3 = table.IntByName("i_prop3");
    r.f_prop1 = table.RealByName("f_prop1");
    r.f_prop2 = table.RealByName("f_prop2");
    r.f_prop3 = table.RealByName("f_prop3");
    FORMULA_EXTRAPROP* record = NewRecord(owner);
    std::memcpy(record, &r, sizeof r);
    FORMULA_EXTRAPROP*& slot = (*map)[std::string(r.line_name)];
    if (slot != nullptr) DropRecord(owner, slot);
    slot = record;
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
