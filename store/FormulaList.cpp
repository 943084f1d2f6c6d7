// The formula list: the cached process-wide list, the other readers and the accessors.
#include "store/FormulaList.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "CoreState.h"
#include "runtime/BoundedFormat.h"
#include "runtime/CaseFold.h"
#include "store/ExtraProps.h"
#include "store/FormulaCipher.h"
#include "store/FormulaRecord.h"
#include "store/ListBlocks.h"
#include "store/ListRowReader.h"
#include "store/ParamText.h"
#include "store/QueryTable.h"
#include "store/SqlStatement.h"
#include "store/StoreConnection.h"
#include "store/StoreVersion.h"
#include "store/StoredFormulaFinder.h"
#include "store/StoreGuard.h"

GlobalFormulaList g_pFormulaList;

void CFormulaList::Publish(std::unique_ptr<Entries> next) {
  Entries* raw = next.get();
  published_.push_back(std::move(next));
  entries_.store(raw, std::memory_order_release);
}

std::mutex& FormulaListMutex() {
  static std::mutex m;
  return m;
}

namespace {

constexpr char kListQuery[] = "select * from formula where name != '@version' order by name asc";

size_t ErrSize(int errSize) { return errSize > 0 ? static_cast<size_t>(errSize) : 0; }

bool NameMatches(const FORMULA* f, std::string_view name) {
  return GbkEqualNoCase(FixedFieldText(f->name, sizeof f->name), name);
}

// Reads every formula row into a new array of entries and publishes it on list: the entries
// list already holds (in-memory edits made while the store could not be read) first, then
// the rows of formulas it does not hold (same fid, or same type and name). SQLITE_OK or the
// query's error code; on an error nothing is published. Called under FormulaListMutex.
//
// The rows go straight from the statement into the list's records, their texts, parameter
// arrays and line properties into a few shared blocks of the registry (ListBlocks).
int LoadListRows(sqlite3* db, CFormulaList* list, char* err, size_t errSize) {
  // One snapshot of the store for the version, the line properties and the rows.
  const bool snapshot = sqlite3_get_autocommit(db) != 0 && RunSql(db, "BEGIN") == SQLITE_OK;
  struct EndSnapshot {
    sqlite3* db;
    bool open;
    ~EndSnapshot() {
      if (open) RunSql(db, "COMMIT");
    }
  } endSnapshot{db, snapshot};
  const int version = EffectiveStoreVersion(db);
  // The line properties of every formula in one pass of table dec, joined below.
  ExtraPropIndex props;
  props.Load(db);
  SqlStatement query(db, kListQuery);
  if (query.Status() != SQLITE_OK) {
    WriteDbError(err, errSize, db);
    return query.Status();
  }
  const ListRowReader reader(query.Handle());
  auto next = std::make_unique<CFormulaList::Entries>(list->View());
  const size_t edits = next->size();
  ListBlocks blocks(&list->registry);
  int rc;
  while ((rc = query.Step()) == SQLITE_ROW) {
    FORMULA* f = reader.Read(blocks);
    if (edits > 0) {
      const bool listed = std::any_of(next->begin(), next->begin() + static_cast<std::ptrdiff_t>(edits),
                                      [&](FORMULA* e) {
        return e->fid == f->fid ||
               (e->type == f->type && NameMatches(e, FixedFieldText(f->name, sizeof f->name)));
      });
      if (listed) continue;  // the record stays registered and is freed with the list
    }
    f->extraprops = props.MapFor(db, f->fid, blocks);
    if (version >= kProtectedFormVersion) DecryptFormulaText(f, &list->registry, false);
    next->push_back(f);
  }
  if (rc != SQLITE_DONE) {
    WriteDbError(err, errSize, db);
    return rc;
  }
  list->Publish(std::move(next));
  return SQLITE_OK;
}

}  // namespace

void DestroyFormulaList(CFormulaList* list) {
  if (list == nullptr) return;
  list->registry.FreeAllArrays();
  list->registry.DestroyRegistry();
  delete list;
}

void ReleaseGlobalFormulaList() {
  std::lock_guard<std::mutex> guard(FormulaListMutex());
  CFormulaList* list = g_pFormulaList;
  g_pFormulaList.Publish(nullptr);
  DestroyFormulaList(list);
}

namespace {

// One read of the store at a time builds the cached list; callers that arrive while it runs
// wait for it and take its outcome (the list, or its failure's message) instead of reading
// again. So engines that ask together while another program locks the store share one wait
// for the lock, and none of them is starved by the others' reads.
struct ListRead {
  std::mutex mutex;
  std::condition_variable done;
  bool running = false;
  uint64_t finished = 0;    // reads ended so far
  std::string lastFailure;  // the message of the last read, empty when it succeeded
};

ListRead& TheListRead() {
  static ListRead read;
  return read;
}

// Reads the store into the cached list (a new one on the first read); the cached list.
CFormulaList* ReadCachedList(char* err, size_t errSize) {
  std::lock_guard<std::mutex> guard(FormulaListMutex());
  CFormulaList* cached = g_pFormulaList;
  if (cached != nullptr && cached->Loaded()) return cached;
  StoreConnection db(OpenStore(err, errSize));
  if (!db) {
    // Nothing cached on a first build; a list already handed out stays (empty) in place.
    return cached;
  }
  std::unique_ptr<CFormulaList, void (*)(CFormulaList*)> fresh(nullptr, &DestroyFormulaList);
  if (cached == nullptr) {
    fresh.reset(new CFormulaList);
    cached = fresh.get();
  }
  // The rows land in a new array of entries, published whole; the list object itself is
  // published once it holds either every row or (after a failed read) no row.
  if (LoadListRows(db.get(), cached, err, errSize) == SQLITE_OK) cached->MarkLoaded();
  if (fresh) g_pFormulaList.Publish(fresh.release());
  return cached;
}

}  // namespace

CFormulaList* FORMULA_DB_GetFormulaList(char* err, int errSize) {
  // The engines' path: a list read from the store is returned without a lock.
  if (CFormulaList* cached = g_pFormulaList; cached != nullptr && cached->Loaded()) return cached;
  ListRead& read = TheListRead();
  try {
    {
      std::unique_lock<std::mutex> lock(read.mutex);
      if (read.running) {
        const uint64_t ongoing = read.finished;
        read.done.wait(lock, [&] { return read.finished != ongoing; });
        if (CFormulaList* cached = g_pFormulaList; cached == nullptr || !cached->Loaded())
          WriteStoreError(err, ErrSize(errSize), read.lastFailure);
        return g_pFormulaList;
      }
      read.running = true;
    }
    // The read's message lands in a buffer of its own, so that the callers who share it get it
    // whole whatever buffer (or none) this caller passed.
    char message[kStoreErrSize] = "";
    struct EndRead {
      ListRead& read;
      const char* message;
      ~EndRead() {
        std::lock_guard<std::mutex> lock(read.mutex);
        try {
          read.lastFailure.assign(message);
        } catch (const std::bad_alloc&) {
          read.lastFailure.clear();
        }
        read.running = false;
        ++read.finished;
        read.done.notify_all();
      }
    } endRead{read, message};
    CFormulaList* list = ReadCachedList(message, sizeof message);
    WriteStoreError(err, ErrSize(errSize), message);
    return list;
  } catch (const std::bad_alloc&) {
    WriteStoreError(err, ErrSize(errSize), kOutOfMemory);
    return g_pFormulaList;
  }
}

CFormulaList* FORMULA_DB_GetFormulaSimpleListByHandle(sqlite3* db, char* err, int errSize) {
  return GuardStoreCall(static_cast<CFormulaList*>(nullptr), err, ErrSize(errSize), [&]() -> CFormulaList* {
    SqlStatement query(db, "select fid,name,type from formula where name != '@version' order by name asc");
    CQueryTable table;
    if (table.Load(query) != SQLITE_OK) {
      if (db != nullptr) WriteDbError(err, ErrSize(errSize), db);
      return nullptr;
    }
    if (table.nRow < 1 || table.nCol < 1) return nullptr;
    auto* list = new (std::nothrow) CFormulaList;
    if (list == nullptr) return nullptr;
    try {
      auto entries = std::make_unique<CFormulaList::Entries>();
      entries->reserve(static_cast<size_t>(table.nRow));
      for (; table.currentRow < table.nRow; table.NextRow()) {
        auto* f = static_cast<FORMULA*>(list->registry.AllocBlock(sizeof(FORMULA), &VQHELPER::DestroyNothing));
        std::memset(static_cast<void*>(f), 0, sizeof(FORMULA));
        f->fid = table.IntByName("fid");
        f->type = table.IntByName("type");
        CopyBounded(f->name, sizeof f->name, table.TextByName("name"));
        entries->push_back(f);
      }
      list->Publish(std::move(entries));
    } catch (const std::bad_alloc&) {
      DestroyFormulaList(list);
      return nullptr;
    }
    list->MarkLoaded();
    return list;
  });
}

FORMULA* GetFormulaFromDBWithOpenHandle(const char* name, int type, sqlite3* db, char* err) {
  return GuardStoreCall(static_cast<FORMULA*>(nullptr), nullptr, 0, [&]() -> FORMULA* {
    if (name == nullptr || db == nullptr) return nullptr;
    const int version = EffectiveStoreVersion(db);
    SqlStatement query(db, "select * from formula where name=? and type=?");
    query.Text(1, name).Int(2, type);
    CQueryTable table;
    if (table.Load(query) != SQLITE_OK || table.nRow != 1) return nullptr;
    FORMULA* f = nullptr;
    try {
      RecordBlocks heap(nullptr);
      f = RecordFromRow(table, heap, true);
      if (version >= kProtectedFormVersion) DecryptFormulaText(f, nullptr, true);
      (void)err;  // line properties are read on the caller's connection; their failure reads as none
      f->extraprops = ReadExtraProps(db, f->fid, nullptr);
    } catch (const std::bad_alloc&) {
      FORMULA_DB_ReleaseFormula(f);
      return nullptr;
    }
    return f;
  });
}

int FORMULA_DB_GetCount(CFormulaList* list) {
  return list == nullptr ? 0 : static_cast<int>(list->View().size());
}

FORMULA* FORMULA_DB_GetFormula(CFormulaList* list, int index) {
  if (list == nullptr || index < 0) return nullptr;
  const CFormulaList::Entries& entries = list->View();
  if (static_cast<size_t>(index) >= entries.size()) return nullptr;
  return entries[static_cast<size_t>(index)];
}

FORMULA* FORMULA_DB_GetFormulaByName(CFormulaList* list, int type, const char* name) {
  if (list == nullptr || name == nullptr) return nullptr;
  for (FORMULA* f : list->View()) {
    if (f->type == type && NameMatches(f, name)) return f;
  }
  return nullptr;
}

FORMULA* GetFormula(CFormulaList* list, int fid) {
  if (list == nullptr) return nullptr;
  for (FORMULA* f : list->View()) {
    if (f->fid == fid) return f;
  }
  return nullptr;
}

int FindFormulaIndexByName(CFormulaList* list, const char* name) {
  if (list == nullptr || name == nullptr) return -1;
  const CFormulaList::Entries& entries = list->View();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (NameMatches(entries[i], name)) return static_cast<int>(i);
  }
  return -1;
}

bool IsFormulaExist(CFormulaList* list, int type, const char* name, int excludeFid) {
  if (list == nullptr || name == nullptr) return false;
  for (FORMULA* f : list->View()) {
    if (f->fid != excludeFid && f->type == type && NameMatches(f, name)) return true;
  }
  return false;
}

void SaveFormula(CFormulaList* list, FORMULA* f) {
  GuardStoreVoid(nullptr, 0, [&] {
    if (list == nullptr || f == nullptr) return;
    CFormulaList::Entries& entries = list->Edit();
    const std::string_view name = FixedFieldText(f->name, sizeof f->name);
    auto it = std::find_if(entries.begin(), entries.end(), [&](FORMULA* e) {
      return e->fid == f->fid || (e->type == f->type && NameMatches(e, name));
    });
    if (it != entries.end()) entries.erase(it);
    entries.push_back(f);
  });
}

void DeleteFormula(CFormulaList* list, int fid) {
  if (list == nullptr) return;
  CFormulaList::Entries& entries = list->Edit();
  auto it = std::find_if(entries.begin(), entries.end(), [&](FORMULA* e) { return e->fid == fid; });
  if (it == entries.end()) return;
  FORMULA* record = *it;
  entries.erase(it);
  std::lock_guard<std::mutex> guard(FormulaListMutex());
  list->registry.FreeBlock(record);
}

void* GetFormulaGC(void* p) { return p; }

void FORMULA_DB_FreeFormula(void*) {}

void FORMULA_Destroy(void*) {}

int FORMULA_DB_CompareDatabase() {
  return GuardStoreCall(0, nullptr, 0, [&]() -> int {
    char err[kStoreErrSize] = {};
    StoreConnection db(OpenStore(err, sizeof err));
    if (!db) return 0;
    db.Close();
    FORMULA_DB_GetFormulaList(err, static_cast<int>(sizeof err));
    return 0;
  });
}

void FORMULA_DB_ReleaseFormulaList(CFormulaList* list) {
  if (list == nullptr) return;
  {
    std::lock_guard<std::mutex> guard(FormulaListMutex());
    if (list == g_pFormulaList) return;  // the cached list is released by FORMULA_Uninit
  }
  DestroyFormulaList(list);
}

namespace {
// The compiler's references reach the list from the moment the library is loaded.
const bool g_finderInstalled = (InstallStoredFormulaFinder(), true);
}  // namespace
