// Connections to the store and the error conventions of the store functions.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/ProcessState.h"

// Message buffers of the store are 1024 bytes unless a function takes a size.
constexpr size_t kStoreErrSize = 1024;
// How long every connection of the store waits for another connection's lock.
constexpr int kStoreBusyTimeoutMs = 5000;
// The wait that connections opened from now on get (kStoreBusyTimeoutMs unless changed);
// tests that hold a lock on purpose shorten it. Returns the previous wait.
int SetStoreBusyTimeout(int milliseconds);

// Folder of the host's executable (no trailing separator); empty until SetDefaultDbPath ran.
extern std::u16string g_strModuleDir;

// Sets g_szDbPath to the executable's folder joined with "KivPrm.dat".
bool SetDefaultDbPath();

// Copies msg into err (size bytes, cut at a character boundary, terminated). Null err: nothing.
void WriteStoreError(char* err, size_t size, std::string_view msg);
// The connection's SQLite message into err.
void WriteDbError(char* err, size_t size, sqlite3* db);
// True when a store function's message says another connection held the store locked.
bool IsStoreLockedMessage(std::string_view message);

// Opens the store at g_szDbPath without creating a missing file. Null on failure, with
// the SQLite message in err.
sqlite3* OpenStore(char* err, size_t errSize);
// Opens a UTF-8 path with the given sqlite3_open_v2 flags. Null on failure, with the
// SQLite message in err.
sqlite3* OpenDatabaseAt(const std::string& utf8Path, int flags, char* err, size_t errSize);

// Closes a connection when it goes out of scope.
class StoreConnection {
 public:
  explicit StoreConnection(sqlite3* db) : db_(db) {}
  StoreConnection(const StoreConnection&) = delete;
  StoreConnection& operator=(const StoreConnection&) = delete;
  ~StoreConnection() { Close(); }
  sqlite3* get() const { return db_; }
  explicit operator bool() const { return db_ != nullptr; }
  int Close() {
    const int rc = db_ == nullptr ? SQLITE_OK : sqlite3_close(db_);
    db_ = nullptr;
    return rc;
  }

 private:
  sqlite3* db_;
};

// True when path (UTF-8) names, however it is spelt (links resolved), a store file the library
// has open: the store at g_szDbPath, or a database opened through FORMULA_DB_OpenDatabase or
// FORMULA_DB_OpenDatabaseByFullpath and not yet closed. A path where no file is yet is none.
bool IsOpenStoreFile(const std::string& utf8Path);

// True when the connection's schema has a table of this name.
bool HasTable(sqlite3* db, const char* name);
