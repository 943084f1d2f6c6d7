// An engine that keeps its compiled programs against one that compiles at every run: over
// random sequences of formulas with parameters, unnamed lines, drawings, failing compiles,
// literals and long histories, everything a host can read after each run (both output walks,
// the lookup by name, the bar count and the error text) hashes the same. A re-run on a used
// engine gives a formula's lines as a fresh engine does; a kept program runs without growing
// the engine's registry; and each guard, switched off, lets a sequence go wrong.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/EngineBarFixtures.h"
#include "tests/support/EngineLineRunner.h"
#include "tests/support/ThreadsTogether.h"
#include "Formula.h"
#include "FormulaCore.h"
#include "FunctionInfo.h"
#include "engine/FormulaCoreHandle.h"
#include "engine/ProgramCache.h"

namespace {

// The bars of one round.
std::vector<KLINE_ITEM> RandomBars(std::mt19937& rng, int n) { return enginetest::RandomBars(rng, n, 1950); }

struct Hash {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void Value(const T& v) {
    Bytes(&v, sizeof v);
  }
  void Text(const char* s) {
    Value(s != nullptr);
    if (s != nullptr) Bytes(s, std::strlen(s) + 1);
  }
  void Series(const double* s, int n) {
    Value(s != nullptr);
    if (s != nullptr && n > 0) Bytes(s, sizeof(double) * static_cast<size_t>(n));
  }
};

void HashItem(Hash& hash, const OUTPUT_ITEM& item, int bars) {
  hash.Text(item.name);
  hash.Value(item.lineStyle);
  hash.Value(item.color);
  hash.Value(item.thickness);
  if (item.name == nullptr) {
    // A drawing block: its type and the series it draws.
    const auto* draw = static_cast<const FORMULA_FUNCTION_OUTPUT*>(item.data);
    hash.Value(draw != nullptr);
    if (draw == nullptr) return;
    const uint32_t type = draw->drawType;
    hash.Value(type);
    if (type == DRAWTYPE_STICKLINE) {
      double* series[4];
      std::memcpy(series, reinterpret_cast<const char*>(draw) + offsetof(FORMULA_FUNCTION_OUTPUT, series), sizeof series);
      for (const double* s : series) hash.Series(s, bars);
    }
  } else {
    hash.Series(static_cast<const double*>(item.data), bars);
  }
}

// Everything a host reads after a run: its result, bar count and error text, the newer walk,
// the older walk and every line by name.
uint64_t HashRun(CFormulaCore* core, OUTPUT_CURSOR* cursor, int barCount, const char* err) {
  Hash hash;
  hash.Value(cursor != nullptr);
  if (cursor == nullptr) {
    hash.Text(err);
    return hash.h;
  }
  hash.Value(barCount);
  OUTPUT_CURSOR older = *cursor;
  OUTPUT_ITEM item{};
  std::vector<std::string> names;
  while (FORMULA_CORE_GetNextOutput(core, cursor, &item)) {
    HashItem(hash, item, barCount);
    if (item.name != nullptr && item.name[0] != '\0') names.emplace_back(item.name);
  }
  hash.Value(-1);
  while (FORMULA_CORE_GetNextOutput_old(core, &older, &item)) HashItem(hash, item, barCount);
  for (const std::string& name : names) hash.Series(FORMULA_CORE_GetResult(core, cursor, name.c_str()), barCount);
  return hash.h;
}

struct FormulaRun {
  std::string source;
  double n1 = 0, n2 = 0;  // this run's parameter values
};

uint64_t Exec(CFormulaCore* core, const FormulaRun& run) {
  FORMULA_PARA para[2];
  std::memset(para, 0, sizeof para);
  std::strcpy(para[0].name, "N1");
  std::strcpy(para[1].name, "N2");
  // Packed records: the values are written by copy, never through a reference.
  for (size_t i = 0; i < 20; ++i) {
    std::memcpy(reinterpret_cast<char*>(&para[0]) + offsetof(FORMULA_PARA, value) + i * sizeof(double), &run.n1, sizeof(double));
    std::memcpy(reinterpret_cast<char*>(&para[1]) + offsetof(FORMULA_PARA, value) + i * sizeof(double), &run.n2, sizeof(double));
  }
  FORMULA f;
  std::memset(&f, 0, sizeof f);
  f.paracount = 2;
  f.para = para;
  std::string src = run.source;
  f.src = src.data();
  char err[1024] = "";
  int barCount = -7;
  OUTPUT_CURSOR* cursor = FORMULA_CORE_Exec_Formula(core, &barCount, err, &f);
  return HashRun(core, cursor, barCount, err);
}

// An expression over bar fields, the parameters, literals and the given earlier lines.
std::string Expression(std::mt19937& rng, int depth, const std::vector<std::string>& names) {
  std::uniform_int_distribution<int> pick(0, 99);
  const char* leaves[] = {"C", "O", "H", "L", "VOL", "N1", "N2", "3", "0.5", "17"};
  if (depth == 0) {
    const int r = pick(rng);
    if (r < 30 && !names.empty()) return names[static_cast<size_t>(r) % names.size()];
    return leaves[r % 10];
  }
  const std::string a = Expression(rng, depth - 1, names);
  const std::string b = Expression(rng, depth - 1, names);
  const std::string window = std::to_string(1 + pick(rng) % 7);
  switch (pick(rng) % 15) {
    case 9: return "IF(" + a + ">" + b + "," + a + "," + b + ")";
    case 10: return "COUNT(" + a + ">C," + window + ")";
    case 11: return "BARSLAST(CROSS(" + a + "," + b + "))";
    case 12: return "MAX(ABS(" + a + ")," + b + ")";
    case 13: return "VALUEWHEN(" + a + ">O," + b + ")";
    case 14: {
      // Two EMAs side by side over leaves: the pair the engine runs in one pass.
      const std::string x = Expression(rng, 0, names), y = Expression(rng, 0, names);
      return "(EMA(" + x + "," + window + ")-EMA(" + y + "," + (pick(rng) % 2 == 0 ? "N2" : "26") + "))";
    }
    case 0: return "MA(" + a + "," + window + ")";
    case 1: return "EMA(" + a + "," + window + ")";
    case 2: return "REF(" + a + "," + window + ")";
    case 3: return "HHV(" + a + ",N1)";
    case 4: return "SMA(" + a + "," + window + ",1)";
    case 5: return "(" + a + "-" + b + ")";
    case 6: return "(" + a + "*" + b + ")";
    case 7: return "(" + a + "/" + b + ")";
    default: return "(" + a + "+" + b + ")";
  }
}

// Formula k of a pool: its lines are F<k>L<s>; some statements are unnamed lines, drawings or
// assignments, and some formulas do not compile.
std::string RandomFormula(std::mt19937& rng, int k) {
  std::uniform_int_distribution<int> pick(0, 99);
  if (pick(rng) < 8) return pick(rng) % 2 == 0 ? "X:MA(C);" : "X:C+;";
  std::string source;
  std::vector<std::string> names;
  const int statements = 1 + pick(rng) % 4;
  for (int s = 0; s < statements; ++s) {
    const std::string name = std::string("F").append(std::to_string(k)) + std::string("L").append(std::to_string(s));
    const std::string body = Expression(rng, 1 + pick(rng) % 2, names);
    const int kind = pick(rng);
    if (kind < 10)
      source += body + ";";
    else if (kind < 18)
      source += "STICKLINE(" + body + ">C,O,C,2,0);";
    else
      source += name + (kind < 35 ? ":=" : ":") + body + (kind % 5 == 0 ? ",COLORRED" : "") + ";";
    names.push_back(name);
  }
  return source;
}

TEST(EngineProgramCache, KeptProgramsLeaveEverythingAHostReadsAsACompileDoes) {
  std::mt19937 rng(20270104);
  int hits = 0, runs = 0;
  for (int n : {37, 400, 140000}) {
    const int rounds = n > 1000 ? 1 : 12;
    for (int round = 0; round < rounds; ++round) {
      const std::vector<KLINE_ITEM> bars = RandomBars(rng, n);
      CFormulaCore* kept = enginetest::NoDataEngine(bars);
      CFormulaCore* compiled = enginetest::NoDataEngine(bars);
      ASSERT_NE(kept, nullptr);
      ASSERT_NE(compiled, nullptr);
      EngineProgramCache(compiled->Context()).m_bEnabled = false;
      std::vector<std::string> pool;
      for (int k = 0; k < 4; ++k) pool.push_back(RandomFormula(rng, k));
      std::vector<CProgram*> lastProgram(pool.size(), nullptr);
      // Each formula three times in a row, then in random order.
      const int steps = n > 1000 ? 12 : 24;
      for (int step = 0; step < steps; ++step) {
        const size_t k = step < 12 ? static_cast<size_t>(step / 3) % pool.size() : static_cast<size_t>(rng() % pool.size());
        const FormulaRun run{pool[k], static_cast<double>(2 + rng() % 5), static_cast<double>(rng() % 9)};
        SCOPED_TRACE(testing::Message() << "bars " << n << " round " << round << " step " << step << ": " << run.source);
        EXPECT_EQ(Exec(kept, run), Exec(compiled, run));
        ++runs;
        CProgram* program = kept->Context().m_pProgram;
        if (program != nullptr && program == lastProgram[k]) ++hits;
        lastProgram[k] = program;
      }
      FORMULA_CORE_Destroy(kept);
      FORMULA_CORE_Destroy(compiled);
    }
  }
  EXPECT_GT(hits, runs / 8);  // the sequences do come back to kept programs
}

// The lines of a formula that reads only bars, parameters and its own earlier lines.
std::vector<std::vector<double>> Lines(CFormulaCore* core, const FormulaRun& run, const std::vector<std::string>& names) {
  Exec(core, run);
  std::vector<std::vector<double>> lines;
  const int n = core->Helper()->GetBarCount();
  for (const std::string& name : names) {
    const double* v = FORMULA_CORE_GetResult(core, nullptr, name.c_str());
    lines.push_back(v != nullptr ? std::vector<double>(v, v + n) : std::vector<double>());
  }
  return lines;
}

TEST(EngineProgramCache, AReRunOnAUsedEngineGivesTheLinesOfAFreshEngine) {
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    const std::vector<KLINE_ITEM> bars = RandomBars(rng, 300);
    CFormulaCore* used = enginetest::NoDataEngine(bars);
    std::vector<FormulaRun> runs;
    std::vector<std::vector<std::string>> names(3);
    for (int k = 0; k < 3; ++k) {
      std::string source;
      for (int s = 0; s < 3; ++s) {
        const std::string name = std::string("F").append(std::to_string(k)) + std::string("L").append(std::to_string(s));
        source += name + ":" + Expression(rng, 2, names[static_cast<size_t>(k)]) + ";";
        names[static_cast<size_t>(k)].push_back(name);
      }
      runs.push_back(FormulaRun{source, 4, 2});
    }
    for (int step = 0; step < 9; ++step) Exec(used, runs[static_cast<size_t>(step % 3)]);
    for (size_t k = 0; k < runs.size(); ++k) {
      SCOPED_TRACE(runs[k].source);
      CFormulaCore* fresh = enginetest::NoDataEngine(bars);
      EXPECT_EQ(Lines(used, runs[k], names[k]), Lines(fresh, runs[k], names[k]));
      FORMULA_CORE_Destroy(fresh);
    }
    FORMULA_CORE_Destroy(used);
  }
}

TEST(EngineProgramCache, AKeptProgramRunsWithoutGrowingTheRegistry) {
  std::mt19937 rng(3);
  const std::vector<KLINE_ITEM> bars = RandomBars(rng, 2000);
  const char* const sources[] = {
      "MA20:MA(C,20);",
      "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;",
      "RSV:=(C-LLV(L,9))/(HHV(H,9)-LLV(L,9))*100;K:SMA(RSV,3,1);D:SMA(K,3,1);",
      "MID:MA(C,20);UP:MID+2*STD(C,20);GOLD:IF(CROSS(C,UP),1,0);N:COUNT(GOLD,10)+BARSLAST(C>MID);",
  };
  CFormulaCore* core = enginetest::NoDataEngine(bars);
  char err[1024];
  int count = 0;
  for (int cycle = 0; cycle < 3; ++cycle)
    for (const char* source : sources) ASSERT_NE(FORMULA_CORE_ExecSrcCode(core, source, &count, err), nullptr) << err;
  const size_t blocks = core->Helper()->Registry().Size();
  const size_t bytes = core->Helper()->Registry().TotalBytes();
  CProgram* const program = core->Context().m_pProgram;
  // The first block of cursors holds 512: 400 more runs stay within it.
  for (int cycle = 0; cycle < 100; ++cycle)
    for (const char* source : sources) ASSERT_NE(FORMULA_CORE_ExecSrcCode(core, source, &count, err), nullptr);
  EXPECT_EQ(core->Context().m_pProgram, program);
  EXPECT_EQ(core->Helper()->Registry().Size(), blocks);
  EXPECT_EQ(core->Helper()->Registry().TotalBytes(), bytes);
  FORMULA_CORE_Destroy(core);
}

// Every cursor a run handed out stays valid and walks the grown line list.
TEST(EngineProgramCache, OlderCursorsOfKeptRunsStayValid) {
  std::mt19937 rng(5);
  const std::vector<KLINE_ITEM> bars = RandomBars(rng, 50);
  CFormulaCore* core = enginetest::NoDataEngine(bars);
  char err[1024];
  int count = 0;
  std::vector<OUTPUT_CURSOR*> cursors;
  for (int i = 0; i < 600; ++i) {
    cursors.push_back(FORMULA_CORE_ExecSrcCode(core, i % 2 == 0 ? "A:C;" : "B:O;", &count, err));
    ASSERT_NE(cursors.back(), nullptr);
  }
  for (size_t i = 0; i < cursors.size(); ++i) {
    for (size_t j = 0; j < i; ++j) ASSERT_NE(cursors[i], cursors[j]);
    OUTPUT_ITEM item{};
    int lines = 0;
    while (FORMULA_CORE_GetNextOutput(core, cursors[i], &item)) ++lines;
    ASSERT_EQ(lines, 2) << i;
  }
  FORMULA_CORE_Destroy(core);
}

struct GuardCase {
  const char* what;
  uint32_t off;  // guards switched off
  std::vector<const char*> sources;
};

// With every guard on, each sequence hashes as on an engine that compiles at every run; with
// the guards of the case off, some run of it does not.
TEST(EngineProgramCache, EachGuardKeepsASequenceRight) {
  const GuardCase cases[] = {
      {"a line declared by another formula since the program was kept", PROGRAM_GUARD_TABLES,
       {"A:C;B:O;", "A:C;B:O;", "A:C;B:O;", "Z:VOL;", "A:C;B:O;"}},
      {"an unnamed line numbered at every compile", PROGRAM_GUARD_TABLES | PROGRAM_GUARD_UNCHANGED,
       {"C;", "C;", "C;", "C;"}},
      {"a drawing block made at every compile", PROGRAM_GUARD_ALL,
       {"X:=STICKLINE(C>O,O,C,2,0);Y:C;", "X:=STICKLINE(C>O,O,C,2,0);Y:C;", "X:=STICKLINE(C>O,O,C,2,0);Y:C;"}},
  };
  std::mt19937 rng(11);
  const std::vector<KLINE_ITEM> bars = RandomBars(rng, 60);
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool guarded : {true, false}) {
      CFormulaCore* kept = enginetest::NoDataEngine(bars);
      CFormulaCore* compiled = enginetest::NoDataEngine(bars);
      EngineProgramCache(compiled->Context()).m_bEnabled = false;
      if (!guarded) EngineProgramCache(kept->Context()).m_nGuards = PROGRAM_GUARD_ALL & ~c.off;
      bool same = true;
      for (const char* source : c.sources) {
        const FormulaRun run{source, 3, 4};
        if (Exec(kept, run) != Exec(compiled, run)) same = false;
      }
      EXPECT_EQ(same, guarded);
      FORMULA_CORE_Destroy(kept);
      FORMULA_CORE_Destroy(compiled);
    }
  }
}

// Engines on several threads, each re-running formulas that come back to it: every run hashes
// as the same sequence on an engine that compiles at every run.
TEST(EngineProgramCacheThread, EnginesOnManyThreadsReuseTheirProgramsSideBySide) {
  const std::vector<std::string> sources = {
      "MA20:MA(C,20);",
      "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2,COLORSTICK;",
      "RSV:=(C-LLV(L,9))/(HHV(H,9)-LLV(L,9))*100;K:SMA(RSV,3,1);D:SMA(K,3,1);X:IF(CROSS(K,D),1,0);",
  };
  constexpr int kThreads = 8;
  constexpr int kRuns = 60;
  std::mt19937 rng(99);
  const std::vector<KLINE_ITEM> bars = RandomBars(rng, 800);
  std::vector<uint64_t> want;
  {
    CFormulaCore* compiled = enginetest::NoDataEngine(bars);
    EngineProgramCache(compiled->Context()).m_bEnabled = false;
    for (int i = 0; i < kRuns; ++i) want.push_back(Exec(compiled, FormulaRun{sources[static_cast<size_t>(i) % 3], 3, 4}));
    FORMULA_CORE_Destroy(compiled);
  }
  const std::vector<int> failures = lumo::testsupport::OnThreadsTogether(kThreads, [&](int) {
    int failed = 0;
    CFormulaCore* kept = enginetest::NoDataEngine(bars);
    for (int i = 0; i < kRuns; ++i)
      if (Exec(kept, FormulaRun{sources[static_cast<size_t>(i) % 3], 3, 4}) != want[static_cast<size_t>(i)]) ++failed;
    FORMULA_CORE_Destroy(kept);
    return failed;
  });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[static_cast<size_t>(t)], 0) << "thread " << t;
}

}  // namespace
