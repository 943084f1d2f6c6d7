// The one creation sequence behind every engine creator: the common start, the bars and the
// main index, the turnover series, capital, finance and quote, the host count, the time of
// day and the stock info, the finance series and the process-wide tables. A creator is a plan:
// the steps it takes and the ways it takes them.
#pragma once

#include "Formula.h"
#include "KLineData.h"
#include "engine/EngineDataLoading.h"
#include "engine/FormulaCoreHandle.h"

// The members' defaults are the common way; each creator's plan names where it differs.
struct CreationPlan {
  enum class Bars {
    kFromHost,           // always request 1 (FORMULA_CORE_Create)
    kFromCallerOrHost,   // the caller's array, request 1 when it is null or empty
  };
  Bars bars = Bars::kFromCallerOrHost;
  // A request-1 answer without bars gives no engine: the partly built one is released and a
  // non-null answer handed back (the temporary engine of a reference).
  bool refuseWithoutBars = false;
  // The main index is asked on every market ("399001" for all but market 1); otherwise only
  // on markets 0 and 1, the null "answer" of the others still handed back.
  bool indexOnEveryMarket = false;
  IndexAlignment alignment = IndexAlignment::kBisection;
  // Capital records in ascending order, looked up linearly; otherwise sorted newest first and
  // looked up by bisection.
  bool linearCapital = false;
  // An engine prepared for one formula: getData in m_pfnGetDataFormula, the host context's
  // first word, the raw bar copy, the turnover series, requests 16, 32 and 64; the index,
  // capital, finance and quote only where the formula's source names them.
  bool forFormula = false;
  // The parts that are plain functions of the bars (bar times, index slots without index
  // bars, zero capital records) are left to be built when first read; else built at once.
  bool deferDerivedData = true;
  // The finance series (request 256) and the process-wide block and underlying tables
  // (requests 512 and 2048), which a reference's temporary engine does not get.
  bool financeSeriesAndTables = false;
};

// FORMULA_CORE_Create: everything fetched, the index on every market, the first creator's
// forward scan and linear capital walk.
inline constexpr CreationPlan kCreateFetchingAll{.bars = CreationPlan::Bars::kFromHost,
                                                 .indexOnEveryMarket = true,
                                                 .alignment = IndexAlignment::kForwardScan,
                                                 .linearCapital = true};

// FORMULA_CORE_Create_Use_KLine_Data: the common way.
inline constexpr CreationPlan kCreateWithBars{};

// FORMULA_CORE_Create_Use_KLine_Data_Formula, whose caller always passes bars.
inline constexpr CreationPlan kCreateForFormula{.forFormula = true, .financeSeriesAndTables = true};

// CreateFormulaCoreForRef: the bars fetched when not given, requested before the index and
// handed back before it; no finance series and no process-wide tables; nothing deferred.
inline constexpr CreationPlan kCreateForReference{
    .refuseWithoutBars = true, .forFormula = true, .deferDerivedData = false};

// Runs the sequence. bars and count are the caller's (null and 0 for none), formula and
// hostContext go to the host as extra1 and extra2 of every request (null for the older
// creators). Returns the engine; null where the plan refuses an engine without bars, and on
// an internal failure (no memory), the engine then released and every buffer it held handed
// back. Never throws.
CFormulaCore* CreateEngine(const CreationPlan& plan, const EngineArgs& args, const KLINE_ITEM* bars,
                           int count, FORMULA* formula, void* hostContext);
