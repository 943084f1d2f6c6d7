// Where the store lies and how connections to it are opened and closed.
#include "store/StoreConnection.h"

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "FormulaStore.h"
#include "runtime/BoundedFormat.h"
#include "runtime/ModulePath.h"
#include "runtime/TextCodec.h"
#include "store/ExportTemp.h"
#include "store/SqlStatement.h"
#include "store/StoreGuard.h"

// Turns the store's file path into SQLite connections and keeps track of which files hosts have
// open. The path lives in g_szDbPath: SetDefaultDbPath or Formula_GetDBPath fills it, and
// OpenStore reads it, so one of them has to succeed before the store can be opened. Both exported
// open functions end in OpenDatabaseAt, then record the file's identity under the new handle.
// IsOpenStoreFile compares against those records until FORMULA_DB_CloseDatabase removes them.
std::u16string g_strModuleDir;

namespace {

std::atomic<int> g_busyTimeoutMs{kStoreBusyTimeoutMs};

// The file behind a path, links followed.
struct FileId {
  // An inode number is unique only within its device, so both fields are needed to tell whether
  // two paths lead to the same file.
  dev_t device;
  ino_t inode;
};

bool IdOf(const std::string& path, FileId* id) {
  struct stat st;
  // On false, id is left unset, so callers must check the result before reading it.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
  *id = FileId{st.st_dev, st.st_ino};
  return true;
}

// The files of the connections handed to hosts, until they are closed.
std::mutex g_openFilesMutex;
// Keyed by handle rather than by file: a file opened twice has two entries and still counts as
// open after one of them is closed.
std::map<sqlite3*, FileId> g_openFiles;

void RememberOpenFile(sqlite3* db, const std::string& path) {
  FileId id;
  // Runs after the open, because a file that the open itself creates has no identity before it.
  // The stat happens outside the lock.
  if (db == nullptr || !IdOf(path, &id)) return;
  std::lock_guard<std::mutex> guard(g_openFilesMutex);
  g_openFiles[db] = id;
}

// SetDefaultDbPath spells the same name as a UTF-16 literal, so a rename has to change both
// places.
constexpr char kStoreFileName[] = "KivPrm.dat";

// Stores a UTF-8 path into g_szDbPath, replacing all of the previous one. False when it
// does not fit (1304 bytes and the terminator); the previous path is then kept.
bool StoreDbPath(const std::string& utf8) {
  // An embedded NUL would silently cut the path short for every reader that stops at the
  // terminator, so it is refused.
  if (utf8.size() >= kDbPathSize || utf8.find('\0') != std::string::npos) return false;
  // Clearing the whole buffer supplies the terminator and removes the tail of a longer previous
  // path.
  std::memset(g_szDbPath, 0, kDbPathSize);
  std::memcpy(g_szDbPath, utf8.data(), utf8.size());
  return true;
}

std::u16string WideFromInterface(const char16_t* path) {
  // Building a string from a null pointer is undefined, so null becomes the empty path, which
  // OpenDatabaseAt refuses.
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
  // Set last, so a failure leaves both the folder and the stored path as they were.
  g_strModuleDir = folder;
  return true;
}

// Besides reporting the path, this makes it the one OpenStore uses from now on. With the module
// folder /opt/host, the stored path is /opt/host/config/KivPrm.dat in UTF-8, while out receives it
// in GBK. A null out just sets the path.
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
  // SQLite would open a private temporary database for an empty name, and would read a name with
  // an embedded NUL only up to that NUL.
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
    // SQLite usually returns a handle even when opening fails. Its message must be read before the
    // close, and the close is still required.
    if (db != nullptr) {
      WriteDbError(err, errSize, db);
    } else {
      WriteStoreError(err, errSize, sqlite3_errstr(rc));
    }
    sqlite3_close(db);
    return nullptr;
  }
  // Callers then see primary codes such as SQLITE_BUSY, not their extended variants.
  sqlite3_extended_result_codes(db, 0);
  // Another process may be writing the same store: wait for its lock rather than fail.
  sqlite3_busy_timeout(db, g_busyTimeoutMs.load(std::memory_order_relaxed));
  return db;
}

int SetStoreBusyTimeout(int milliseconds) {
  // A negative wait becomes 0, meaning a locked store fails at once. The exchange hands back the
  // old value so the caller can restore it.
  return g_busyTimeoutMs.exchange(milliseconds < 0 ? 0 : milliseconds);
}

sqlite3* OpenStore(char* err, size_t errSize) {
  const std::string path(g_szDbPath, strnlen(g_szDbPath, kDbPathSize));
  if (!path.empty()) RemoveStaleExportFiles(FolderOf(path));
  return OpenDatabaseAt(path, SQLITE_OPEN_READWRITE, err, errSize);
}

bool IsOpenStoreFile(const std::string& utf8Path) {
  FileId target;
  if (!IdOf(utf8Path, &target)) return false;
  auto same = [&](const FileId& id) { return id.device == target.device && id.inode == target.inode; };
  FileId store;
  // The store's path is looked up afresh on each call, while the other entries keep the identity
  // seen at opening, so renaming an open file does not hide it.
  if (IdOf(std::string(g_szDbPath, strnlen(g_szDbPath, kDbPathSize)), &store) && same(store)) return true;
  std::lock_guard<std::mutex> guard(g_openFilesMutex);
  for (const auto& entry : g_openFiles)
    if (same(entry.second)) return true;
  return false;
}

bool HasTable(sqlite3* db, const char* name) {
  SqlStatement query(db, "select count(*) from sqlite_master where type='table' and name=?");
  query.Text(1, name);
  // A failed prepare or bind also surfaces here, so an unreadable schema gives the same false as a
  // missing table.
  if (query.Step() != SQLITE_ROW) return false;
  return sqlite3_column_int(query.Handle(), 0) > 0;
}

sqlite3* FORMULA_DB_OpenDatabase(char* err) {
  return GuardStoreCall(static_cast<sqlite3*>(nullptr), err, kStoreErrSize, [&]() -> sqlite3* {
    sqlite3* db = OpenStore(err, kStoreErrSize);
    RememberOpenFile(db, std::string(g_szDbPath, strnlen(g_szDbPath, kDbPathSize)));
    return db;
  });
}

sqlite3* FORMULA_DB_OpenDatabaseByFullpath(char* err, const char16_t* path) {
  return GuardStoreCall(static_cast<sqlite3*>(nullptr), err, kStoreErrSize, [&]() -> sqlite3* {
    const std::string utf8 = WideToUtf8(std::u16string_view(WideFromInterface(path)));
    RemoveStaleExportFiles(FolderOf(utf8));
    // Unlike FORMULA_DB_OpenDatabase, this creates a missing file.
    sqlite3* db = OpenDatabaseAt(utf8, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, err, kStoreErrSize);
    RememberOpenFile(db, utf8);
    return db;
  });
}

int FORMULA_DB_CloseDatabase(sqlite3* db) {
  const int rc = sqlite3_close(db);
  // With statements still unfinalised, sqlite3_close returns SQLITE_BUSY and the connection stays
  // open, so its entry must stay too.
  if (rc == SQLITE_OK && db != nullptr) {
    std::lock_guard<std::mutex> guard(g_openFilesMutex);
    g_openFiles.erase(db);
  }
  return rc;
}

bool IsStoreLockedMessage(std::string_view message) {
  return message == sqlite3_errstr(SQLITE_BUSY) || message == sqlite3_errstr(SQLITE_LOCKED);
}
