// The formula store: database connections, formula list, save, delete, import and export,
// library lifecycle.
//
// The store is one SQLite database file (tables formula and dec and a "@version" row).
// Texts are GBK; paths are UTF-16 (char16_t) at this interface and UTF-8 towards SQLite.
// Unless a function takes a size, message buffers are 1024 bytes. Connections passed in
// (sqlite3*) belong to the caller and are never closed here; functions that open the store
// themselves close that connection before they return.
//
// Every statement that carries a caller's name, text or number binds it as a parameter.
// The two exceptions run the caller's own SQL text, which is their job:
// FORMULA_DB_ExecQuery and FORMULA_DB_Trans_exec. Pass them only SQL the host wrote itself.
#pragma once

#include <string>
#include <vector>

#include "Formula.h"
#include "LumoExport.h"

struct sqlite3;
// An ordered list of stored formulas and the registry that owns their blocks.
class CFormulaList;

// ---- Library lifecycle ----------------------------------------------------------------

// Chooses the store file: the first length UTF-16 units of path (up to a zero unit among
// them), as UTF-8, always terminated. Returns the bytes written (counting the terminator
// when length counted it), 0 when path is null, length < 1 or the path does not fit (the
// previous path is then kept). Call before FORMULA_Init.
LUMO_EXPORT int FORMULA_Init2(const char16_t* path, int length);
// Seeds the random generator, makes the compile lock, sets the default store path when
// none was chosen and reads the store's version.
LUMO_EXPORT void FORMULA_Init();
// Releases the formula list and hands every kept host buffer back through its callback.
LUMO_EXPORT void FORMULA_Uninit();

// Sets the passphrase setting FormulaCipherPassphrase (printable ASCII, not empty) that
// keys every protected formula. Null restores the environment variable
// LUMOCORE_CIPHER_PASSPHRASE or, without it, the built-in default. False for an invalid text.
LUMO_EXPORT bool FORMULA_SetCipherPassphrase(const char* passphrase);

// ---- Connections ----------------------------------------------------------------------

// Store path under the "config" folder beside the executable: GBK into *out, UTF-8 into the
// store path. False when the executable's folder is unknown or the path does not fit.
LUMO_EXPORT bool Formula_GetDBPath(std::string* out);
// A connection to the store (an existing file; it is never created). Null with the message.
LUMO_EXPORT sqlite3* FORMULA_DB_OpenDatabase(char* err);
// A connection to the database file at path (created when missing). Null with the message.
LUMO_EXPORT sqlite3* FORMULA_DB_OpenDatabaseByFullpath(char* err, const char16_t* path);
LUMO_EXPORT int FORMULA_DB_CloseDatabase(sqlite3* db);

// ---- Formula list ---------------------------------------------------------------------

// The cached process-wide list, read from the store on first use. When the store cannot be
// read the call fails with the message and the next call tries again; a list once returned
// keeps its address until FORMULA_Uninit.
// Threads: engines on any number of threads may call this and the look-ups below at once,
// also while the first read is still failing (the store locked by another process): a
// list's formulas are built aside and published in one step, so a look-up sees either the
// list as it was or every formula of the store, never a list being filled. A host that
// builds the list once before its engines start sees exactly that list from then on.
LUMO_EXPORT CFormulaList* FORMULA_DB_GetFormulaList(char* err, int errSize);
// A new list of records carrying only fid, name and type (release with
// FORMULA_DB_ReleaseFormulaList); null on failure or when there is no formula.
LUMO_EXPORT CFormulaList* FORMULA_DB_GetFormulaSimpleListByHandle(sqlite3* db, char* err, int errSize);
// One formula read from the store, owned by the caller (release with FORMULA_DB_ReleaseFormula);
// null unless exactly one row has this name and type.
LUMO_EXPORT FORMULA* GetFormulaFromDBWithOpenHandle(const char* name, int type, sqlite3* db, char* err);
LUMO_EXPORT int FORMULA_DB_GetCount(CFormulaList* list);
LUMO_EXPORT FORMULA* FORMULA_DB_GetFormula(CFormulaList* list, int index);
LUMO_EXPORT FORMULA* FORMULA_DB_GetFormulaByName(CFormulaList* list, int type, const char* name);
LUMO_EXPORT FORMULA* GetFormula(CFormulaList* list, int fid);
LUMO_EXPORT int FindFormulaIndexByName(CFormulaList* list, const char* name);
LUMO_EXPORT bool IsFormulaExist(CFormulaList* list, int type, const char* name, int excludeFid);
// In-memory insert or replace (by fid, or by type and name); f is not copied.
// SaveFormula and DeleteFormula edit the list in place: the host calls them only while no
// other thread reads the same list (no engine running, no look-up, no import in progress)
// and never on two threads at once.
LUMO_EXPORT void SaveFormula(CFormulaList* list, FORMULA* f);
// In-memory removal by fid (same rule as SaveFormula).
LUMO_EXPORT void DeleteFormula(CFormulaList* list, int fid);
LUMO_EXPORT void* GetFormulaGC(void* p);
// Do nothing: records and lists handed out are not released through them.
LUMO_EXPORT void FORMULA_DB_FreeFormula(void* p);
LUMO_EXPORT void FORMULA_Destroy(void* p);
// Loads the global list when the store can be opened; always 0.
LUMO_EXPORT int FORMULA_DB_CompareDatabase();

// Release of what the readers hand to the caller. Never pass the global list or its records.
LUMO_EXPORT void FORMULA_DB_ReleaseFormulaList(CFormulaList* list);
LUMO_EXPORT void FORMULA_DB_ReleaseFormula(FORMULA* f);
LUMO_EXPORT void FORMULA_DB_ReleaseExtraProps(FormulaExtraPropMap* props);

// ---- Saving and deleting --------------------------------------------------------------
// A save (row and line properties) and a delete (row and line properties) apply whole or
// not at all; they nest inside a caller's transaction.

// Inserts (fid -1; fid then holds the new row id) or updates the row of f's fid. From store
// version 13 on a protected formula's pwd and src are written in protected form; f keeps
// its clear texts. On failure f is as it was.
LUMO_EXPORT bool SaveFormulaToDBWithOpenHandle(FORMULA* f, char* err, sqlite3* db);
LUMO_EXPORT bool SaveFormulaToDB(FORMULA* f, char* err);
LUMO_EXPORT bool SaveFormulaListToDB(std::vector<FORMULA*>* list, char* err);
LUMO_EXPORT bool DeleteFormulaFromDB(int fid);
LUMO_EXPORT bool DeleteFormulaFromDBWithOpenHandle(int fid, sqlite3* db, std::string* err);
LUMO_EXPORT bool DeleteFormulaFromDBWithOpenHandleByName(const char* name, int type, sqlite3* db,
                                                         std::string* err);

// ---- Output-line properties -----------------------------------------------------------

// Replaces the dec rows of f's fid by one row per entry of props (null db: own connection).
LUMO_EXPORT bool SaveFormulaExtraPropToDB(sqlite3* db, FORMULA* f, FormulaExtraPropMap* props, char* err);
// The properties stored for fid as a new map (release with FORMULA_DB_ReleaseExtraProps);
// null when there are none.
LUMO_EXPORT FormulaExtraPropMap* ReadFormulaExtraPropFormDB(sqlite3* db, int fid, char* err);

// ---- Version and queries --------------------------------------------------------------

// The store's version: 0 without a version row, -1 when the store cannot be read.
LUMO_EXPORT int FORMULA_DB_GetDBVersion();
// Writes version into the version row on db (the process-wide version is not changed).
LUMO_EXPORT bool FORMULA_DB_ModifyVersion(int version, sqlite3* db);
// fid of the one formula with this type and name; -1 otherwise.
LUMO_EXPORT int FORMULA_DB_IsExistFormula(sqlite3* db, int type, const char* name);
LUMO_EXPORT bool FORMULA_DB_IsSystemFormula(sqlite3* db, int type, const char* name);
// kind 0: table, 1: index.
LUMO_EXPORT bool IsExistDatabaseElement(sqlite3* db, int kind, const char* name, char* err, int errSize);
// Writes f's parameter text into the para column of its row; err written only on failure.
LUMO_EXPORT void FORMULA_DB_ChangePara(FORMULA* f, void* unused1, void* unused2, void* unused3,
                                       char* err, int errSize);
// Runs the caller's own SQL (no rows returned) on db, or on the store when db is null.
LUMO_EXPORT int FORMULA_DB_ExecQuery(const char* sql, sqlite3* db, char* err, int errSize);
// Runs the caller's own SQL on db.
LUMO_EXPORT int FORMULA_DB_Trans_exec(sqlite3* db, const char* sql);
LUMO_EXPORT void* LoadDatabaseByMemory();
LUMO_EXPORT bool UnloadDatabaseToFile();

// ---- Formula files --------------------------------------------------------------------

// Writes f (without line properties) as a formula file at destPath, replacing a file there.
LUMO_EXPORT bool ExportFormula(FORMULA* f, const char16_t* destPath, char* err);
// Reads the formula of a formula file; the record belongs to the global list's registry
// (it is not one of its entries). Null on failure; a non-null result with the message
// "同名公式已经存在,无法导入!" means a formula of that type and name is already listed.
LUMO_EXPORT FORMULA* ImportFormula(const char16_t* fmlPath, char* err);
