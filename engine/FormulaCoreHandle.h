// The engine handle: one security at one period with its own lexer, parser (whose base is the
// evaluator's data context) and series helper. The handle lives in its own helper's registry:
// clearing the helper destroys the handle together with everything the engine allocated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CoreState.h"
#include "KLineData.h"
#include "Lexer.h"
#include "Parser.h"
#include "ParserBase.h"
#include "VQHelper.h"
#include "builtins/BarFieldSeries.h"

// An engine's parser: the plain parser, plus the parts of the market data that the creator
// left to be built when first needed. A part is left pending only where it is a plain
// function of the bars: the bar times, the index slots without index data (each holds the
// security's own bar) and the capital records without the host's records (one zero record
// per bar with the bar's date).
//
// It also keeps the series of number literals across runs while they fit a small budget (a
// literal's series is only read), and during a run frees the temporaries that the evaluator
// gives back.
class CEngineParser final : public CMyParser {
 public:
  void CompleteMarketData(uint32_t parts) override;
  double* NumberLiteralSeries(double value) override;
  bool ReleaseTemporarySeries(double* series) override;
  double* NewResultSeries(CFunction* call, bool nullFill) override;
  bool MaterializeLiteral(CValue* literal) override;
  bool ReleaseLiteral(CValue* literal) override;
  const double* SharedBarField(const CFunction* call) override;  // engine/EngineBarFields.cpp

  // Before a run whose every call reads only bars and arguments: gives back the series of
  // every literal not kept across runs, to be filled again when its statement reads it.
  void DeferLiterals(const std::vector<CValue*>& literals);
  // After a run: frees spare series too large for the per-thread block cache, so that a
  // long history's engine keeps no more than its lines between runs.
  void TrimSpares();

  // True for a literal series kept across runs.
  bool IsKeptLiteral(const double* series) const;

  uint32_t m_nPendingParts = 0;  // MarketDataPart bits
  bool m_bReleaseTemporaries = false;  // set while the engine runs a formula

  struct KeptLiteral {
    uint64_t bits;  // the value's bit pattern
    int count;      // its bar count
    double* series;
  };
  std::vector<KeptLiteral> m_vecKeptLiterals;
  size_t m_nKeptLiteralBytes = 0;
  // Bar-count series given back during runs, still registered, handed out again as results:
  // a run reuses its own warm memory instead of mapping fresh pages, a re-run the last run's.
  std::vector<double*> m_vecSpareSeries;
  // While a statement runs: its top call, whose result is written straight into the series
  // of the variable it assigns (m_pTargetSeries), or null.
  CFunction* m_pTargetCall = nullptr;
  double* m_pTargetSeries = nullptr;
  // Literals whose series is filled when read, with their values.
  std::vector<std::pair<CValue*, double>> m_vecDeferredLiterals;
  // The bar fields that the runs read, each built once.
  CBarFieldSeries m_barFields;
};

// At most this many given-back series wait for reuse; more are freed.
constexpr size_t kSpareSeriesMax = 16;

// At most this many literal series, of at most this many bytes together, are kept per engine:
// every literal of a chart's formulas over a few thousand bars; none of a million-bar
// engine, whose memory goes to its lines.
constexpr size_t kKeptLiteralMax = 32;
constexpr size_t kKeptLiteralMaxBytes = size_t(1) << 20;

class CFormulaCore {
 public:
  CFormulaCore() = default;
  ~CFormulaCore() = default;
  CFormulaCore(const CFormulaCore&) = delete;
  CFormulaCore& operator=(const CFormulaCore&) = delete;

  // Element destructor of the registry block that holds the handle: runs the destructor and
  // leaves the freeing to the registry.
  static void DestroyInPlace(void* element);

  // The evaluator's data context.
  CMyParserBase& Context() { return m_parser; }
  const CMyParserBase& Context() const { return m_parser; }
  VQHELPER::CVQHelper* Helper() const { return m_parser.m_pHelper; }

  std::string m_strText;  // the creator's text, held for the engine's life
  uint32_t m_nTag = 0;    // the creator's tag, held
  KLINE_TIME m_tStart{};
  KLINE_TIME m_tEnd{};
  int m_nPeriod = 0;
  int m_nMarket = 0;
  std::string m_strCode;
  GetDataCallback m_pfnGetData = nullptr;         // the two older creators
  GetDataCallback m_pfnGetDataFormula = nullptr;  // the creator for one formula
  FreeDataCallback m_pfnFreeData = nullptr;
  CMyLexer m_lexer;
  CEngineParser m_parser;
};

// The nine leading arguments every creator takes.
struct EngineArgs {
  GetDataCallback getData;
  FreeDataCallback freeData;
  const char* text;
  uint32_t tag;
  int period;
  int market;
  const char* code;
  KLINE_TIME start;
  KLINE_TIME end;
};

// The common start of every creator: a new helper, the handle registered in it, the members
// stored (getData goes to m_pfnGetDataFormula when forFormula is set), lexer, parser and helper
// linked, the data context's stop flag cleared, bar count 0, callbacks and market copied, and
// the random generator reseeded with the calendar time. May throw std::bad_alloc, leaking
// nothing.
CFormulaCore* NewFormulaCore(const EngineArgs& args, bool forFormula);

// Destroys the handle, everything its helper registered, and the helper. Null is ignored.
void DeleteFormulaCore(CFormulaCore* core);

// Leaves parts of the market data to be built when first needed (MarketDataPart bits).
void DeferMarketData(CFormulaCore* core, uint32_t parts);

// The data context with every deferred part built: what the creator would have stored.
inline CMyParserBase& CompletedContext(CFormulaCore* core) {
  core->Context().CompleteMarketData(MARKET_DATA_ALL);
  return core->Context();
}

// Sets the bar count in the helper (negative counts as 0).
void SetEngineBarCount(CFormulaCore* core, int count);

// Links a lexer, a parser and a helper as in an engine (used by the temporary engines of the
// inspection functions too).
void LinkCompiler(CMyLexer& lexer, CMyParser& parser, VQHELPER::CVQHelper* helper);
