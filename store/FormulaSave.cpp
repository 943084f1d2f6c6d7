// Saving formulas into the store.
#include "store/FormulaSave.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "CoreState.h"
#include "FormulaStore.h"
#include "runtime/BoundedFormat.h"
#include "store/ExtraProps.h"
#include "store/FormulaCipher.h"
#include "store/ParamText.h"
#include "store/Savepoint.h"
#include "store/SqlStatement.h"
#include "store/StoreConnection.h"
#include "store/StoreVersion.h"
#include "store/StoreGuard.h"

namespace {

// Writes formulas into the formula table, as a new row or over an existing one. SaveFormulaToDB
// and SaveFormulaListToDB open a connection and go through SaveFormulaToDBWithOpenHandle, which
// finds the store version, to SaveFormulaOnConnection, which does the writing. There the parameter
// and y-position texts are built first, then pwd and src may be swapped for their protected form,
// then the row and its line properties are written under one savepoint. The caller's record gets
// its new fid after the commit and its clear texts back on return.
constexpr char kInsertFormula[] = "INSERT INTO formula VALUES(NULL,?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13)";
// The update leaves type alone, so from name on its placeholders run one lower than the insert's:
// ?13 is fid here but flag there.
constexpr char kUpdateFormula[] =
    "UPDATE formula SET name=?1,subtype=?2,des=?3,drawtype=?4,para=?5,src=?6,ypos=?7,ypos2=?8,"
    "pwd=?9,paratip=?10,help=?11,flag=?12 WHERE fid=?13";

const char* OrEmpty(const char* text) { return text == nullptr ? "" : text; }

bool HasText(const char* text) { return text != nullptr && text[0] != '\0'; }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Puts the caller's pwd and src back after the protected form was written.
class ClearTextRestore {
 public:
  // Must be constructed before the encryption, while f still points at the caller's own texts.
  explicit ClearTextRestore(FORMULA* f) : f_(f), pwd_(f->pwd), src_(f->src) {}
  ClearTextRestore(const ClearTextRestore&) = delete;
  ClearTextRestore& operator=(const ClearTextRestore&) = delete;
  ~ClearTextRestore() {
    // A pointer that changed is a block the cipher made and is freed here; an unchanged one
    // belongs to the caller and is left alone.
    if (f_->pwd != pwd_) FreeCipherBlock(f_->pwd);
    if (f_->src != src_) FreeCipherBlock(f_->src);
    f_->pwd = pwd_;
    f_->src = src_;
  }

 private:
  FORMULA* f_;
  char* pwd_;
  char* src_;
};

struct RowTexts {
  std::string para, ypos, ypos2;
};

// Runs before the encryption and the savepoint, so a refused name leaves nothing to undo.
bool BuildRowTexts(const FORMULA* f, RowTexts* texts, char* err) {
  const int paracount = f->para == nullptr ? 0 : (f->paracount < 0 ? 0 : f->paracount);
  const FORMULA_PARA* params = f->para;
  for (int i = 0; i < paracount; ++i) {
    const std::string_view name = FixedFieldText(params[i].name, sizeof params[i].name);
    // The text format has no escaping: a name "a,b" would give its item 26 fields, and the reader
    // keeps items of exactly 25.
    if (!IsStorableParaName(name)) {
      FormatBounded(err, kStoreErrSize, "参数名不能包含逗号或分号:%.*s", static_cast<int>(name.size()),
                    name.data());
      return false;
    }
  }
  Para2Str(paracount, params, &texts->para);
  double ypos[10];
  double ypos2[4];
  // Copied bytewise into aligned locals, since the arrays inside the record may be unaligned.
  std::memcpy(ypos, reinterpret_cast<const char*>(f) + offsetof(FORMULA, ypos), sizeof ypos);
  std::memcpy(ypos2, reinterpret_cast<const char*>(f) + offsetof(FORMULA, ypos2), sizeof ypos2);
  // The counts come from the caller: a yposcount of 12 is cut to 10, so the loop stays inside the
  // local array.
  YPos2Str(Clamp(f->yposcount, 0, 10), ypos, &texts->ypos);
  YPos2Str(Clamp(f->ypos2count, 0, 4), ypos2, &texts->ypos2);
  return true;
}

}  // namespace

bool SaveFormulaOnConnection(FORMULA* f, char* err, sqlite3* db, int version, bool withExtraProps) {
  if (f == nullptr) {
    WriteStoreError(err, kStoreErrSize, "公式为空");
    return false;
  }
  if (db == nullptr) {
    WriteStoreError(err, kStoreErrSize, "数据库未打开");
    return false;
  }
  RowTexts texts;
  if (!BuildRowTexts(f, &texts, err)) return false;

  ClearTextRestore restore(f);
  if (version >= kProtectedFormVersion) {
    // With pwd or src empty an unchanged pwd is accepted; with both filled the pwd pointer must
    // change, which shows that the cipher ran.
    const bool protect = HasText(f->pwd) && HasText(f->src);
    char* const clearPwd = f->pwd;
    EncryptFormulaText(f, nullptr, false);
    if (protect && f->pwd == clearPwd) {
      // The cipher could not run: never write the formula in clear instead.
      WriteStoreError(err, kStoreErrSize, "公式加密失败");
      return false;
    }
  }

  // A fid of -1 asks for a new row; any other value names the row to update.
  const bool insert = f->fid == -1;
  const std::string_view name = FixedFieldText(f->name, sizeof f->name);
  const std::string_view des = FixedFieldText(f->des, sizeof f->des);

  Savepoint savepoint(db, "lumo_save");
  int rc = savepoint.Status();
  std::string failure;  // a message of our own, else the connection's
  // Kept apart from f->fid until the commit, so a failed insert leaves the record at -1.
  int64_t fid = f->fid;
  if (rc == SQLITE_OK) {
    SqlStatement row(db, insert ? kInsertFormula : kUpdateFormula);
    if (insert) {
      row.Int(1, f->type).Text(2, name).Int(3, f->subtype).Text(4, des).Int(5, f->drawtype);
      row.Text(6, texts.para).Text(7, OrEmpty(f->src)).Text(8, texts.ypos).Text(9, texts.ypos2);
      row.Text(10, OrEmpty(f->pwd)).Text(11, OrEmpty(f->paratip)).Text(12, OrEmpty(f->help));
      row.Text(13, OrEmpty(f->flag));
    } else {
      row.Text(1, name).Int(2, f->subtype).Text(3, des).Int(4, f->drawtype).Text(5, texts.para);
      row.Text(6, OrEmpty(f->src)).Text(7, texts.ypos).Text(8, texts.ypos2).Text(9, OrEmpty(f->pwd));
      row.Text(10, OrEmpty(f->paratip)).Text(11, OrEmpty(f->help)).Text(12, OrEmpty(f->flag));
      row.Int(13, f->fid);
    }
    rc = row.Run();
  }
  // An UPDATE that matches no row still ends with SQLITE_DONE, so the change count is what tells a
  // missing fid.
  if (rc == SQLITE_OK && !insert && sqlite3_changes(db) == 0) {
    failure = FormatString("要更新的公式不存在(fid:%d)", static_cast<int>(f->fid));
    rc = SQLITE_NOTFOUND;
  }
  if (rc == SQLITE_OK && insert) {
    fid = sqlite3_last_insert_rowid(db);
    // Row ids have 64 bits and the record's fid 32: 2147483648 is the first id refused, and the
    // rollback takes the new row out again.
    if (fid > INT32_MAX) {
      failure = "公式编号超出范围";
      rc = SQLITE_FULL;
    } else if (HasTable(db, "dec")) {
      // A reused row id never inherits the line properties of a deleted formula.
      rc = WriteExtraProps(db, static_cast<int>(fid), f->type, f->name, nullptr);
    }
  }
  if (rc == SQLITE_OK && withExtraProps && f->extraprops != nullptr)
    rc = WriteExtraProps(db, static_cast<int>(fid), f->type, f->name, f->extraprops);
  if (rc == SQLITE_OK) rc = savepoint.Commit();
  if (rc != SQLITE_OK) {
    // The message is written before the rollback, whose own SQL would replace the connection's
    // last error.
    if (failure.empty()) {
      WriteDbError(err, kStoreErrSize, db);
    } else {
      WriteStoreError(err, kStoreErrSize, failure);
    }
    savepoint.Rollback();
    return false;
  }
  f->fid = static_cast<int32_t>(fid);
  return true;
}

bool SaveFormulaToDBWithOpenHandle(FORMULA* f, char* err, sqlite3* db) {
  return GuardStoreCall(false, err, kStoreErrSize, [&]() -> bool {
    // Null arguments are passed on for the error message; version 0 is not looked at, as the call
    // returns first.
    if (db == nullptr || f == nullptr) return SaveFormulaOnConnection(f, err, db, 0, true);
    const int version = EffectiveStoreVersion(db);
    if (version < 0) {
      // Neither the process nor this connection knows the version: writing could put a
      // protected formula into the store in clear.
      WriteDbError(err, kStoreErrSize, db);
      return false;
    }
    return SaveFormulaOnConnection(f, err, db, version, true);
  });
}

bool SaveFormulaToDB(FORMULA* f, char* err) {
  return GuardStoreCall(false, err, kStoreErrSize, [&]() -> bool {
    StoreConnection db(OpenStore(err, kStoreErrSize));
    if (!db) return false;
    return SaveFormulaToDBWithOpenHandle(f, err, db.get());
  });
}

// One connection serves the whole list, but each formula has its own savepoint: the first failure
// ends the loop and the formulas before it stay saved.
bool SaveFormulaListToDB(std::vector<FORMULA*>* list, char* err) {
  return GuardStoreCall(false, err, kStoreErrSize, [&]() -> bool {
    if (list == nullptr || list->empty()) return false;
    StoreConnection db(OpenStore(err, kStoreErrSize));
    if (!db) return false;
    for (FORMULA* f : *list) {
      if (!SaveFormulaToDBWithOpenHandle(f, err, db.get())) return false;
    }
    return true;
  });
}
