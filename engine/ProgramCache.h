// The compiled programs an engine keeps for sources that come back to it, and the cursors its
// runs hand out.
//
// A compile reads and writes the data context's tables: a name is a variable, an output line,
// a constant or a reference according to what the tables hold when the compile meets it, a
// variable's type decides the argument checks, and the compile moves the source's output lines
// to the end of the line list. A program is therefore reused only for the same source on
// exactly the tables it was compiled on, and only when the compile changed nothing but the line
// list, which the reuse then sets as the compile left it:
//  - the tables guard: period, bar count, the constants and variables (name, value object and
//    type), the number of the next unnamed line, the drawing blocks and the line list (names,
//    styles, drawing blocks, order) equal those before the stored compile;
//  - the pure guard: every call of the program reads only bars and arguments and keeps no
//    pointer to a payload, so no run leaves anything behind that a later run must make anew
//    (a drawing call makes a drawing block, a reference runs another formula);
//  - the unchanged guard: the compile declared no new variable or constant, replaced none,
//    numbered no unnamed line and made no drawing block. Such a compile would make the same
//    things again, and a host sees them (a new <UNNAMED> line, a new drawing block).
// A failed compile and a run that throws empty the cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "FormulaCore.h"
#include "ParserBase.h"

// What a compile reads of the data context and may change.
struct CompileTables {
  struct Symbol {
    std::string key;
    const CValue* value;
    int type;
  };
  int period = 0;
  int barCount = 0;
  int unnamedIndex = 0;
  size_t drawCount = 0;
  std::vector<Symbol> consts;
  std::vector<Symbol> vars;
  std::vector<FORMULA_LINEINFO> lines;

  static CompileTables Capture(const CMyParserBase& ctx);
  // ctx holds exactly these tables.
  bool Matches(const CMyParserBase& ctx) const;
  // ctx holds these constants, variables, unnamed-line number and drawing blocks (the line
  // list aside).
  bool SameSymbols(const CMyParserBase& ctx) const;
};

// The guards a program passes before it is kept or reused (bits). Every one is on; a test
// switches one off to show what it protects.
enum ProgramCacheGuard : uint32_t {
  PROGRAM_GUARD_TABLES = 1,
  PROGRAM_GUARD_PURE = 2,
  PROGRAM_GUARD_UNCHANGED = 4,
  PROGRAM_GUARD_ALL = 7,
};

// At most this many programs are kept per engine (the least recently used goes first).
constexpr size_t kProgramCacheEntries = 8;
// Cursors are handed out from blocks: the first of this many, each next one twice the size of
// the one before up to the largest, so that an engine of many runs frees few blocks.
constexpr int kCursorsFirstBlock = 512;
constexpr int kCursorsLargestBlock = 8192;

class CProgramCache {
 public:
  struct Entry {
    std::string source;
    CompileTables before;
    CProgram* program = nullptr;
    std::vector<FORMULA_LINEINFO> linesAfter;
    // The number literals of the program with their values: a run gives a literal's series
    // back, and the next run fills it again from here.
    std::vector<std::pair<CValue*, double>> literals;
    // The value each literal's evaluation returns, made once (see CMyParserBase::m_pLiteralCopies).
    std::unordered_map<const CValue*, CValue*> literalCopies;
  };

  CProgramCache() = default;
  CProgramCache(const CProgramCache&) = delete;
  CProgramCache& operator=(const CProgramCache&) = delete;

  // The entry for source on ctx's present tables, or null.
  Entry* Find(const char* source, const CMyParserBase& ctx);
  // Puts ctx where a compile of the entry's source would leave it.
  void Apply(Entry& entry, CMyParserBase& ctx);
  // After a successful compile of source on the tables `before`: keeps the program when the
  // guards allow it; the kept entry or null.
  Entry* Keep(const char* source, CompileTables before, CMyParserBase& ctx);
  void Clear();

  // A new cursor with both fields 0, valid until the engine is destroyed.
  OUTPUT_CURSOR* NewCursor(VQHELPER::CVQHelper* helper);

  size_t Size() const { return m_entries.size(); }
  bool m_bEnabled = true;
  uint32_t m_nGuards = PROGRAM_GUARD_ALL;

 private:
  std::vector<std::unique_ptr<Entry>> m_entries;  // most recently used first
  OUTPUT_CURSOR* m_pCursors = nullptr;
  int m_nCursorsLeft = 0;
  int m_nCursorBlock = 0;  // size of the last block
};

// True when every call of the program reads only bars and arguments.
bool IsPureProgram(const CProgram* program);

// The engine's program cache, made in its registry on first use.
CProgramCache& EngineProgramCache(CMyParserBase& ctx);
