// Where the store lies and how connections to it are opened and closed.
#include "store/StoreConnection.h"

#include <atomic>
#include <cstring>

#include "FormulaStore.h"
#include "runtime/BoundedFormat.h"
#include "runtime/ModulePath.h"
#include "runtime/TextCodec.h"
#include "store/SqlStatement.h"
#include "store/StoreGuard.h"

std::u16string g_strModuleDir;

namespace {

std::atomic<int> g_busyTimeoutMs{kStoreBusyTimeoutMs};

constexpr char kStoreFileName[] = "KivPrm.dat";

// Stores a UTF-8 path into g_szDbPath, replacing all of the previous one. False when it
// does not fit (1304 bytes and the terminator); the previous path is then kept.
bool StoreDbPath(const std::string& utf8) {
  if (utf8.size() >= kDbPathSize || utf8.find('\0') != std::string::npos) return false;
  std::memset(g_szDbPath, 0, kDbPathSize);
  std::memcpy(g_szDbPath, utf8.data(), utf8.size());
  return true;
}

std::u16string WideFromInterface(const char16_t* path) {
  if (path == nullptr) return std::u16string();
  return std::u16string(path);
}

}  // namespace

void WriteStoreError(char* err, size_t size, std::string_view msg) {
  if (err == nullptr || size == 0) return;
  CopyBounded(err, size, msg);
}

void WriteDbError(char* err, size_t size, sqlite3* db) {
  const char* msg = db == nullptr ? sqlite3_errstr(SQLITE_NOMEM) : sqlite3_errmsg(db);
  WriteStoreError(err, size, msg == nullptr ? "" : msg);
}

bool SetDefaultDbPath() {
  std::u16string folder;
  if (!GetModuleFolder(folder)) return false;
  const std::string path = WideToUtf8(std::u16string_view(folder + u"/" + u"KivPrm.dat"));
  if (!StoreDbPath(path)) return false;
  g_strModuleDir = folder;
  return true;
}

bool Formula_GetDBPath(std::string* out) {
  return GuardStoreCall(false, nullptr, 0, [&]() -> bool {
    std::u16string folder;
    if (!GetModuleFolder(folder)) {
      if (out != nullptr) out->clear();
      return false;
    }
    const std::string utf8 = WideToUtf8(std::u16string_view(folder)) + "/config/" + kStoreFileName;
    if (!StoreDbPath(utf8)) {
      if (out != nullptr) out->clear();
      return false;
    }
    if (out != nullptr) *out = Utf8ToGbk(utf8);
    return true;
  });
}

sqlite3* OpenDatabaseAt(const std::string& utf8Path, int flags, char* err, size_t errSize) {
  if (utf8Path.empty() || utf8Path.size() >= kDbPathSize ||
      utf8Path.find('\0') != std::string::npos) {
    WriteStoreError(err, errSize, sqlite3_errstr(SQLITE_CANTOPEN));
    return nullptr;
  }
  // This SQLite reads a name that begins with "file:" as a URI with parameters of its own
  // (mode, vfs, immutable ...); a path is always a file name.
  const std::string name = utf8Path.compare(0, 5, "file:") == 0 ? "./" + utf8Path : utf8Path;
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    if (db != nullptr) {
      WriteDbError(err, errSize, db);
    } else {
      WriteStoreError(err, errSize, sqlite3_errstr(rc));
    }
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 0);
  // Another process may be writing the same store: wait for its lock rather than fail.
  sqlite3_busy_timeout(db, g_busyTimeoutMs.load(std::memory_order_relaxed));
  return db;
}

int SetStoreBusyTimeout(int milliseconds) {
  return g_busyTimeoutMs.exchange(milliseconds < 0 ? 0 : milliseconds);
}

sqlite3* OpenStore(char* err, size_t errSize) {
  const std::string path(g_szDbPath, strnlen(g_szDbPath, kDbPathSize));
  return OpenDatabaseAt(path, SQLITE_OPEN_READWRITE, err, errSize);
}

bool HasTable(sqlite3* db, const char* name) {
  SqlStatement query(db, "select count(*) from sqlite_master where type='table' and name=?");
  query.Text(1, name);
  if (query.Step() != SQLITE_ROW) return false;
  return sqlite3_column_int(query.Handle(), 0) > 0;
}

sqlite3* FORMULA_DB_OpenDatabase(char* err) {
  return GuardStoreCall(static_cast<sqlite3*>(nullptr), err, kStoreErrSize, [&]() -> sqlite3* {
    return OpenStore(err, kStoreErrSize);
  });
}

sqlite3* FORMULA_DB_OpenDatabaseByFullpath(char* err, const char16_t* path) {
  return GuardStoreCall(static_cast<sqlite3*>(nullptr), err, kStoreErrSize, [&]() -> sqlite3* {
    const std::string utf8 = WideToUtf8(std::u16string_view(WideFromInterface(path)));
    return OpenDatabaseAt(utf8, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, err, kStoreErrSize);
  });
}

int FORMULA_DB_CloseDatabase(sqlite3* db) { return sqlite3_close(db); }
