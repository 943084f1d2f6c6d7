// Formula files (.fml): an SQLite database holding one table formula with one row.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "CoreState.h"
#include "FormulaStore.h"
#include "runtime/BoundedFormat.h"
#include "runtime/CaseFold.h"
#include "runtime/Clock.h"
#include "runtime/TextCodec.h"
#include "store/ExportTemp.h"
#include "store/FormulaCipher.h"
#include "store/FormulaList.h"
#include "store/FormulaRecord.h"
#include "store/FormulaSave.h"
#include "store/QueryTable.h"
#include "store/SqlStatement.h"
#include "store/StoreConnection.h"
#include "store/StoreVersion.h"
#include "store/StoreGuard.h"

namespace {

constexpr char kCreateFormulaTable[] =
    "CREATE TABLE [formula] ([fid] INTEGER PRIMARY KEY, [type] INTEGER, [name] TEXT, [subtype] "
    "INTEGER, [des] TEXT, [drawtype] INTEGER, [para] TEXT, [src] TEXT, [ypos] TEXT, [ypos2] TEXT, "
    "[pwd] TEXT, [paratip] TEXT, [help] TEXT, [flag] TEXT, UNIQUE([type], [name]));";
constexpr char kNoFile[] = "公式文件不存在,无法导入!";
constexpr char kBadFormat[] = "公式文件格式不正确";
constexpr int kMaxImportedText = 16 * 1024 * 1024;
// A read of a formula file that runs longer than this is interrupted.
constexpr uint32_t kImportTimeLimitMs = 3000;
// The columns of the store's formula table, fid first; a formula file has no other.
constexpr const char* kFormulaColumns[] = {"fid", "type", "name", "subtype", "des", "drawtype", "para",
                                           "src", "ypos", "ypos2", "pwd", "paratip", "help", "flag"};
// Without these a row is no formula (its order, its name, its source).
constexpr const char* kRequiredColumns[] = {"fid", "name", "src"};
constexpr char kDuplicate[] = "同名公式已经存在,无法导入!";

std::string Utf8Path(const char16_t* path) {
  return path == nullptr ? std::string() : WideToUtf8(std::u16string_view(path));
}

// The store version that decides the protected form of a formula file's texts, the same
// for export and import. When neither the process nor the store can tell, the formula is
// written protected rather than in clear (and on import only a protected form is decrypted).
int FileVersion() {
  int version = FORMULA_GetVersion();
  if (version < 0) version = FORMULA_DB_GetDBVersion();
  return version < 0 ? kProtectedFormVersion : version;
}

// Interrupts a read of a formula file once it has run past the time limit.
int InterruptLateRead(void* startTick) {
  const uint32_t elapsed = GetTickCount32() - *static_cast<const uint32_t*>(startTick);
  return elapsed > kImportTimeLimitMs ? 1 : 0;
}

bool IsFormulaColumn(std::string_view name) {
  for (const char* c : kFormulaColumns)
    if (GbkEqualNoCase(name, c)) return true;
  return false;
}

// Checks the formula table of a file before any row is read: an ordinary table (no view,
// trigger or virtual table under that name) whose columns are all columns of the store's
// definition, none generated or hidden, fid, name and src among them. Gives the select of
// the row's columns (fid is not read), or an empty text with *rc set to an SQLite error
// (the caller reports its message) or left SQLITE_OK for a file that is no formula file.
std::string CheckFormulaTable(sqlite3* db, int* rc) {
  *rc = SQLITE_OK;
  bool missing = false;
  {
    SqlStatement query(db, "select type, sql from sqlite_master where name='formula' collate nocase");
    CQueryTable kind;
    if ((*rc = kind.Load(query)) != SQLITE_OK) return std::string();
    missing = kind.nRow == 0;
    const std::string sql = kind.TextByName("sql");
    if (!missing && (kind.nRow != 1 || kind.TextByName("type") != "table" ||
                     GbkEqualNoCase(std::string_view(sql).substr(0, 14), "CREATE VIRTUAL")))
      return std::string();
  }
  if (missing) {
    // No such object: SQLite's own message for the missing table (once the query above is
    // finalised, which would reset the connection's message).
    *rc = RunSql(db, "select 1 from formula");
    if (*rc == SQLITE_OK) *rc = SQLITE_ERROR;
    return std::string();
  }
  SqlStatement pragma(db, "select name, hidden from pragma_table_xinfo('formula')");
  CQueryTable columns;
  if ((*rc = columns.Load(pragma)) != SQLITE_OK) return std::string();
  std::vector<std::string> present;
  for (; columns.currentRow < columns.nRow; columns.NextRow()) {
    const std::string name = columns.TextByName("name");
    if (columns.IntByName("hidden") != 0 || !IsFormulaColumn(name)) return std::string();
    present.push_back(name);
  }
  auto has = [&](const char* column) {
    for (const std::string& p : present)
      if (GbkEqualNoCase(p, column)) return true;
    return false;
  };
  for (const char* column : kRequiredColumns)
    if (!has(column)) return std::string();
  std::string select = "select ";
  bool first = true;
  for (const char* column : kFormulaColumns) {
    if (std::string_view(column) == "fid" || !has(column)) continue;
    if (!first) select += ", ";
    select += "\"";
    select += column;
    select += "\"";
    first = false;
  }
  // Exactly one row is wanted: a third is never read.
  select += " from formula order by fid asc limit 2";
  return select;
}

// A text of the file's row that the record's fixed fields would cut: the file is refused
// rather than imported as another formula. Empty when every text fits.
std::string OverlongText(const CQueryTable& table) {
  auto length = [&](const char* column) {
    const char* v = table.GetValueByName(column);
    return v == nullptr ? size_t{0} : std::strlen(v);
  };
  const size_t name = length("name");
  if (name > sizeof(FORMULA::name) - 1) {
    return FormatString("公式名称长%d字节,超过%d字节的上限,无法导入!", static_cast<int>(name),
                        static_cast<int>(sizeof(FORMULA::name) - 1));
  }
  const size_t des = length("des");
  if (des > sizeof(FORMULA::des) - 1) {
    return FormatString("公式描述长%d字节,超过%d字节的上限,无法导入!", static_cast<int>(des),
                        static_cast<int>(sizeof(FORMULA::des) - 1));
  }
  // The parameter items that are read (25 fields), as the parameter reader splits them.
  const char* para = table.GetValueByName("para");
  std::vector<std::string> items, fields;
  SplitString(para == nullptr ? "" : para, ';', &items);
  for (const std::string& item : items) {
    fields.clear();
    SplitString(item.c_str(), ',', &fields);
    if (fields.size() == 25 && fields[0].size() > sizeof(FORMULA_PARA::name) - 1) {
      return FormatString("参数名长%d字节,超过%d字节的上限,无法导入!", static_cast<int>(fields[0].size()),
                          static_cast<int>(sizeof(FORMULA_PARA::name) - 1));
    }
  }
  return std::string();
}

}  // namespace

bool ExportFormula(FORMULA* f, const char16_t* destPath, char* err) {
  return GuardStoreCall(false, err, kStoreErrSize, [&]() -> bool {
    if (f == nullptr) {
      WriteStoreError(err, kStoreErrSize, "公式为空");
      return false;
    }
    const std::string dest = Utf8Path(destPath);
    if (dest.empty()) {
      WriteStoreError(err, kStoreErrSize, sqlite3_errstr(SQLITE_CANTOPEN));
      return false;
    }
    // The store itself, under this name or another: replacing it would lose every formula.
    if (IsOpenStoreFile(dest)) {
      FormatBounded(err, kStoreErrSize, "导出目标就是打开的公式库文件,未写入任何内容:%s", dest.c_str());
      return false;
    }
    // Temporary files of exports that died in this folder go first.
    RemoveStaleExportFiles(FolderOf(dest));
    // A file of its own beside the destination, renamed into place at the end: the
    // destination holds its old bytes or the whole new file, never part of one.
    ExportTempFile temp;
    if (!temp.Create(dest)) {
      WriteStoreError(err, kStoreErrSize, sqlite3_errstr(SQLITE_CANTOPEN));
      return false;
    }
    RunExportStepHook(0);

    sqlite3* opened = OpenDatabaseAt(temp.path(), SQLITE_OPEN_READWRITE, err, kStoreErrSize);
    if (opened == nullptr) return false;
    StoreConnection db(opened);
    // The file is private until the rename: its rollback journal stays in memory, so no
    // journal file is ever left beside it.
    RunSql(db.get(), "PRAGMA journal_mode=MEMORY");
    const int rc = sqlite3_exec(db.get(), kCreateFormulaTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      FormatBounded(err, kStoreErrSize, "msg:%s code:%d", sqlite3_errmsg(db.get()), rc);
      return false;
    }
    RunExportStepHook(1);
    // The file holds the formula without its line properties; the caller's record is not touched.
    FORMULA copy;
    std::memcpy(&copy, f, sizeof copy);
    copy.fid = -1;
    copy.extraprops = nullptr;
    if (!SaveFormulaOnConnection(&copy, err, db.get(), FileVersion(), false)) return false;
    RunExportStepHook(2);
    if (db.Close() != SQLITE_OK) {
      WriteStoreError(err, kStoreErrSize, sqlite3_errstr(SQLITE_IOERR));
      return false;
    }
    RunExportStepHook(3);
    if (!temp.RenameTo(dest)) {
      FormatBounded(err, kStoreErrSize, "公式文件写入失败:%s", std::strerror(errno));
      return false;
    }
    return true;
  });
}

FORMULA* ImportFormula(const char16_t* fmlPath, char* err) {
  return GuardStoreCall(static_cast<FORMULA*>(nullptr), err, kStoreErrSize, [&]() -> FORMULA* {
    const std::string path = Utf8Path(fmlPath);
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(std::filesystem::path(path), ec)) {
      WriteStoreError(err, kStoreErrSize, kNoFile);
      return nullptr;
    }
    char listErr[kStoreErrSize] = {};
    CFormulaList* list = FORMULA_DB_GetFormulaList(listErr, static_cast<int>(sizeof listErr));
    if (list == nullptr) {
      // Without the formula list there is no owner for the record.
      WriteStoreError(err, kStoreErrSize, listErr);
      return nullptr;
    }

    // A file from outside: read-only, defensive, and its schema is not trusted.
    sqlite3* opened = OpenDatabaseAt(path, SQLITE_OPEN_READONLY, err, kStoreErrSize);
    if (opened == nullptr) return nullptr;
    StoreConnection db(opened);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    // No text of a formula comes near this; a larger one (stored, or made by a generated
    // column of a small file) is refused instead of being copied around.
    sqlite3_limit(db.get(), SQLITE_LIMIT_LENGTH, kMaxImportedText);

    // Bounded work: every read is interrupted past the time limit.
    uint32_t startTick = GetTickCount32();
    sqlite3_progress_handler(db.get(), 1000, &InterruptLateRead, &startTick);
    // A text too long for the limit, or a read interrupted, means no formula file.
    auto failRead = [&](int rc) {
      if (rc == SQLITE_TOOBIG || rc == SQLITE_INTERRUPT) {
        WriteStoreError(err, kStoreErrSize, kBadFormat);
      } else {
        WriteDbError(err, kStoreErrSize, db.get());
      }
    };

    int rc = SQLITE_OK;
    const std::string select = CheckFormulaTable(db.get(), &rc);
    if (select.empty()) {
      if (rc != SQLITE_OK) {
        failRead(rc);
      } else {
        WriteStoreError(err, kStoreErrSize, kBadFormat);
      }
      return nullptr;
    }
    CQueryTable table;
    {
      SqlStatement query(db.get(), select.c_str());
      if ((rc = table.Load(query)) != SQLITE_OK) {
        failRead(rc);
        return nullptr;
      }
    }
    // One row, with a name and a source (SQL NULL is not an empty formula).
    if (table.nRow != 1 || table.GetValueByName("name") == nullptr || table.GetValueByName("src") == nullptr) {
      WriteStoreError(err, kStoreErrSize, kBadFormat);
      return nullptr;
    }
    if (const std::string overlong = OverlongText(table); !overlong.empty()) {
      WriteStoreError(err, kStoreErrSize, overlong);
      return nullptr;
    }
    const int version = FileVersion();
    FORMULA* f = nullptr;
    try {
      std::lock_guard<std::mutex> guard(FormulaListMutex());
      RecordBlocks blocks(&list->registry);
      f = RecordFromRow(table, blocks, false);
      if (version >= kProtectedFormVersion) DecryptFormulaText(f, &list->registry, false);
    } catch (const std::bad_alloc&) {
      WriteStoreError(err, kStoreErrSize, kOutOfMemory);
      return nullptr;
    }
    db.Close();
    if (IsFormulaExist(list, f->type, f->name, -1)) WriteStoreError(err, kStoreErrSize, kDuplicate);
    return f;
  });
}
