// Date and time built-ins: the bars' date-time fields, conversions between date numbers, day
// counts, seconds and times, the current date and time, the period numbers and the date-time
// filter TFILT. The computations are the kernels of DateTimeKernels.h; the handlers unpack
// the arguments and pick the bars.
#include "builtins/DateTimeBuiltins.h"

#include <cstring>
#include <vector>

#include "ParserBase.h"
#include "builtins/DateTimeKernels.h"
#include "builtins/Handlers.h"
#include "builtins/SeriesArgs.h"
#include "runtime/Clock.h"

namespace {

using namespace lumo::handlers;
namespace k = lumo::kernels;

using BarKernel = void (*)(const KLINE_ITEM*, int, double*);

// The bars a handler may read: at most barCount records of the vector.
int UsableBars(const std::vector<KLINE_ITEM>* bars, int barCount) {
  if (bars == nullptr || barCount <= 0) return 0;
  const size_t size = bars->size();
  return size < static_cast<size_t>(barCount) ? static_cast<int>(size) : barCount;
}

// The bar built-ins read the K-line vector in use.
void* FromBars(CMyParserBase* parser, int barCount, void* out, BarKernel kernel) {
  if (parser == nullptr || out == nullptr) return out;
  const std::vector<KLINE_ITEM>* bars = parser->m_pVecKLine != nullptr ? parser->m_pVecKLine
                                                                       : &parser->m_vecKLine;
  const int n = UsableBars(bars, barCount);
  if (n > 0) kernel(bars->data(), n, static_cast<double*>(out));
  return out;
}

void* Constant(int barCount, void* out, double value) {
  if (out == nullptr) return out;
  double* o = static_cast<double*>(out);
  for (int i = 0; i < barCount; ++i) o[i] = value;
  return out;
}

}  // namespace

int ParsePeriodName(const char* text) {
  struct Word {
    const char* word;
    int period;
  };
  static const Word kWords[] = {{"WEEK", 10}, {"MONTH", 11}, {"SEASON", 12}, {"HALFYEAR", 13},
                                {"YEAR", 14}, {"MIN1", 1},   {"MIN5", 3},    {"MIN3", 2},
                                {"MIN15", 4}, {"MIN30", 5},  {"MIN60", 6},   {"MIN120", 7}};
  if (text == nullptr) return 9;
  for (const Word& w : kWords) {
    if (std::strcmp(text, w.word) == 0) return w.period;
  }
  return 9;
}

int CompareInt(int a, int b) { return a > b ? 1 : (a < b ? -1 : 0); }

// A handler that is one kernel over the bars' dates and times: one row of the table below.
#define LUMO_BAR_HANDLER(fn, kernel)                             \
  LUMO_HANDLER(fn) {                                             \
    (void)index, (void)func, (void)payloads, (void)payloadCount; \
    return FromBars(parser, barCount, out, kernel);              \
  }

LUMO_BAR_HANDLER(Builtin_DATE, k::BarDateNumbers)
LUMO_BAR_HANDLER(Builtin_TIME, k::BarTimesOfDay)
LUMO_BAR_HANDLER(Builtin_YEAR, k::BarYears)
LUMO_BAR_HANDLER(Builtin_MONTH, k::BarMonths)
LUMO_BAR_HANDLER(Builtin_WEEK, k::BarWeekdays)
LUMO_BAR_HANDLER(Builtin_DAY, k::BarDays)
LUMO_BAR_HANDLER(Builtin_HOUR, k::BarHours)
LUMO_BAR_HANDLER(Builtin_MINUTE, k::BarMinutes)

LUMO_HANDLER(Builtin_PERIOD) {
  (void)index, (void)func, (void)payloads, (void)payloadCount;
  if (parser == nullptr) return out;
  return Constant(barCount, out, k::PeriodNumber(parser->m_nPeriod));
}

LUMO_HANDLER(Builtin_DATATYPE) {
  (void)index, (void)func, (void)payloads, (void)payloadCount;
  if (parser == nullptr) return out;
  return Constant(barCount, out, k::DataTypeNumber(parser->m_nPeriod));
}

LUMO_HANDLER(Builtin_CURRENTDATE) {
  (void)parser, (void)index, (void)func, (void)payloads, (void)payloadCount;
  const LocalClock now = ReadLocalClock();
  return Constant(barCount, out, ((now.year - 1900) * 100 + now.month) * 100 + now.day);
}

LUMO_HANDLER(Builtin_CURRENTTIME) {
  (void)parser, (void)index, (void)func, (void)payloads, (void)payloadCount;
  const LocalClock now = ReadLocalClock();
  return Constant(barCount, out, (now.hour * 100 + now.minute) * 100 + now.second);
}

LUMO_KERNEL_HANDLER(Builtin_DATETOD1970, Run1, k::DatesToDay1970)
LUMO_KERNEL_HANDLER(Builtin_D1970TODATE, Run1, k::Day1970ToDateAll)
LUMO_KERNEL_HANDLER(Builtin_DATETODAY, Run1, k::DatesToDay1990)
LUMO_KERNEL_HANDLER(Builtin_DAYTODATE, Run1, k::Day1990ToDateAll)
LUMO_KERNEL_HANDLER(Builtin_TIMETOSEC, Run1, k::TimesToSeconds)
LUMO_KERNEL_HANDLER(Builtin_SECTOTIME, Run1, k::SecondsToTimeAll)

LUMO_HANDLER(Builtin_TFILT) {
  (void)index, (void)func;
  const double* a[5];
  if (parser == nullptr || barCount <= 0 || !SeriesArgs(out, payloads, payloadCount, 5, a)) return out;
  // TFILT reads the engine's own bars.
  const int n = UsableBars(&parser->m_vecKLine, barCount);
  if (n > 0)
    k::TimeFilter(a[0], a[1], a[2], a[3], a[4], parser->m_vecKLine.data(), n, static_cast<double*>(out));
  return out;
}
