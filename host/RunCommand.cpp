// lumo run: loads the files, creates an engine the way a terminal does, runs the formula and
// prints one CSV row per bar.
#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BarRegrouping.h"
#include "Commands.h"
#include "CsvData.h"
#include "DrawingReport.h"
#include "FormulaFileText.h"
#include "HostData.h"
#include "HostTableFiles.h"
#include "IndexCoverage.h"
#include "CompileErrorReport.h"
#include "LumoCore.h"
#include "NumberText.h"
#include "StoreLockMessage.h"
#include "OutputFile.h"
#include "OutputJson.h"
#include "SnapshotFile.h"
#include "StandardStreams.h"
#include "StoredParameters.h"
#include "StorePath.h"
#include "TextEdge.h"

namespace lumo_host {
namespace {

constexpr int kErrSize = 1024;

using Column = OutputColumn;

// Bars of a file in the run's period: the file's own period (given, or told from the bars)
// grouped into the run's when it is shorter.
bool ReadBarsInPeriod(const std::string& path, int filePeriod, int period, std::vector<KLINE_ITEM>& bars,
                      std::string& error) {
  if (!ReadBarsCsv(path, bars, error)) return false;
  // A negative period also skips the detection below, so bars of an unrecognised period are
  // accepted here.
  if (period < 0) return true;  // no --period: the bars as they are
  if (filePeriod < 0) filePeriod = DetectBarPeriod(bars);
  if (filePeriod < 0) {
    error = path + ": the bars are of no period lumo knows; name it with --bars-period";
    return false;
  }
  if (filePeriod == period || bars.empty()) return true;
  // Grouping goes into a second vector, and bars is replaced only once it has succeeded.
  std::vector<KLINE_ITEM> grouped;
  if (!RegroupBars(bars, filePeriod, period, grouped)) {
    error = path + ": bars of period " + PeriodName(filePeriod) + " cannot be grouped into period " +
            PeriodName(period);
    return false;
  }
  bars = std::move(grouped);
  return true;
}

// Fills d in steps and stops at the first failure, leaving the earlier steps in place, so d is
// usable only after true. The folder is opened first because the bars may have to come from it.
// Each optional file sets its has... flag only after it was read in full, so a set flag means the
// data is there.
bool LoadMarketData(const RunOptions& o, MarketData& d, BarLibrary& library, std::string& error) {
  d.code = Utf8ToGbk(o.code);
  d.name = Utf8ToGbk(o.stockName);
  d.market = o.market;
  d.securityType = o.securityType;
  d.period = o.period;
  d.library = &library;
  if (!o.dataDir.empty() && !library.OpenFolder(o.dataDir, error)) return false;
  if (o.barsFile.empty()) {
    if (!library.Find(d.market, d.code, o.period, d.bars)) {
      const std::string file = BarLibrary::FileName(d.market, d.code, o.period);
      error = o.dataDir + ": no bars of " + o.code + " for period " + PeriodName(o.period) +
              (file.empty() ? std::string() : " (" + file + " or a shorter period to build it from)");
      // Passing -1 when no period was given keeps the bars of the file as they are, ungrouped.
      return false;
    }
  } else if (!ReadBarsInPeriod(o.barsFile, o.barsPeriod, o.periodGiven ? o.period : -1, d.bars, error)) {
    return false;
  }
  // The key is o.period even when no period was given and the bars stayed as the file had them.
  // The index bars below follow the same rule under the code of the market's main index.
  library.Add(d.market, d.code, o.period, d.bars);
  if (!o.indexFile.empty()) {
    if (!ReadBarsInPeriod(o.indexFile, o.barsPeriod, o.periodGiven ? o.period : -1, d.indexBars, error))
      return false;
    d.hasIndex = true;
    library.Add(d.market, MainIndexCode(d.market), o.period, d.indexBars);
  }
  if (!o.capitalFile.empty()) {
    if (!ReadCapitalCsv(o.capitalFile, d.capital, error)) return false;
    d.hasCapital = true;
  }
  if (!o.financeFile.empty()) {
    if (!ReadFinanceCsv(o.financeFile, d.finance, error)) return false;
    d.hasFinance = true;
  }
  if (!o.snapshotFile.empty()) {
    if (!ReadSnapshotFile(o.snapshotFile, d.quote, error)) return false;
    d.hasQuote = true;
  }
  return true;
}

bool LoadHostTables(const RunOptions& o, HostTables& t, std::string& error) {
  if (!o.blocksFile.empty() && !ReadBlockTable(o.blocksFile, t, error)) return false;
  if (!o.underlyingFile.empty() && !ReadUnderlyingTable(o.underlyingFile, t, error)) return false;
  return true;
}

// A formula text larger than this is no formula (and /dev/zero must not exhaust the memory).
constexpr size_t kMaxFormulaBytes = 16u << 20;

// Reads at most kMaxFormulaBytes; false when the stream holds more.
bool ReadAtMost(std::istream& in, std::string& text) {
  text.clear();
  char buf[65536];
  // The last chunk is usually short: read() then reports failure although gcount() still counts
  // bytes to keep. A text of 70000 bytes arrives as 65536, then 4464 with a failed stream, then 0,
  // which ends the loop.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<size_t>(in.gcount()));
    // Tested after the append, so the text exceeds the limit by at most one buffer before reading
    // stops, even on an endless stream.
    if (text.size() > kMaxFormulaBytes) return false;
  }
  return true;
}

}  // namespace

// Delivers the formula in GBK from the file if one is named, otherwise from the text given
// directly. The checks run on the raw bytes, before the conversion: size first, then NUL bytes,
// then the byte order mark. On false, error holds the reason and gbk is untouched.
bool ReadFormulaSource(const std::string& formulaFile, const std::string& formulaText, std::string& gbk,
                       std::string& error) {
  if (!formulaFile.empty()) {
    std::string text;
    bool whole;
    if (formulaFile == "-") {  // the formula on standard input
      whole = ReadAtMost(std::cin, text);
    } else {
      std::ifstream in(formulaFile, std::ios::binary);
      struct stat st;
      // Opening a folder as an input stream can succeed on POSIX systems, so the test of the
      // stream below would not notice it; the kind of the path is asked separately.
      if (stat(formulaFile.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = formulaFile + ": a folder, not a formula file";
        return false;
      }
      if (!in) {
        error = formulaFile + ": cannot open the file";
        return false;
      }
      whole = ReadAtMost(in, text);
    }
    if (!whole) {
      error = formulaFile + ": a formula file holds at most " + std::to_string(kMaxFormulaBytes) +
              " bytes";
      return false;
    }
    // RunCommand later hands the text on as a bare pointer without a length, where a NUL byte
    // would end the formula early.
    if (!RefuseNulByte(formulaFile == "-" ? "standard input" : formulaFile, text, error)) return false;
    // rfind with position 0 looks at the very start only. The mark has to go before the
    // conversion, or it would be treated as a character of the formula.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    // A UTF-8 file is the user's; anything else is taken as the terminal's own GBK.
    gbk = IsValidUtf8(text) ? Utf8ToGbk(text) : text;
    return true;
  }
  gbk = Utf8ToGbk(formulaText);
  return true;
}

namespace {

// Cuts a name that is too long and always ends it with a NUL, which strncpy alone does not do when
// the source fills the space. With a size of 16, at most 15 bytes are kept. The size must be at
// least 1.
void CopyName(char* dst, size_t size, const std::string& src) {
  std::strncpy(dst, src.c_str(), size - 1);
  dst[size - 1] = '\0';
}

// Quotes a cell only if it holds a comma, a quote or a line feed, and doubles the quotes inside:
// a,"b becomes "a,""b".
std::string CsvCell(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string q = "\"";
  for (char c : text) q += (c == '"') ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

void PrintTable(const std::vector<Column>& columns, const KLINE_TIME* times, int barCount,
                const RunOptions& o) {
  std::string line = "date,time";
  for (const Column& c : columns) {
    line += ',';
    line += CsvCell(c.name);
  }
  std::puts(line.c_str());
  long first = 0;
  // With 100 bars, a last of 5 starts at bar 95 and a last of 0 starts at 100, which prints the
  // header alone. A negative last, or one of 100 and more, prints all bars.
  if (o.last >= 0 && o.last < barCount) first = barCount - o.last;
  char cell[64];
  for (long i = first; i < barCount; ++i) {
    const KLINE_TIME t = times[i];
    std::snprintf(cell, sizeof cell, "%04d-%02d-%02d,%02d:%02d:%02d", int{t.year}, int{t.month},
                  int{t.day}, int{t.hour}, int{t.minute}, int{t.second});
    line = cell;
    for (const Column& c : columns) {
      line += ',';
      // The comma is already written, so an output without values still takes up its column and
      // the later ones stay under their headings.
      if (c.values == nullptr) continue;
      const double v = c.values[i];
      if (v == 1.7976931348623157e308) continue;  // the null value: an empty cell
      line += FixedText(v, o.decimals);
    }
    std::puts(line.c_str());
  }
}

// " (formula NAME of type N, store PATH)" for a run by name, so a message such as "formula not
// found" says where it looked.
std::string StorePathOf(const RunOptions& o) {
  // Prefers the path given for this run, then the one the library reports, which comes in GBK and
  // is converted for the message.
  std::string path = o.dbPath;
  if (path.empty()) {
    std::string gbk;
    if (Formula_GetDBPath(&gbk)) path = GbkToUtf8(gbk);
  }
  return path.empty() ? std::string("unknown") : path;
}

std::string StoredFormulaPlace(const RunOptions& o) {
  if (o.formulaName.empty()) return std::string();
  return " (formula '" + o.formulaName + "' of type " + std::to_string(o.type) + ", store " + StorePathOf(o) + ")";
}

// What a failed run by name reports: a store locked by another program as such, anything else
// with the formula and the store it looked in.
std::string StoredRunFailure(const RunOptions& o, const std::string& message) {
  // The lock test comes first, because naming the formula would suggest that it is missing when
  // the store could not be read at all.
  if (lumo_host::IsStoreLockMessage(message)) return lumo_host::StoreLockedReport(StorePathOf(o), message);
  return message + StoredFormulaPlace(o);
}

// Every file the run reads, for the check that no output overwrites one.
std::vector<RunInput> RunInputs(const RunOptions& o) {
  // Resolved like StorePathOf, except that an unresolved store stays empty: the word "unknown"
  // would pass for a file name here.
  std::string store = o.dbPath;
  if (store.empty()) {
    std::string gbk;
    if (Formula_GetDBPath(&gbk)) store = GbkToUtf8(gbk);
  }
  return {{"--bars", o.barsFile},         {"--index", o.indexFile},
          {"--capital", o.capitalFile},   {"--finance", o.financeFile},
          {"--blocks", o.blocksFile},     {"--underlying", o.underlyingFile},
          {"--snapshot", o.snapshotFile}, {"--formula-file", o.formulaFile == "-" ? std::string() : o.formulaFile},
          {"store", store}};
}

// Compares the buffers handed to the library with those it gave back. It makes sense only after
// the engine is destroyed and the library shut down, as buffers may be held until then. An
// imbalance turns success into 1, but a status that already tells of a failure is kept.
int ProtocolCheck(int status) {
  if (OutstandingBuffers() != 0 || UnknownFrees() != 0) {
    std::fprintf(stderr, "lumo: data protocol broken: %zu buffers not handed back, %zu unknown frees\n",
                 OutstandingBuffers(), UnknownFrees());
    return status == 0 ? 1 : status;
  }
  return status;
}

}  // namespace

// Runs one formula from loading to output. The result is 2 when inputs, store, parameters, engine
// creation or writing fail, 1 when the formula does not run or the buffer counts do not balance
// after a success, and 0 otherwise. After FORMULA_Init, each way out calls FORMULA_Uninit, and an
// engine that was made is destroyed before that.
int RunCommand(const RunOptions& o) {
  MarketData data;
  BarLibrary library;
  HostTables tables;
  std::string error;
  std::string source;
  // Checked before anything is loaded, so an output path that would overwrite an input ends the
  // run before any work is done.
  if (!o.drawingsFile.empty() && !CheckOutputTarget(o.drawingsFile, RunInputs(o), o.dataDir, error)) {
    std::fprintf(stderr, "lumo: %s\n", error.c_str());
    return 2;
  }
  // The formula source is read only for a run without a name; in a run by name source stays empty.
  if (!LoadMarketData(o, data, library, error) || !LoadHostTables(o, tables, error) ||
      (o.formulaName.empty() && !ReadFormulaSource(o.formulaFile, o.formulaText, source, error))) {
    std::fprintf(stderr, "lumo: %s\n", error.c_str());
    return 2;
  }
  // These calls receive the addresses of local objects, so data, tables and library have to stay
  // alive and in place until the engine is destroyed at the end.
  InstallMarketData(&data);
  InstallHostTables(&tables);

  // Set before FORMULA_Init, so a refused path can return without shutting the library down.
  if (!o.dbPath.empty() && !UseStorePath(o.dbPath)) {
    std::fprintf(stderr, "lumo: the store path '%s' is not usable\n", o.dbPath.c_str());
    return 2;
  }
  FORMULA_Init();

  // The formula record the engine is made for.
  std::vector<FORMULA_PARA> params;
  for (const auto& [name, value] : o.params) {
    FORMULA_PARA p;
    std::memset(&p, 0, sizeof p);
    CopyName(p.name, sizeof p.name, Utf8ToGbk(name));
    p.def = value;
    // The record has room for several values of one parameter. All of them get the same number, so
    // it does not matter which one is read.
    double perPeriod[sizeof p.value / sizeof(double)];
    for (double& slot : perPeriod) slot = value;
    // A packed record: copy the bytes rather than bind references to its fields.
    std::memcpy(reinterpret_cast<char*>(&p) + offsetof(FORMULA_PARA, value), perPeriod, sizeof perPeriod);
    params.push_back(p);
  }
  static char kEmpty[] = "";
  FORMULA formula;
  std::memset(&formula, 0, sizeof formula);
  formula.fid = -1;
  formula.type = o.type;
  CopyName(formula.name, sizeof formula.name, "LUMO");
  formula.paracount = static_cast<int32_t>(params.size());
  // The record points into params, so the vector must not grow or be reassigned from here on; the
  // same holds for source, used two lines below.
  formula.para = params.empty() ? nullptr : params.data();
  formula.pwd = kEmpty;
  formula.src = source.data();
  formula.paratip = kEmpty;
  formula.help = kEmpty;
  formula.flag = kEmpty;
  formula.extraprops = nullptr;

  const std::string gbkName = Utf8ToGbk(o.formulaName);
  FORMULA* stored = nullptr;
  char err[kErrSize] = "";
  // A formula that is not found is no error yet: stored stays null, and the run by name further
  // down brings the library's own message.
  if (!o.formulaName.empty()) {
    CFormulaList* list = FORMULA_DB_GetFormulaList(err, kErrSize);
    if (list != nullptr) stored = FORMULA_DB_GetFormulaByName(list, o.type, gbkName.c_str());
  }
  // --param on a stored formula: the stored record with those values set.
  std::vector<FORMULA_PARA> storedParams;
  FORMULA withParams;
  std::memset(&withParams, 0, sizeof withParams);
  if (stored != nullptr && !o.params.empty()) {
    if (!SetStoredParameters(*stored, o.formulaName, o.params, storedParams, error)) {
      std::fprintf(stderr, "lumo: %s\n", error.c_str());
      FORMULA_Uninit();
      return 2;
    }
    // A shallow copy: the text pointers still belong to the stored record, and only the parameter
    // list is swapped for storedParams. The record in the store's list keeps its own values, and
    // storedParams must outlive the run.
    std::memcpy(&withParams, stored, sizeof withParams);
    withParams.paracount = static_cast<int32_t>(storedParams.size());
    withParams.para = storedParams.empty() ? nullptr : storedParams.data();
    // Besides choosing the record for the engine, this address serves as the mark by which the
    // execution step knows that parameters were replaced.
    stored = &withParams;
  }

  const KLINE_ITEM* bars = data.bars.empty() ? nullptr : data.bars.data();
  const int count = static_cast<int>(data.bars.size());
  KLINE_TIME start{}, end{};
  // front() and back() must not be called on an empty vector; without bars both times stay zero
  // and the bar pointer is null.
  if (count > 0) {
    start = data.bars.front().time;
    end = data.bars.back().time;
  }
  int32_t hostContext[4] = {0, 0, 0, 0};
  const std::string code = data.code;
  CFormulaCore* core = nullptr;
  std::string creator = o.creator;
  // Otherwise the engine would be made for the local record, whose source is empty in a run by
  // name.
  if (creator == "formula" && !o.formulaName.empty() && stored == nullptr) creator = "kline";
  // Kept only around the creation of the engine; the reset below ends it before the run prints its
  // own table or JSON to standard output.
  auto libraryTrace = std::make_unique<StdoutToStderr>();
  if (creator == "formula") {
    core = FORMULA_CORE_Create_Use_KLine_Data_Formula(GetData, FreeData, "lumo", 0, o.period,
                                                      o.market, code.c_str(), start, end, bars,
                                                      count, stored != nullptr ? stored : &formula,
                                                      hostContext);
  } else if (creator == "kline") {
    core = FORMULA_CORE_Create_Use_KLine_Data(GetData, FreeData, "lumo", 0, o.period, o.market,
                                              code.c_str(), start, end, bars, count);
  } else {
    core = FORMULA_CORE_Create(GetData, FreeData, "lumo", 0, o.period, o.market, code.c_str(),
                               start, end);
  }
  libraryTrace.reset();
  WarnAboutIndexCoverage(creator);
  // Printed before the null check, so the requests can be seen even when no engine came out.
  if (o.trace) {
    for (const std::string& line : RequestLog()) std::fprintf(stderr, "lumo: %s\n", line.c_str());
  }
  if (core == nullptr) {
    std::fprintf(stderr, "lumo: the library made no engine (no bars?)\n");
    FORMULA_Uninit();
    return ProtocolCheck(2);
  }

  int barCount = 0;
  OUTPUT_CURSOR* cursor = nullptr;
  // Three ways to run: a stored formula with replaced parameters goes in as a record, an unchanged
  // one by type and name, and a formula given as text as the local record.
  if (stored == &withParams) {
    cursor = FORMULA_CORE_Exec_Formula(core, &barCount, err, &withParams);
  } else if (!o.formulaName.empty()) {
    cursor = FORMULA_CORE_Exec(core, o.type, gbkName.c_str(), &barCount, err);
  } else {
    cursor = FORMULA_CORE_Exec_Formula(core, &barCount, err, &formula);
  }
  if (cursor == nullptr) {
    // The library fills this buffer, so its end is forced before the text is read as a string.
    err[kErrSize - 1] = '\0';
    const std::string report =
        o.formulaName.empty() ? CompileErrorReport(err, source) : StoredRunFailure(o, GbkToUtf8(err));
    std::fprintf(stderr, "%s\n", report.c_str());
    FORMULA_CORE_Destroy(core);
    FORMULA_Uninit();
    return ProtocolCheck(1);
  }

  std::vector<Column> columns;
  const KLINE_TIME* times = nullptr;
  OUTPUT_ITEM item;
  std::memset(&item, 0, sizeof item);
  int unnamed = 0;
  std::vector<const FORMULA_FUNCTION_OUTPUT*> drawings;
  // An item without a name is a drawing and its data is a drawing block; any other item is a line
  // with one double per bar. Only pointers are kept, so what is collected here can be used only
  // while the engine exists.
  while (FORMULA_CORE_GetNextOutput(core, cursor, &item)) {
    if (item.barTimes != nullptr) times = item.barTimes;
    if (item.name == nullptr) {
      const auto* block = static_cast<const FORMULA_FUNCTION_OUTPUT*>(item.data);
      drawings.push_back(block);
      // A null block gets no JSON column but still counts: if the first block is null, the second
      // appears as "(drawing 2)".
      if (o.format == "json" && block != nullptr) {  // JSON names each one by its draw type
        Column column;
        column.name = "(drawing " + std::to_string(drawings.size()) + ")";
        column.drawing = block;
        columns.push_back(column);
      }
      continue;
    }
    std::string name = GbkToUtf8(item.name);
    // The counter moves on unnamed lines only, so the outputs A, none, B, none become A, (unnamed
    // 1), B, (unnamed 2).
    if (name.empty()) name = "(unnamed " + std::to_string(++unnamed) + ")";
    Column column;
    column.name = name;
    column.values = static_cast<const double*>(item.data);
    column.lineStyle = item.lineStyle;
    column.color = item.color;
    column.thickness = item.thickness;
    columns.push_back(column);
  }
  // Both printers read times for each bar, so without times the count is set to 0 and no bar is
  // touched.
  if (barCount > 0 && times == nullptr) barCount = 0;
  const long firstBar = (o.last >= 0 && o.last < barCount) ? barCount - o.last : 0;
  if (o.format == "json") {
    PrintJson(stdout, columns, times, firstBar, barCount, o.decimals);
  } else {
    PrintTable(columns, times, barCount, o);
  }
  // The readable listing of the drawing outputs: in its own file, else after the CSV.
  int status = 0;
  // A --drawings file that is standard output itself (/dev/stdout) is written after the output.
  const bool drawingsToOutput = !o.drawingsFile.empty() && IsStandardOutput(o.drawingsFile);
  if (drawingsToOutput) {
    // Goes through the same stdout stream as the table instead of opening the path again, which
    // keeps the order of the text and lets the flush below cover both.
    WriteDrawingReport(stdout, drawings, times, barCount, firstBar, o.decimals);
  } else if (o.drawingsFile.empty() && !drawings.empty() && o.format != "json") {
    std::fputs("\n", stdout);
    WriteDrawingReport(stdout, drawings, times, barCount, firstBar, o.decimals);
  }
  // The flush comes before the drawing file is replaced, because buffered output can fail as late
  // as this.
  if (!FlushStandardOutput(error)) {
    // The run failed: its drawing file, if any, keeps what it held.
    std::fprintf(stderr, "lumo: %s\n", error.c_str());
    status = 2;
  } else if (!o.drawingsFile.empty() && !drawingsToOutput) {
    const auto report = [&](std::FILE* f) { WriteDrawingReport(f, drawings, times, barCount, firstBar, o.decimals); };
    if (!WriteReplacing(o.drawingsFile, report, error)) {
      std::fprintf(stderr, "lumo: cannot write the drawing outputs to '%s': %s\n", o.drawingsFile.c_str(),
                   error.c_str());
      status = 2;
    }
  }

  // Only now, after the last writer: columns, times and drawings point to memory obtained from the
  // engine. The protocol check comes last, when both shutdown steps have run.
  FORMULA_CORE_Destroy(core);
  FORMULA_Uninit();
  return ProtocolCheck(status);
}

}  // namespace lumo_host
