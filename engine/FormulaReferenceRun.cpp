// ExecFormulaByReference and the mappings of a referenced series onto the caller's bars.
#include "engine/FormulaReferenceRun.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>

#include "Formula.h"
#include "FormulaCore.h"
#include "FormulaStore.h"
#include "engine/FormulaCoreHandle.h"
#include "engine/FormulaParameters.h"
#include "engine/PeriodArithmetic.h"
#include "runtime/CaseFold.h"
#include "runtime/CoreLog.h"

bool KLineTimeLess::operator()(const KLINE_TIME& a, const KLINE_TIME& b) const {
  return CompareKLineTime(&a, &b);
}

namespace {

// Each thread counts its own nesting, so reference runs on one thread don't use up the depth of
// another.
thread_local int t_referenceDepth = 0;

// Counts one nested reference run on this thread for the life of the object.
class ReferenceDepth {
 public:
  ReferenceDepth() { ++t_referenceDepth; }
  ~ReferenceDepth() { --t_referenceDepth; }
  ReferenceDepth(const ReferenceDepth&) = delete;
  ReferenceDepth& operator=(const ReferenceDepth&) = delete;
};

// The handle lives in its own helper's registry, so a plain delete would be wrong;
// DeleteFormulaCore takes down the handle and the helper together.
struct EngineDeleter {
  void operator()(CFormulaCore* core) const { DeleteFormulaCore(core); }
};

KLINE_TIME BarTime(const CMyParserBase* caller, int i) { return caller->m_vecKLine[static_cast<size_t>(i)].time; }

// Both ends count as inside, so a bar stamped exactly at a window's start or end belongs to that
// window.
bool Inside(int64_t t, int64_t start, int64_t end) { return start <= t && t <= end; }

// The last entry of the map inside [start, end] given that `first` (the lower bound of start)
// is inside: the lower bound of end when it is inside, else the entry before it.
TimeValueMap::const_iterator LastInside(const TimeValueMap& map, const KLINE_TIME& end,
                                        int64_t startTime, int64_t endTime) {
  // With a window of 9:31 to 9:35 and entries at 9:32, 9:34 and 9:36, the lower bound of the end
  // is 9:36, which lies outside, so the step back gives 9:34. Stepping back is valid because the
  // caller has found an entry inside the window: if b were that entry it would pass the test, so b
  // lies after it.
  auto b = map.lower_bound(end);
  if (b == map.end() || !Inside(KTimeToTime(&b->first), startTime, endTime)) b = std::prev(b);
  return b;
}

// The window's value from the map, or false when no referenced bar lies inside it.
bool ValueInWindow(const TimeValueMap& map, const KLINE_TIME& start, const KLINE_TIME& end,
                   double* value) {
  const int64_t startTime = KTimeToTime(&start);
  const int64_t endTime = KTimeToTime(&end);
  auto a = map.lower_bound(start);
  // The lower bound of the start may lie beyond the window or be the end of the map. Testing it
  // here also establishes what LastInside needs before it may step back.
  if (a == map.end() || !Inside(KTimeToTime(&a->first), startTime, endTime)) return false;
  *value = LastInside(map, end, startTime, endTime)->second;
  return true;
}

// The caller's bars that may be read: barCount clamped to the records it holds.
int CallerBars(const CMyParserBase* caller, int barCount) {
  // A null caller or a count below 1 gives 0, so the mapping loops don't run and the caller is not
  // dereferenced. A barCount of 500 over 300 records gives 300.
  if (caller == nullptr || barCount < 1) return 0;
  const size_t size = caller->m_vecKLine.size();
  return size < static_cast<size_t>(barCount) ? static_cast<int>(size) : barCount;
}

FORMULA* FindFormulaByName(const char* name) {
  if (name == nullptr) return nullptr;
  char err[1024] = "";
  CFormulaList* list = FORMULA_DB_GetFormulaList(err, static_cast<int>(sizeof err));
  if (list == nullptr) return nullptr;
  return FORMULA_DB_GetFormula(list, FindFormulaIndexByName(list, name));
}

// The output line a reference takes: the first line that is not a drawing when outputName is
// empty, else the first line so named (ASCII case ignored).
bool ChooseLine(CFormulaCore* core, OUTPUT_CURSOR* cursor, const char* outputName, OUTPUT_ITEM* chosen) {
  const std::string_view wanted = outputName != nullptr ? outputName : "";
  OUTPUT_ITEM item{};
  while (FORMULA_CORE_GetNextOutput(core, cursor, &item)) {
    if (item.name == nullptr) continue;  // a drawing output
    if (wanted.empty() || GbkEqualNoCase(item.name, wanted)) {
      *chosen = item;
      return true;
    }
  }
  return false;
}

}  // namespace

void MapEqualPeriodSeries(CMyParserBase* caller, int barCount, TimeValueMap* map, double* out) {
  const int n = CallerBars(caller, barCount);
  if (map == nullptr || out == nullptr) return;
  // Bars before the first match get the null value; after a match, its value is carried forward
  // over gaps.
  double last = VQHELPER::CVQHelper::GetNullValue();
  for (int i = 0; i < n; ++i) {
    KLINE_TIME key = BarTime(caller, i);
    // Map keys compare to the minute, but the test below compares full times. With the second
    // cleared, a bar at 9:31 accepts an entry stamped 9:31:00 and rejects one stamped 9:31:20 or
    // 9:32:00, repeating the last value instead.
    key.second = 0;
    auto e = map->lower_bound(key);
    if (e != map->end() && KTimeToTime(&e->first) <= KTimeToTime(&key)) last = e->second;
    out[i] = last;
  }
}

void MapShorterPeriodSeries(CMyParserBase* caller, int barCount, int /*refPeriod*/, TimeValueMap* map,
                            double* out) {
  const int n = CallerBars(caller, barCount);
  if (map == nullptr || out == nullptr) return;
  double last = VQHELPER::CVQHelper::GetNullValue();
  for (int i = 0; i < n; ++i) {
    const KLINE_TIME t = BarTime(caller, i);
    KLINE_TIME start, end;
    // The window is that of the caller's bar, not of the referenced period. If it runs from 9:31
    // to 9:35 and there is a referenced bar each minute, the 9:35 value is taken.
    GetPeriodWindow(caller->m_nPeriod, &t, &start, &end);
    double v;
    if (ValueInWindow(*map, start, end, &v)) last = v;
    out[i] = last;
  }
}

void MapLongerPeriodSeries(CMyParserBase* caller, int barCount, int refPeriod, TimeValueMap* map,
                           double* out) {
  const int n = CallerBars(caller, barCount);
  if (map == nullptr || out == nullptr) return;
  double last = VQHELPER::CVQHelper::GetNullValue();
  bool haveWindow = false;  // the starting window contains no bar
  int64_t windowStart = 0, windowEnd = 0;
  for (int i = 0; i < n; ++i) {
    const KLINE_TIME t = BarTime(caller, i);
    const int64_t at = KTimeToTime(&t);
    // Neighbouring caller bars usually share one long window, so its bounds and value are reused
    // until a bar falls outside. Caller bars within one week of a weekly reference thus cost a
    // single map search.
    if (haveWindow && Inside(at, windowStart, windowEnd)) {
      out[i] = last;
      continue;
    }
    KLINE_TIME start, end;
    GetPeriodWindow(refPeriod, &t, &start, &end);
    haveWindow = true;
    windowStart = KTimeToTime(&start);
    windowEnd = KTimeToTime(&end);
    double v;
    // A window without a referenced bar is remembered as well; its caller bars repeat the value of
    // the window before, or null if there was none.
    if (ValueInWindow(*map, start, end, &v)) last = v;
    out[i] = last;
  }
}

// Builds a temporary engine, enters the parameters, runs the source, copies the chosen line into a
// map by bar time, then spreads the map over the caller's bars. The mapping finishes before the
// engine is destroyed at return.
bool ExecFormulaByReference(CMyParserBase* caller, const char* code, int market,
                            const char* formulaName, const char* outputName,
                            std::vector<double> params, int refPeriod, int barCount,
                            bool doubleHash, int periodOrder, double** out, int callerPeriod,
                            FORMULA* formula) {
  (void)periodOrder;  // equal periods are recognised from the codes themselves
  const std::vector<double> values = std::move(params);  // released on every return
  // This clamp must come before any use of caller: a null caller becomes a count of 0 and leaves
  // on the next line, and the last bar read below is sure to exist.
  barCount = CallerBars(caller, barCount);
  if (barCount < 1 || out == nullptr || *out == nullptr) return false;
  // Tested before the count goes up: depths 0 to 15 may start a run, so sixteen can be nested and
  // the seventeenth fails.
  if (t_referenceDepth >= kMaxReferenceDepth) {
    WriteCoreLog("formula reference nested deeper than %d runs: %s not run\n", kMaxReferenceDepth,
                 formulaName != nullptr ? formulaName : "");
    return false;
  }
  // Held until return, so engine creation and the run both count towards the depth, and every exit
  // or exception lowers it again.
  ReferenceDepth depth;
  if (market == -1) market = caller->m_nMarket;
  if (formula == nullptr) formula = FindFormulaByName(formulaName);
  if (formula == nullptr) return false;

  // Only the end comes from the caller, as its last usable bar; the start stays all zeros.
  KLINE_TIME start;
  std::memset(&start, 0, sizeof start);
  const KLINE_TIME end = BarTime(caller, barCount - 1);
  // Declared before the engine, so the array outlives it.
  int32_t hostContext[3] = {caller->m_nHostContext, 0, 0};
  std::unique_ptr<CFormulaCore, EngineDeleter> engine(
      CreateFormulaCoreForRef(caller->m_pfnGetData, caller->m_pfnFreeData, ".", 0, refPeriod, market,
                              code != nullptr ? code : "", start, end, nullptr, 0, formula, hostContext));
  if (!engine) return false;

  CMyParserBase& ctx = engine->Context();
  const FORMULA_PARA* para = formula->para;
  const int paraCount = para != nullptr ? formula->paracount : 0;
  for (int i = 0; i < paraCount; ++i) {
    const FORMULA_PARA& p = para[i];
    const std::string name(p.name, strnlen(p.name, sizeof(p.name)));
    // Given values are matched by position. With three parameters and values {5, 10}, the first
    // two become 5 and 10 and the third takes its stored value for refPeriod, not for the caller's
    // period.
    const double value = static_cast<size_t>(i) < values.size() ? values[static_cast<size_t>(i)]
                                                                : ParameterValueForPeriod(p, refPeriod);
    ctx.AddConst(name.c_str(), value);
  }

  char err[1024] = "";
  int refBars = 0;
  OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(engine.get(), formula->src, &refBars, err);
  if (cursor == nullptr) return false;
  OUTPUT_ITEM line{};
  if (!ChooseLine(engine.get(), cursor, outputName, &line) || line.data == nullptr) return false;

  TimeValueMap map;
  const auto* data = static_cast<const double*>(line.data);
  size_t timed = ctx.m_vecKLineTime.size();
  // A run that reports fewer bars than there are bar times shortens the loop, so data is not read
  // past the run's count.
  if (refBars >= 0 && static_cast<size_t>(refBars) < timed) timed = static_cast<size_t>(refBars);
  for (size_t j = 0; j < timed; ++j) map.emplace(ctx.m_vecKLineTime[j], data[j]);  // the first of a minute stays

  // Period codes are compared as numbers, a larger code standing for a longer period. For equal
  // periods with doubleHash set, no mapping runs: *out keeps its contents and the result is still
  // true.
  if (callerPeriod < refPeriod) {
    MapLongerPeriodSeries(caller, barCount, refPeriod, &map, *out);
  } else if (callerPeriod > refPeriod) {
    MapShorterPeriodSeries(caller, barCount, refPeriod, &map, *out);
  } else if (!doubleHash) {
    MapEqualPeriodSeries(caller, barCount, &map, *out);
  }
  return true;
}
