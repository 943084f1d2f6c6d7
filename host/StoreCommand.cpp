// lumo store: the formula store from the command line, through the library's exported store
// functions only. The one piece of SQL of lumo's own creates the tables of a new, empty store,
// as the terminal's installer does.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "FormulaFileText.h"
#include "LumoCore.h"
#include "NumberText.h"
#include "PeriodWords.h"
#include "StoreOptions.h"
#include "TextEdge.h"
#include "StoreLockMessage.h"

namespace lumo_host {
namespace {

constexpr int kErrSize = 1024;
constexpr int kNewStoreVersion = 13;

constexpr char kFormulaTable[] =
    "CREATE TABLE [formula] ([fid] INTEGER PRIMARY KEY, [type] INTEGER, [name] TEXT, [subtype] "
    "INTEGER, [des] TEXT, [drawtype] INTEGER, [para] TEXT, [src] TEXT, [ypos] TEXT, [ypos2] TEXT, "
    "[pwd] TEXT, [paratip] TEXT, [help] TEXT, [flag] TEXT, UNIQUE([type], [name]));";
constexpr char kDecTable[] =
    "CREATE TABLE dec (fid INTEGER, type INTEGER, name TEXT, line_name TEXT, line_type INTEGER, "
    "line_color_type INTEGER, line_color INTEGER, line_width INTEGER, line_dist_type INTEGER, "
    "line_dist REAL, s_prop1 TEXT, s_prop2 TEXT, s_prop3 TEXT, i_prop1 INTEGER, i_prop2 INTEGER, "
    "i_prop3 INTEGER, f_prop1 REAL, f_prop2 REAL, f_prop3 REAL);";

const char* TypeWord(int type) {
  switch (type) {
    case 0: return "indicator";
    case 1: return "screening condition";
    case 2: return "trading system";
    case 3: return "coloured K-line";
    default: return "unknown type";
  }
}

// The library's message (GBK) for the user.
std::string Message(const char* gbk) { return GbkToUtf8(std::string(gbk, strnlen(gbk, kErrSize))); }

int Fail(const std::string& what, int status = 1) {
  std::fprintf(stderr, "lumo store: %s\n", what.c_str());
  return status;
}

// Copies GBK text into a fixed field, cut at a character boundary and terminated.
void CopyField(char* dst, size_t size, const std::string& gbk) {
  size_t n = 0;
  while (n < gbk.size()) {
    const unsigned char c = static_cast<unsigned char>(gbk[n]);
    const size_t step = (c >= 0x81 && c <= 0xFE && n + 1 < gbk.size()) ? 2 : 1;
    if (n + step > size - 1) break;
    n += step;
  }
  std::memcpy(dst, gbk.data(), n);
  dst[n] = '\0';
}

std::string Field(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

bool IsProtected(const FORMULA& f) { return f.pwd != nullptr && f.pwd[0] != '\0'; }

// The store path the commands use: --db, else the library's default path.
std::string StorePath(const StoreOptions& o) {
  if (!o.dbPath.empty()) return o.dbPath;
  std::string gbk;
  if (!Formula_GetDBPath(&gbk)) return std::string();
  return GbkToUtf8(gbk);
}

// An open connection to an existing store, with the library initialised on it (its list and
// version are those of this store).
class OpenStore {
 public:
  ~OpenStore() {
    if (db_ != nullptr) FORMULA_DB_CloseDatabase(db_);
    if (initialised_) FORMULA_Uninit();
  }
  // False with a message naming the path.
  bool Open(const StoreOptions& o, bool forWriting) {
    path_ = StorePath(o);
    if (path_.empty()) return Report("the default store path is unknown; give --db FILE");
    struct stat st;
    if (stat(path_.c_str(), &st) != 0) {
      return Report("no store at " + path_ + " (make one with: lumo store init " + path_ + ")");
    }
    if (!S_ISREG(st.st_mode)) return Report(path_ + " is not a store file");
    // A file without write permission is read-only for lumo even where the user could write
    // it anyway (root): it was marked so on purpose.
    if (forWriting && (access(path_.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0)) {
      return Report("the store " + path_ + " is read-only; nothing was changed");
    }
    const std::u16string wide = Utf8ToUtf16(path_);
    if (FORMULA_Init2(wide.c_str(), static_cast<int>(wide.size())) == 0) {
      return Report("the store path " + path_ + " is not usable");
    }
    FORMULA_Init();
    initialised_ = true;
    char err[kErrSize] = "";
    db_ = FORMULA_DB_OpenDatabaseByFullpath(err, wide.c_str());
    if (db_ == nullptr) return Report(Message(err) + " (" + path_ + ")");
    const std::string problem = Probe();
    if (!problem.empty()) return Report(problem);
    return true;
  }
  // Empty when the store answers; else what stops it (another program's lock, or a file that
  // is no formula store).
  std::string Probe() const {
    char probe[kErrSize] = "";
    if (IsExistDatabaseElement(db_, 0, "formula", probe, kErrSize)) return std::string();
    const std::string why = Message(probe);
    if (IsLockMessage(why)) return Locked(why);
    return path_ + " is not a formula store" + (why.empty() ? "" : " (" + why + ")");
  }
  static bool IsLockMessage(const std::string& message) { return lumo_host::IsStoreLockMessage(message); }
  std::string Locked(const std::string& why) const { return lumo_host::StoreLockedReport(path_, why); }
  sqlite3* db() const { return db_; }
  const std::string& path() const { return path_; }
  int Fail(const std::string& what) const {
    if (IsLockMessage(what)) return lumo_host::Fail(Locked(what));
    return lumo_host::Fail(what + " (" + path_ + ")");
  }

 private:
  bool Report(const std::string& what) {
    lumo_host::Fail(what);
    return false;
  }
  std::string path_;
  sqlite3* db_ = nullptr;
  bool initialised_ = false;
};

// A formula read from the store, released with it.
class StoredFormula {
 public:
  StoredFormula(const OpenStore& store, const std::string& nameGbk, int type) {
    char err[kErrSize] = "";
    f_ = GetFormulaFromDBWithOpenHandle(nameGbk.c_str(), type, store.db(), err);
    if (f_ == nullptr) error_ = Message(err);
  }
  ~StoredFormula() {
    if (f_ != nullptr) FORMULA_DB_ReleaseFormula(f_);
  }
  StoredFormula(const StoredFormula&) = delete;
  StoredFormula& operator=(const StoredFormula&) = delete;
  FORMULA* get() const { return f_; }
  const std::string& error() const { return error_; }

 private:
  FORMULA* f_ = nullptr;
  std::string error_;
};

std::string NotFound(const StoreOptions& o) {
  return "no formula '" + o.name + "' of type " + std::to_string(o.type) + " (" + TypeWord(o.type) + ")";
}

// A formula the store did not give: not there, or the store could not be read (a lock).
int FailNotFound(const OpenStore& store, const StoreOptions& o) {
  const std::string problem = store.Probe();
  if (!problem.empty()) return Fail(problem);
  return store.Fail(NotFound(o));
}

// A protected formula is shown, exported, replaced or deleted only with its password.
bool PasswordMatches(const FORMULA& f, const StoreOptions& o, std::string& error) {
  if (!IsProtected(f)) return true;
  if (!o.hasPassword) {
    error = "formula '" + o.name + "' is protected: give its --password";
    return false;
  }
  if (Utf8ToGbk(o.password) != f.pwd) {
    error = "wrong password for protected formula '" + o.name + "'";
    return false;
  }
  return true;
}

// ---- init -----------------------------------------------------------------------------------

int Init(const StoreOptions& o) {
  const std::string& path = o.positional[0];
  // O_EXCL: an existing file is never overwritten, not even one made a moment ago.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return Fail(path + " already exists; a store is never overwritten");
    return Fail("cannot create " + path + ": " + std::strerror(errno), 2);
  }
  close(fd);
  const std::u16string wide = Utf8ToUtf16(path);
  char err[kErrSize] = "";
  sqlite3* db = FORMULA_DB_OpenDatabaseByFullpath(err, wide.c_str());
  bool ok = db != nullptr && FORMULA_DB_ExecQuery(kFormulaTable, db, err, kErrSize) == 0 &&
            FORMULA_DB_ExecQuery(kDecTable, db, err, kErrSize) == 0;
  if (ok && !FORMULA_DB_ModifyVersion(kNewStoreVersion, db)) {
    std::snprintf(err, sizeof err, "the version row could not be written");
    ok = false;
  }
  if (db != nullptr) FORMULA_DB_CloseDatabase(db);
  if (!ok) {
    std::remove(path.c_str());
    return Fail(Message(err) + " (" + path + ")");
  }
  std::printf("created an empty formula store (version %d) at %s\n", kNewStoreVersion, path.c_str());
  return 0;
}

// ---- list, show ----------------------------------------------------------------------------

int List(const StoreOptions& o) {
  OpenStore store;
  if (!store.Open(o, false)) return 1;
  char err[kErrSize] = "";
  CFormulaList* list = FORMULA_DB_GetFormulaList(err, kErrSize);
  // A list that could not be read comes back empty with the reason: never "no formulas".
  if (list == nullptr || err[0] != '\0') return store.Fail(Message(err));
  const int count = FORMULA_DB_GetCount(list);
  int shown = 0;
  for (int i = 0; i < count; ++i) {
    const FORMULA* f = FORMULA_DB_GetFormula(list, i);
    if (f == nullptr || (o.typeGiven && f->type != o.type)) continue;
    if (shown++ == 0) std::puts("type\tname\tparameters\tprotected\tdescription");
    std::printf("%d\t%s\t%d\t%s\t%s\n", int{f->type}, GbkToUtf8(Field(f->name, sizeof f->name)).c_str(),
                int{f->paracount}, IsProtected(*f) ? "yes" : "no",
                GbkToUtf8(Field(f->des, sizeof f->des)).c_str());
  }
  if (shown == 0) std::printf("no formulas in %s\n", store.path().c_str());
  return 0;
}

int Show(const StoreOptions& o) {
  OpenStore store;
  if (!store.Open(o, false)) return 1;
  StoredFormula stored(store, Utf8ToGbk(o.name), o.type);
  const FORMULA* f = stored.get();
  if (f == nullptr) return FailNotFound(store, o);
  std::string error;
  const bool revealed = PasswordMatches(*f, o, error);
  if (!revealed && o.hasPassword) return store.Fail(error);
  std::printf("name: %s\n", GbkToUtf8(Field(f->name, sizeof f->name)).c_str());
  std::printf("type: %d (%s)\n", int{f->type}, TypeWord(f->type));
  std::printf("description: %s\n", GbkToUtf8(Field(f->des, sizeof f->des)).c_str());
  std::printf("protected: %s\n", IsProtected(*f) ? "yes" : "no");
  std::printf("parameters: %d\n", int{f->paracount});
  for (int i = 0; i < f->paracount && f->para != nullptr; ++i) {
    FORMULA_PARA p;
    std::memcpy(&p, f->para + i, sizeof p);
    std::string line = "  " + GbkToUtf8(Field(p.name, sizeof p.name)) + ": min " + ShortNumberText(p.d0) +
                       ", max " + ShortNumberText(p.d1) + ", default " + ShortNumberText(p.def) +
                       "; per period:";
    for (int k = 0; k < 20; ++k) {
      line += ' ';
      const char* word = PeriodWord(k);
      line += word != nullptr ? word : std::to_string(k);
      line += '=' + ShortNumberText(p.value[k]);
    }
    std::puts(line.c_str());
  }
  if (revealed) {
    std::printf("source:\n%s\n", GbkToUtf8(f->src != nullptr ? f->src : "").c_str());
  } else {
    std::puts("source: (protected; give --password to show it)");
  }
  return 0;
}

// ---- the checks of every formula lumo writes (save and import) ----------------------------

// A formula as lumo is about to write it: texts GBK, whole (before any field could cut them).
struct ParamToWrite {
  std::string name;
  double min = 0, max = 0, def = 0;
};
struct FormulaToWrite {
  int type = 0;
  std::string name, description, source;
  std::vector<ParamToWrite> params;
};

// Every rule a formula must meet to be written, so that list, show, run and delete reach it
// again as it was given. Empty when it meets them; else the message (the same for save and
// import).
std::string CheckBeforeWriting(const FormulaToWrite& f) {
  constexpr size_t kNameLimit = sizeof(FORMULA::name) - 1;
  constexpr size_t kDescriptionLimit = sizeof(FORMULA::des) - 1;
  constexpr size_t kParamNameLimit = sizeof(FORMULA_PARA::name) - 1;
  if (f.type < 0 || f.type > 3) {
    return "formula type " + std::to_string(f.type) +
           " is none of 0-3 (indicator, screening condition, trading system, coloured K-line)";
  }
  const std::string name = GbkToUtf8(f.name);
  if (f.name.empty()) return "a formula needs a name";
  if (f.name.size() > kNameLimit) return "the name '" + name + "' is longer than 49 bytes";
  // A name that does not come back the same from the command line could never be named again.
  if (Utf8ToGbk(name) != f.name) return "the name '" + name + "' is not valid GBK text";
  if (f.description.size() > kDescriptionLimit) {
    return "the description is " + std::to_string(f.description.size()) + " bytes long; at most " +
           std::to_string(kDescriptionLimit) + " bytes fit";
  }
  std::vector<FORMULA_PARA> seen;  // the names so far, compared as the engine compares them
  for (const ParamToWrite& p : f.params) {
    const std::string pname = GbkToUtf8(p.name);
    if (p.name.empty()) return "a parameter needs a name";
    if (p.name.size() > kParamNameLimit) return "the parameter name '" + pname + "' is longer than 49 bytes";
    if (p.name.find_first_of(",;") != std::string::npos) {
      return "the parameter name '" + pname + "' holds a comma or a semicolon";
    }
    if (IsParaExist(static_cast<int>(seen.size()), seen.data(), p.name.c_str(), -1)) {
      return "the parameter '" + pname + "' is given twice";
    }
    if (!(p.min <= p.def && p.def <= p.max)) {
      return "the parameter '" + pname + "' has its default " + ShortNumberText(p.def) + " outside " +
             ShortNumberText(p.min) + " .. " + ShortNumberText(p.max);
    }
    FORMULA_PARA named{};
    CopyField(named.name, sizeof named.name, p.name);
    seen.push_back(named);
  }
  return std::string();
}

// The formula compiles on the open store, as the terminal's editor checks it before saving.
std::string CheckCompiles(const FormulaToWrite& f) {
  std::vector<const char*> names;
  for (const ParamToWrite& p : f.params) names.push_back(p.name.c_str());
  char err[kErrSize] = "";
  if (TestFormula(f.type, f.name.c_str(), f.source.c_str(), 0, names.empty() ? nullptr : names.data(),
                  static_cast<int>(names.size()), err, kErrSize)) {
    return std::string();
  }
  return "the formula does not compile: " + Message(err);
}

// The parameter records of a checked formula, every period's value its default.
std::vector<FORMULA_PARA> ParamRecords(const std::vector<ParamToWrite>& params) {
  std::vector<FORMULA_PARA> records(params.size());
  for (size_t i = 0; i < params.size(); ++i) {
    FORMULA_PARA p{};
    CopyField(p.name, sizeof p.name, params[i].name);
    p.d0 = params[i].min;
    p.d1 = params[i].max;
    p.def = params[i].def;
    // A packed record: fill the period values beside it and copy the bytes in.
    double perPeriod[sizeof p.value / sizeof(double)];
    for (double& v : perPeriod) v = params[i].def;
    std::memcpy(reinterpret_cast<char*>(&p) + offsetof(FORMULA_PARA, value), perPeriod, sizeof perPeriod);
    std::memcpy(&records[i], &p, sizeof p);
  }
  return records;
}

// ---- save ----------------------------------------------------------------------------------

bool ReadFormulaFile(const std::string& path, std::string& gbk, std::string& error) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error = path + ": a folder, not a formula file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the file";
    return false;
  }
  std::string text;
  char buf[65536];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<size_t>(in.gcount()));
    if (text.size() > (16u << 20)) {
      error = path + ": a formula file holds at most 16 MiB";
      return false;
    }
  }
  if (!RefuseNulByte(path, text, error)) return false;
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  gbk = IsValidUtf8(text) ? Utf8ToGbk(text) : text;
  return true;
}

int Save(const StoreOptions& o) {
  std::string source, error;
  if (!o.formulaFile.empty()) {
    if (!ReadFormulaFile(o.formulaFile, source, error)) return Fail(error, 2);
  } else {
    source = Utf8ToGbk(o.formulaText);
  }
  FormulaToWrite checked;
  checked.type = o.type;
  checked.name = Utf8ToGbk(o.name);
  checked.description = Utf8ToGbk(o.description);
  checked.source = source;
  for (const StoreParam& p : o.params) checked.params.push_back({Utf8ToGbk(p.name), p.min, p.max, p.def});
  const std::string refused = CheckBeforeWriting(checked);
  if (!refused.empty()) return Fail(refused, 2);
  const std::string& name = checked.name;

  OpenStore store;
  if (!store.Open(o, true)) return 1;
  const std::string compileError = CheckCompiles(checked);
  if (!compileError.empty()) return Fail(compileError);

  int fid = -1;
  const int existing = FORMULA_DB_IsExistFormula(store.db(), o.type, name.c_str());
  if (existing >= 0) {
    if (!o.replace) return store.Fail("formula '" + o.name + "' of type " + std::to_string(o.type) +
                                      " already exists; give --replace to replace it");
    StoredFormula old(store, name, o.type);
    if (old.get() == nullptr) return store.Fail(old.error());
    StoreOptions asOld = o;
    if (IsProtected(*old.get()) && !PasswordMatches(*old.get(), asOld, error)) {
      return store.Fail(error + " (the old one is replaced only with its password)");
    }
    fid = existing;
  }

  std::vector<FORMULA_PARA> params = ParamRecords(checked.params);
  std::string password = o.hasPassword ? Utf8ToGbk(o.password) : std::string();
  std::string empty;
  FORMULA f{};
  f.fid = fid;
  f.type = o.type;
  CopyField(f.name, sizeof f.name, name);
  CopyField(f.des, sizeof f.des, checked.description);
  f.paracount = static_cast<int32_t>(params.size());
  f.para = params.empty() ? nullptr : params.data();
  f.pwd = password.data();
  f.src = source.data();
  f.paratip = empty.data();
  f.help = empty.data();
  f.flag = empty.data();
  char err[kErrSize] = "";
  if (!SaveFormulaToDBWithOpenHandle(&f, err, store.db())) return store.Fail(Message(err));
  std::printf("%s formula '%s' of type %d%s in %s\n", fid >= 0 ? "replaced" : "saved", o.name.c_str(),
              o.type, password.empty() ? "" : " (protected)", store.path().c_str());
  return 0;
}

// ---- delete --------------------------------------------------------------------------------

int Delete(const StoreOptions& o) {
  OpenStore store;
  if (!store.Open(o, true)) return 1;
  const std::string name = Utf8ToGbk(o.name);
  StoredFormula stored(store, name, o.type);
  if (stored.get() == nullptr) return FailNotFound(store, o);
  std::string error;
  if (!PasswordMatches(*stored.get(), o, error)) return store.Fail(error);
  std::string err;
  if (!DeleteFormulaFromDBWithOpenHandleByName(name.c_str(), o.type, store.db(), &err)) {
    return store.Fail(GbkToUtf8(err));
  }
  std::printf("deleted formula '%s' of type %d from %s\n", o.name.c_str(), o.type, store.path().c_str());
  return 0;
}

// ---- import, export ------------------------------------------------------------------------

int Import(const StoreOptions& o) {
  const std::string& file = o.positional[0];
  OpenStore store;
  if (!store.Open(o, true)) return 1;
  char err[kErrSize] = "";
  const std::u16string wide = Utf8ToUtf16(file);
  FORMULA* f = ImportFormula(wide.c_str(), err);
  if (f == nullptr) return Fail(Message(err) + " (" + file + ")");
  // The checks of a save, with its messages: what cannot be reached again is never written.
  FormulaToWrite checked;
  checked.type = f->type;
  checked.name = Field(f->name, sizeof f->name);
  checked.description = Field(f->des, sizeof f->des);
  checked.source = f->src != nullptr ? f->src : "";
  for (int i = 0; i < f->paracount && f->para != nullptr; ++i) {
    FORMULA_PARA p;
    std::memcpy(&p, f->para + i, sizeof p);
    checked.params.push_back({Field(p.name, sizeof p.name), p.d0, p.d1, p.def});
  }
  std::string refused = CheckBeforeWriting(checked);
  if (!refused.empty()) return Fail(refused + " (" + file + ")", 2);
  refused = CheckCompiles(checked);
  if (!refused.empty()) return Fail(refused + " (" + file + ")");
  // A record with a message: a formula of that type and name is already in the store.
  const std::string& name = checked.name;
  const int existing = FORMULA_DB_IsExistFormula(store.db(), f->type, name.c_str());
  if (existing >= 0) {
    if (!o.replace) {
      return store.Fail("formula '" + GbkToUtf8(name) + "' of type " + std::to_string(f->type) +
                        " already exists; give --replace to replace it");
    }
    StoredFormula old(store, name, f->type);
    StoreOptions asOld = o;
    asOld.name = GbkToUtf8(name);
    std::string error;
    if (old.get() != nullptr && !PasswordMatches(*old.get(), asOld, error)) {
      return store.Fail(error + " (the old one is replaced only with its password)");
    }
  }
  f->fid = existing >= 0 ? existing : -1;
  err[0] = '\0';
  if (!SaveFormulaToDBWithOpenHandle(f, err, store.db())) return store.Fail(Message(err));
  std::printf("imported formula '%s' of type %d from %s into %s\n", GbkToUtf8(name).c_str(), int{f->type},
              file.c_str(), store.path().c_str());
  return 0;
}

int Export(const StoreOptions& o) {
  const std::string& file = o.positional[1];
  // Whatever is there (a file, another store, a link, this store) stays unless --replace says
  // otherwise; the library never replaces the store it has open.
  struct stat st;
  if (!o.replace && lstat(file.c_str(), &st) == 0) {
    return Fail(file + " already exists; give --replace to replace it");
  }
  OpenStore store;
  if (!store.Open(o, false)) return 1;
  StoredFormula stored(store, Utf8ToGbk(o.name), o.type);
  if (stored.get() == nullptr) return FailNotFound(store, o);
  std::string error;
  if (!PasswordMatches(*stored.get(), o, error)) return store.Fail(error);
  char err[kErrSize] = "";
  const std::u16string wide = Utf8ToUtf16(file);
  if (!ExportFormula(stored.get(), wide.c_str(), err)) return Fail(Message(err) + " (" + file + ")");
  std::printf("exported formula '%s' of type %d to %s\n", o.name.c_str(), o.type, file.c_str());
  return 0;
}

}  // namespace

int StoreCommand(const StoreOptions& o) {
  if (o.verb == "init") return Init(o);
  if (o.verb == "list") return List(o);
  if (o.verb == "show") return Show(o);
  if (o.verb == "save") return Save(o);
  if (o.verb == "delete") return Delete(o);
  if (o.verb == "import") return Import(o);
  if (o.verb == "export") return Export(o);
  return Fail("unknown store command '" + o.verb + "'", 2);
}

}  // namespace lumo_host
