// Random formulas of bar fields, moving averages, offsets, window extremes, operators, literals
// and variables (earlier lines and a line's own previous values), run on an engine (temporaries
// given back and reused, literals kept or filled when read, top calls writing straight into
// their variables, bar fields shared across calls and runs, two EMAs side by side in one pass)
// and on a plain parser that keeps every series and runs each call on its own: the lines agree
// bit for bit, on the first run and on later runs of the same engine.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/EngineBarFixtures.h"
#include "tests/support/EngineLineRunner.h"
#include "FormulaCore.h"
#include "Lexer.h"
#include "Parser.h"
#include "VQHelper.h"
#include "engine/FormulaCoreHandle.h"
#include "tests/support/ParserFixture.h"

namespace {

// The bars of one round.
std::vector<KLINE_ITEM> RandomBars(std::mt19937& rng, int n) { return enginetest::RandomBars(rng, n, 2000); }

// An expression of the given depth over the names declared so far.
std::string Expression(std::mt19937& rng, int depth, const std::vector<std::string>& names, int& literal) {
  std::uniform_int_distribution<int> pick(0, 99);
  const char* fields[] = {"C", "O", "H", "L", "VOL", "AMOUNT", "CLOSE"};
  if (depth == 0) {
    const int r = pick(rng);
    if (r < 40) return fields[r % 7];
    if (r < 70 && !names.empty()) return names[static_cast<size_t>(r) % names.size()];
    return std::to_string(1 + (literal++ % 40)) + (r % 2 == 0 ? ".5" : "");
  }
  const int r = pick(rng) % 13;
  const std::string a = Expression(rng, depth - 1, names, literal);
  const std::string window = std::to_string(1 + pick(rng) % 9);
  switch (r) {
    case 12: {
      // Two EMAs side by side, which the engine runs in one pass; the plain side reads the
      // second one's input through "*1" (exact for every value, nulls stay null), so there the
      // two run one after the other. "@" marks the place.
      const std::string x = Expression(rng, 0, names, literal), y = Expression(rng, 0, names, literal);
      const std::string other = std::to_string(1 + pick(rng) % 30) + (pick(rng) < 30 ? ".5" : "");
      return "(EMA(" + x + "," + window + ")-EMA(" + y + "@," + other + "))";
    }
    case 0: return "MA(" + a + "," + window + ")";
    case 1: return "EMA(" + a + "," + window + ")";
    case 2: return "SUM(" + a + "," + window + ")";
    case 3: return "REF(" + a + "," + window + ")";
    case 4: return "HHV(" + a + "," + window + ")";
    case 5: return "LLV(" + a + "," + window + ")";
    case 6: return "SMA(" + a + "," + window + ",1)";
    case 7: return "(" + a + "+" + Expression(rng, depth - 1, names, literal) + ")";
    case 8: return "(" + a + "-" + Expression(rng, depth - 1, names, literal) + ")";
    case 9: return "(" + a + "*" + Expression(rng, depth - 1, names, literal) + ")";
    case 10: return "(" + a + "/" + Expression(rng, depth - 1, names, literal) + ")";
    default: return "(-" + a + ")";
  }
}

// As Expression, with the logic, search, bar-counting and statistics built-ins among the calls.
std::string LogicExpression(std::mt19937& rng, int depth, const std::vector<std::string>& names, int& literal) {
  std::uniform_int_distribution<int> pick(0, 99);
  if (depth == 0 || pick(rng) < 35) return Expression(rng, depth, names, literal);
  const std::string a = LogicExpression(rng, depth - 1, names, literal);
  const std::string b = LogicExpression(rng, depth - 1, names, literal);
  const std::string window = std::to_string(pick(rng) % 6);
  switch (pick(rng) % 15) {
    case 12: return "STD(" + a + "," + std::to_string(2 + pick(rng) % 5) + ")";
    case 13: return "SLOPE(" + a + "," + std::to_string(1 + pick(rng) % 5) + ")";
    case 14: return "RELATE(" + a + "," + b + ",4)";
    case 0: return "IF(" + a + ">" + b + "," + a + "," + b + ")";
    case 1: return "CROSS(" + a + "," + b + ")";
    case 2: return "COUNT(" + a + ">" + b + "," + window + ")";
    case 3: return "BARSLAST(" + a + ">" + b + ")";
    case 4: return "MAX(" + a + "," + b + ")";
    case 5: return "MIN(ABS(" + a + ")," + b + ")";
    case 6: return "VALUEWHEN(" + a + ">" + b + "," + a + ")";
    case 7: return "EVERY(" + a + ">O," + window + ")";
    case 8: return "SUMBAR(" + a + "," + b + ")";
    case 9: return "BARSCOUNT(" + a + ")";
    case 10: return "IFN(" + a + "," + b + ",C)";
    default: return "ROUND(SQRT(ABS(" + a + ")))";
  }
}

struct Formula {
  std::string source;
  std::vector<std::string> lines;
  // The source as the engine runs it, and as the plain parser does (see the EMA pair above).
  std::string Engine() const { return Replaced(""); }
  std::string Plain() const { return Replaced("*1"); }

 private:
  std::string Replaced(const std::string& mark) const {
    std::string text;
    for (char ch : source) {
      if (ch == '@') text += mark;
      else text += ch;
    }
    return text;
  }
};

Formula RandomFormula(std::mt19937& rng, int& literal) {
  std::uniform_int_distribution<int> pick(0, 99);
  Formula f;
  std::vector<std::string> names;
  const int statements = 1 + pick(rng) % 5;
  for (int s = 0; s < statements; ++s) {
    const std::string name = std::string("L").append(std::to_string(s));
    // A line may read its own earlier value (from a previous run) once it exists.
    std::vector<std::string> readable = names;
    if (pick(rng) < 20) readable.push_back(name);
    const std::string body = Expression(rng, 1 + pick(rng) % 3, readable, literal);
    f.source += name + (pick(rng) < 30 ? ":=" : ":") + body + ";";
    names.push_back(name);
    f.lines.push_back(name);
  }
  return f;
}

// Every line's values after running source through a plain parser over bars, with every
// variable left from the earlier sources (as one engine keeps them).
class PlainEvaluator {
 public:
  explicit PlainEvaluator(const std::vector<KLINE_ITEM>& bars) {
    LinkCompiler(m_helper, m_lexer, m_parser, static_cast<int>(bars.size()));
    m_parser.m_vecKLine = bars;
  }
  ~PlainEvaluator() {
    m_parser.FreeResource();
    m_helper.Clear();
  }
  bool Run(const std::string& source) {
    m_lexer.SetInputString(source.c_str());
    if (!m_parser.Parse()) return false;
    for (CStatement* statement : m_parser.m_pProgram->m_vecStatement) m_parser.ExecStatement(0, statement);
    return true;
  }
  const double* Line(const std::string& name) const {
    const CValue* v = m_parser.GetVar(name.c_str());
    return v != nullptr ? v->m_pSeries : nullptr;
  }

 private:
  VQHELPER::CVQHelper m_helper;
  CMyLexer m_lexer;
  CMyParser m_parser;
};

// Runs f on the engine and on the plain evaluator: both compile or both fail, and each of its
// lines agrees bit for bit over the n bars. Counts the run, and the run that compiled.
void RunBoth(CFormulaCore* core, PlainEvaluator& plain, const Formula& f, int n, int& runs, int& compiled) {
  char err[1024];
  int count = 0;
  OUTPUT_CURSOR* cursor = FORMULA_CORE_ExecSrcCode(core, f.Engine().c_str(), &count, err);
  ASSERT_EQ(cursor != nullptr, plain.Run(f.Plain())) << err;
  ++runs;
  if (cursor == nullptr) return;
  ++compiled;
  for (const std::string& line : f.lines) {
    const CValue* v = core->Context().GetVar(line.c_str());
    const double* want = plain.Line(line);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(want, nullptr);
    ASSERT_NE(v->m_pSeries, nullptr);
    EXPECT_EQ(std::memcmp(v->m_pSeries, want, sizeof(double) * static_cast<size_t>(n)), 0) << line;
  }
}

TEST(EngineRunDifferential, EngineRunsMatchAPlainEvaluationBitForBit) {
  std::mt19937 rng(20260101);
  int compiled = 0, runs = 0;
  for (int n : {37, 400}) {
    for (int round = 0; round < 40; ++round) {
      const std::vector<KLINE_ITEM> bars = RandomBars(rng, n);
      CFormulaCore* core = enginetest::NoDataEngine(bars);
      ASSERT_NE(core, nullptr);
      PlainEvaluator plain(bars);
      int literal = round * 7;  // distinct literals across runs: some kept, later ones filled when read
      for (int run = 0; run < 4; ++run) {
        const Formula f = RandomFormula(rng, literal);
        SCOPED_TRACE(testing::Message() << "bars " << n << " round " << round << " run " << run << ": " << f.Engine());
        ASSERT_NO_FATAL_FAILURE(RunBoth(core, plain, f, n, runs, compiled));
      }
      FORMULA_CORE_Destroy(core);
    }
  }
  EXPECT_GT(compiled, runs * 9 / 10);  // the generator writes valid formulas
}

// A few formulas that come back to the engine again and again (so it reuses their programs),
// with the logic built-ins among their calls: every line agrees with the plain parser's.
TEST(EngineRunDifferential, ReRunsOfKeptProgramsMatchAPlainEvaluationBitForBit) {
  std::mt19937 rng(20270104);
  int compiled = 0, runs = 0;
  for (int n : {29, 500}) {
    for (int round = 0; round < 25; ++round) {
      const std::vector<KLINE_ITEM> bars = RandomBars(rng, n);
      CFormulaCore* core = enginetest::NoDataEngine(bars);
      ASSERT_NE(core, nullptr);
      PlainEvaluator plain(bars);
      std::vector<Formula> pool;
      for (int k = 0; k < 3; ++k) {
        Formula f;
        std::vector<std::string> names;
        int literal = round + k;
        for (int s = 0; s < 3; ++s) {
          const std::string name = std::string("P").append(std::to_string(k)) + std::string("L").append(std::to_string(s));
          f.source += name + (s == 1 ? ":=" : ":") + LogicExpression(rng, 3, names, literal) + ";";
          names.push_back(name);
          f.lines.push_back(name);
        }
        pool.push_back(f);
      }
      for (int run = 0; run < 12; ++run) {
        const Formula& f = pool[static_cast<size_t>(run < 6 ? run / 2 : static_cast<int>(rng() % 3))];
        SCOPED_TRACE(testing::Message() << "bars " << n << " round " << round << " run " << run << ": " << f.Engine());
        ASSERT_NO_FATAL_FAILURE(RunBoth(core, plain, f, n, runs, compiled));
      }
      FORMULA_CORE_Destroy(core);
    }
  }
  EXPECT_GT(compiled, runs * 9 / 10);
}

}  // namespace
