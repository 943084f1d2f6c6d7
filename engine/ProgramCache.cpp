/*
 * Decides whether a stored program can stand in for a new compile of the same source.
 * CompileTables are captured before a compile; Keep then compares them with the context the
 * compile left behind and stores the program. A later Find compares the same capture with the
 * context of that moment, and Apply installs the hit. Entries hold plain pointers to programs and
 * values, so they are usable only while those objects live.
 */
#include "engine/ProgramCache.h"

#include <algorithm>
#include <cstring>

#include "FunctionInfo.h"
#include "builtins/BarOnlyHandlers.h"

namespace {

// Records symbols in the map's iteration order, which SameSymbolsAs relies on. A null value gets
// type -1, so no null pointer is read.
template <class Map>
void CaptureSymbols(const Map& map, std::vector<CompileTables::Symbol>& out) {
  out.clear();
  out.reserve(map.size());
  for (const auto& [key, value] : map)
    out.push_back(CompileTables::Symbol{key, value, value != nullptr ? static_cast<int>(value->m_nType) : -1});
}

// Walks the map and the capture in step, so equal contents in another order count as different.
// The type is compared besides the pointer because a value object can change its type in place.
// Equal sizes, checked first, keep the iterator within the capture.
template <class Map>
bool SameSymbolsAs(const Map& map, const std::vector<CompileTables::Symbol>& symbols) {
  if (map.size() != symbols.size()) return false;
  auto symbol = symbols.begin();
  for (const auto& [key, value] : map) {
    const int type = value != nullptr ? static_cast<int>(value->m_nType) : -1;
    if (symbol->value != value || symbol->type != type || symbol->key != key) return false;
    ++symbol;
  }
  return true;
}

// The comparison is bounded by the array size, so a name that fills its buffer without a
// terminator is not read past the end.
bool SameLine(const FORMULA_LINEINFO& a, const FORMULA_LINEINFO& b) {
  return std::strncmp(a.name, b.name, sizeof a.name) == 0 && a.lineStyle == b.lineStyle && a.color == b.color &&
         a.thickness == b.thickness && a.drawBlock == b.drawBlock;
}

bool SameLines(const std::vector<FORMULA_LINEINFO>& a, const std::vector<FORMULA_LINEINFO>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameLine);
}

// Every node of a program, each once.
template <class Visit>
bool EveryNode(const CProgram* program, Visit visit) {
  // Pending nodes sit on an explicit stack, so deeply nested expressions do not use up the call
  // stack.
  std::vector<const CExpress*> nodes;
  for (const CStatement* statement : program->m_vecStatement) {
    if (statement == nullptr) continue;
    for (const CExpress* node : statement->m_vecExpress) nodes.push_back(node);
  }
  while (!nodes.empty()) {
    const CExpress* node = nodes.back();
    nodes.pop_back();
    if (node == nullptr) continue;
    if (!visit(node)) return false;
    if (node->m_nKind == EXPRESS_CALL && node->m_pFunction != nullptr)
      for (const CExpress* argument : node->m_pFunction->args) nodes.push_back(argument);
    for (const CExpress* argument : node->m_vecArgs) nodes.push_back(argument);
  }
  return true;
}

}  // namespace

CompileTables CompileTables::Capture(const CMyParserBase& ctx) {
  CompileTables tables;
  tables.period = ctx.m_nPeriod;
  // Without a helper the bar count is 0, and Keep refuses such a capture.
  tables.barCount = ctx.m_pHelper != nullptr ? ctx.m_pHelper->GetBarCount() : 0;
  tables.unnamedIndex = ctx.m_nUnnamedIndex;
  tables.drawCount = ctx.m_vecDrawOutput.size();
  CaptureSymbols(ctx.m_mapConst, tables.consts);
  CaptureSymbols(ctx.m_mapVar, tables.vars);
  tables.lines = ctx.m_vecOutput;
  return tables;
}

// Leaves out the line list because Keep calls this after the compile, which may have reordered the
// lines; Matches adds that comparison for reuse.
bool CompileTables::SameSymbols(const CMyParserBase& ctx) const {
  return unnamedIndex == ctx.m_nUnnamedIndex && drawCount == ctx.m_vecDrawOutput.size() &&
         SameSymbolsAs(ctx.m_mapConst, consts) && SameSymbolsAs(ctx.m_mapVar, vars);
}

bool CompileTables::Matches(const CMyParserBase& ctx) const {
  const int bars = ctx.m_pHelper != nullptr ? ctx.m_pHelper->GetBarCount() : 0;
  return period == ctx.m_nPeriod && barCount == bars && SameSymbols(ctx) && SameLines(lines, ctx.m_vecOutput);
}

bool IsPureProgram(const CProgram* program) {
  if (program == nullptr) return false;
  for (const CStatement* statement : program->m_vecStatement) {
    if (statement == nullptr || (statement->m_nKind != STATEMENT_ASSIGN && statement->m_nKind != STATEMENT_OUTPUT))
      return false;
  }
  return EveryNode(program, [](const CExpress* node) {
    switch (node->m_nKind) {
      case EXPRESS_CALL:
        return node->m_pFunction != nullptr && node->m_pDrawBlock == nullptr &&
               node->m_pFunction->drawBlock == nullptr && ReadsOnlyBarsAndArguments(node->m_pFunction->handler);
      case EXPRESS_VARIABLE:
      case EXPRESS_LITERAL:
      case EXPRESS_CONST:
        return true;
      // Node kinds not listed above make the program impure, so a new kind stays uncached until it
      // is added here.
      default:
        return false;
    }
  });
}

CProgramCache::Entry* CProgramCache::Find(const char* source, const CMyParserBase& ctx) {
  if (!m_bEnabled || source == nullptr) return nullptr;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    Entry& entry = *m_entries[i];
    if (entry.source != source) continue;
    // Gives up instead of searching on, since Keep leaves at most one entry per source.
    if ((m_nGuards & PROGRAM_GUARD_TABLES) != 0 && !entry.before.Matches(ctx)) return nullptr;
    // Moves the hit to the front and shifts the earlier entries back by one: with i = 2, A B C D
    // becomes C A B D. Only the owning pointers move, so Entry addresses stay valid.
    std::rotate(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(i),
                m_entries.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return m_entries.front().get();
  }
  return nullptr;
}

// Sets the line list, the program and an empty error text only. Constants and variables need no
// update, because with all guards on Find has matched them and Keep has refused compiles that
// changed them.
void CProgramCache::Apply(Entry& entry, CMyParserBase& ctx) {
  ctx.m_vecOutput = entry.linesAfter;
  ctx.m_pProgram = entry.program;
  ctx.SetErrInfo("");
}

// Expects ctx as the compile left it and before as captured ahead of that compile. The returned
// pointer is valid until its entry is replaced, evicted or cleared.
CProgramCache::Entry* CProgramCache::Keep(const char* source, CompileTables before, CMyParserBase& ctx) {
  if (!m_bEnabled || source == nullptr || ctx.m_pProgram == nullptr || before.barCount < 1) return nullptr;
  if ((m_nGuards & PROGRAM_GUARD_PURE) != 0 && !IsPureProgram(ctx.m_pProgram)) return nullptr;
  if ((m_nGuards & PROGRAM_GUARD_UNCHANGED) != 0 && !before.SameSymbols(ctx)) return nullptr;
  auto entry = std::make_unique<Entry>();
  entry->source = source;
  entry->before = std::move(before);
  entry->program = ctx.m_pProgram;
  entry->linesAfter = ctx.m_vecOutput;
  // Right after the compile every number literal holds its series.
  EveryNode(ctx.m_pProgram, [&](const CExpress* node) {
    CValue* literal = node->m_pValue;
    if (node->m_nKind == EXPRESS_LITERAL && literal != nullptr && literal->m_nType == VALUE_NUMBER &&
        literal->m_pSeries != nullptr)
      entry->literals.emplace_back(literal, literal->m_pSeries[0]);
    return true;
  });
  // One entry per source: the older one goes.
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if ((*it)->source == entry->source) {
      m_entries.erase(it);
      break;
    }
  }
  // Runs after the entry of the same source is gone, so recompiling a kept source in a full cache
  // evicts no other program.
  if (m_entries.size() >= kProgramCacheEntries) m_entries.pop_back();
  m_entries.insert(m_entries.begin(), std::move(entry));
  return m_entries.front().get();
}

// Drops the entries but leaves the cursor block alone, so cursors already handed out are
// unaffected.
void CProgramCache::Clear() { m_entries.clear(); }

OUTPUT_CURSOR* CProgramCache::NewCursor(VQHELPER::CVQHelper* helper) {
  // A host may keep every cursor it was given and walk it later, so none is ever reused; they
  // come from blocks of many, each one zero-filled registry block.
  if (m_nCursorsLeft == 0) {
    // Block sizes run 512, 1024, 2048, 4096, 8192 and then stay at 8192.
    const int size = m_nCursorBlock == 0 ? kCursorsFirstBlock : std::min(2 * m_nCursorBlock, kCursorsLargestBlock);
    m_pCursors = static_cast<OUTPUT_CURSOR*>(helper->AllocArray(static_cast<int>(sizeof(OUTPUT_CURSOR)), size));
    // The counters change only after the allocation; if it throws, m_nCursorsLeft is still 0 and
    // the next call tries again.
    m_nCursorBlock = size;
    m_nCursorsLeft = size;
  }
  --m_nCursorsLeft;
  return m_pCursors++;
}

// The first call needs a non-null m_pHelper, whose registry holds the cache; later calls return
// the same object.
CProgramCache& EngineProgramCache(CMyParserBase& ctx) {
  if (ctx.m_pProgramCache == nullptr) ctx.m_pProgramCache = ctx.m_pHelper->New<CProgramCache>();
  return *ctx.m_pProgramCache;
}
