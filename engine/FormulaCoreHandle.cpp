/*
 * Creates and destroys the engine handle and manages the per-bar series its parser uses during a
 * run. The handle lives in a block registered with its own helper, so clearing the helper destroys
 * the handle too. Result series come from the statement's target variable, from spares or from a
 * new allocation, and released temporaries feed the spares. Number literals are either kept across
 * runs or reduced to one value and refilled when read. Series lengths follow the helper's bar
 * count, which must therefore be set before series are made.
 */
#include "engine/FormulaCoreHandle.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "engine/EngineDataLoading.h"
#include "runtime/Random.h"

// Parts already built, or never deferred, drop out of the mask, so asking again does nothing. The
// bars must be in m_vecKLine first, since the parts are derived from them.
void CEngineParser::CompleteMarketData(uint32_t parts) {
  // Each part is marked built only once it is: a failure (no memory) leaves it pending, and
  // the vectors were empty until now, so a second attempt starts clean.
  const uint32_t due = m_nPendingParts & parts;
  if ((due & MARKET_DATA_BAR_TIMES) != 0) {
    AppendBarTimes(*this);
    m_nPendingParts &= ~uint32_t{MARKET_DATA_BAR_TIMES};
  }
  if ((due & MARKET_DATA_INDEX_BARS) != 0) {
    m_vecIndexKLine = m_vecKLine;
    m_nPendingParts &= ~uint32_t{MARKET_DATA_INDEX_BARS};
  }
  if ((due & MARKET_DATA_CAPITAL) != 0) {
    AppendZeroCapital(*this);
    m_nPendingParts &= ~uint32_t{MARKET_DATA_CAPITAL};
  }
}

double* CEngineParser::NumberLiteralSeries(double value) {
  // Values are matched by bit pattern: 0.0 and -0.0 get separate series, and a NaN finds its own
  // entry, which == would never do.
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int count = m_pHelper->GetBarCount();
  for (const KeptLiteral& kept : m_vecKeptLiterals) {
    if (kept.bits == bits && kept.count == count) return kept.series;
  }
  double* series = m_pHelper->CreateDoubleArray(value);
  const size_t bytes = static_cast<size_t>(count) * sizeof(double);
  // Past either limit the series is still returned but not remembered, so it can later be deferred
  // or freed like other temporaries. At 1000 bars each kept literal adds 8000 bytes to the total.
  if (m_vecKeptLiterals.size() < kKeptLiteralMax && m_nKeptLiteralBytes + bytes <= kKeptLiteralMaxBytes) {
    m_vecKeptLiterals.push_back(KeptLiteral{bits, count, series});
    m_nKeptLiteralBytes += bytes;
  }
  return series;
}

// A kept series may serve several literals and later runs, so the release paths ask here before
// they free or recycle one.
bool CEngineParser::IsKeptLiteral(const double* series) const {
  for (const KeptLiteral& kept : m_vecKeptLiterals) {
    if (kept.series == series) return true;
  }
  return false;
}

// True means the block is now a spare or freed, and the caller must drop its pointer; on false
// nothing has changed hands.
bool CEngineParser::ReleaseTemporarySeries(double* series) {
  if (!m_bReleaseTemporaries || series == nullptr || IsKeptLiteral(series)) return false;
  const VQHELPER::ALLOC_RECORD* record = m_pHelper->Registry().Find(series);
  if (record == nullptr) return false;
  // Only a plain block of 8-byte elements with exactly the current bar count can stand in for a
  // new result; other registered blocks are freed.
  if (record->destructor == nullptr && record->elemSize == 8 && record->count == m_pHelper->GetBarCount() &&
      m_vecSpareSeries.size() < m_vecSpareSeries.capacity()) {
    m_vecSpareSeries.push_back(series);  // within the capacity NewResultSeries reserved: never throws
    return true;
  }
  m_pHelper->FreeBlock(series);
  return true;
}

// Without nullFill the series holds leftover or uninitialised values, so the caller must write
// every bar before it is read.
double* CEngineParser::NewResultSeries(CFunction* call, bool nullFill) {
  if (m_vecSpareSeries.capacity() < kSpareSeriesMax) m_vecSpareSeries.reserve(kSpareSeriesMax);
  const int count = m_pHelper->GetBarCount();
  double* series = nullptr;
  if (call != nullptr && call == m_pTargetCall && m_pTargetSeries != nullptr) {
    series = m_pTargetSeries;
    m_pTargetSeries = nullptr;  // once: a second evaluation of the call gets its own series
  } else if (!m_vecSpareSeries.empty()) {
    series = m_vecSpareSeries.back();
    m_vecSpareSeries.pop_back();
  } else {
    series = static_cast<double*>(m_pHelper->Registry().AllocArrayForOverwrite(8, count));
  }
  if (nullFill) std::fill(series, series + count, VQHELPER::CVQHelper::GetNullValue());
  return series;
}

bool CEngineParser::MaterializeLiteral(CValue* literal) {
  for (const auto& deferred : m_vecDeferredLiterals) {
    if (deferred.first != literal) continue;
    // No call is passed, so the target variable's series cannot be taken for a literal, and null
    // filling would be wasted before the fill below.
    double* series = NewResultSeries(nullptr, false);
    std::fill(series, series + m_pHelper->GetBarCount(), deferred.second);
    literal->m_pSeries = series;
    return true;
  }
  return false;
}

// Only deferred literals may lose their series, because their value is on record and
// MaterializeLiteral can rebuild it.
bool CEngineParser::ReleaseLiteral(CValue* literal) {
  if (!m_bReleaseTemporaries) return false;
  for (const auto& deferred : m_vecDeferredLiterals) {
    if (deferred.first != literal) continue;
    if (!ReleaseTemporarySeries(literal->m_pSeries)) return false;
    literal->m_pSeries = nullptr;
    return true;
  }
  return false;
}

void CEngineParser::DeferLiterals(const std::vector<CValue*>& literals) {
  m_vecDeferredLiterals.clear();  // the previous run's program is gone
  if (m_pHelper->GetBarCount() < 1) return;
  m_vecDeferredLiterals.reserve(literals.size());
  for (CValue* literal : literals) {
    double* series = literal->m_pSeries;
    if (series == nullptr || IsKeptLiteral(series) || !m_pHelper->Registry().IsRegistered(series)) continue;
    // A literal has the same value on each bar, so the first one is enough: {5, 5, 5} becomes the
    // pair (literal, 5). The value must be read before the block is freed. A literal listed twice
    // is skipped the second time, its series being null by then.
    m_vecDeferredLiterals.emplace_back(literal, series[0]);
    m_pHelper->FreeBlock(series);
    literal->m_pSeries = nullptr;
  }
}

void CEngineParser::TrimSpares() {
  const size_t bytes = static_cast<size_t>(std::max(m_pHelper->GetBarCount(), 0)) * sizeof(double);
  // The limit is 4,194,304 bytes per series: at 524,288 bars the spares stay for the next run, at
  // one bar more they are freed.
  if (bytes <= (size_t(4) << 20)) return;
  for (double* series : m_vecSpareSeries) m_pHelper->FreeBlock(series);
  m_vecSpareSeries.clear();
}

void DeferMarketData(CFormulaCore* core, uint32_t parts) { core->m_parser.m_nPendingParts |= parts; }

// Runs the destructor only; the memory belongs to the helper's block and is not deleted here.
void CFormulaCore::DestroyInPlace(void* element) { static_cast<CFormulaCore*>(element)->~CFormulaCore(); }

void LinkCompiler(CMyLexer& lexer, CMyParser& parser, VQHELPER::CVQHelper* helper) {
  lexer.SetParser(&parser);
  parser.SetLexer(&lexer);
  lexer.m_pHelper = helper;
  parser.m_pHelper = helper;
}

CFormulaCore* NewFormulaCore(const EngineArgs& args, bool forFormula) {
  auto helper = std::make_unique<VQHELPER::CVQHelper>();
  void* storage = helper->AllocBlock(static_cast<int>(sizeof(CFormulaCore)), &CFormulaCore::DestroyInPlace);
  CFormulaCore* core = nullptr;
  try {
    core = ::new (storage) CFormulaCore();
  } catch (...) {
    // The block was registered with a destructor before the handle existed, so it is withdrawn
    // here to keep that destructor from running on raw storage.
    helper->Registry().AbandonBlock(storage);
    throw;
  }
  // From here on the helper owns the handle; a failure clears both.
  try {
    core->m_strText = args.text != nullptr ? args.text : "";
    core->m_strCode = args.code != nullptr ? args.code : "";
  } catch (...) {
    helper->Clear();
    throw;
  }
  core->m_nTag = args.tag;
  core->m_tStart = args.start;
  core->m_tEnd = args.end;
  core->m_nPeriod = args.period;
  core->m_nMarket = args.market;
  // The callback goes into one of two handle fields depending on the creator, while the parser
  // context below receives it in either case.
  if (forFormula)
    core->m_pfnGetDataFormula = args.getData;
  else
    core->m_pfnGetData = args.getData;
  core->m_pfnFreeData = args.freeData;

  LinkCompiler(core->m_lexer, core->m_parser, helper.get());
  CMyParserBase& ctx = core->Context();
  ctx.m_bSkip = 0;
  helper->SetBarCount(0);
  ctx.m_pfnGetData = args.getData;
  ctx.m_pfnFreeData = args.freeData;
  ctx.m_nMarket = args.market;

  SeedRandom(static_cast<unsigned>(std::time(nullptr)));
  // Ownership passes to the handle only after the last step that can fail; from here
  // DeleteFormulaCore is what frees the helper.
  helper.release();
  return core;
}

void DeleteFormulaCore(CFormulaCore* core) {
  if (core == nullptr) return;
  // The helper pointer is fetched first because Clear destroys the handle it is read from.
  VQHELPER::CVQHelper* helper = core->Helper();
  if (helper == nullptr) return;
  helper->Clear();  // destroys the handle with every other registered block
  delete helper;
}

void SetEngineBarCount(CFormulaCore* core, int count) {
  // A negative count becomes 0, so sizes computed from the bar count cannot turn into huge
  // unsigned values.
  if (count < 0) count = 0;
  core->Helper()->SetBarCount(count);
}
