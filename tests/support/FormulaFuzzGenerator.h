// A grammar-based random formula generator over the whole built-in table, for robustness runs.
//
// Names and argument counts come from the exported function table, so every built-in is
// reached. Argument types are not in the table: the built-ins with their own argument checks
// get the types those checks accept, the others numbers, and now and then a wrong type or
// count reaches the checks themselves. Literals lean on the values that break kernels: 0, -1, +-3e9, 1e308, windows beyond
// the bar count, expressions that yield NaN or infinity, and references to stored formulas.
// The same seed always gives the same formulas.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "FormulaCore.h"
#include "FunctionInfo.h"

namespace formulafuzz {

class FormulaGenerator {
 public:
  explicit FormulaGenerator(uint64_t seed) : m_rng(seed) {
    const FUNCTION_INFO* table = FORMULA_CORE_GetFunctionInfo();
    for (int i = 0; i < MAX_FUNCTION_COUNT; ++i) {
      if (table[i].name[0] == '\0') continue;
      m_functions.push_back(&table[i]);
      if (table[i].isDrawing) m_drawings.push_back(&table[i]);
    }
  }

  size_t FunctionCount() const { return m_functions.size(); }

  // One formula of 1 to 5 statements.
  std::string Generate() {
    m_numbers.clear();
    m_texts.clear();
    std::string text;
    const int statements = 1 + Below(5);
    for (int s = 0; s < statements; ++s) text += Statement(s + 1 == statements);
    if (Chance(5)) text += "{ comment }";
    return text;
  }

 private:
  bool Chance(int percent) { return Below(100) < percent; }
  int Below(int n) { return static_cast<int>(m_rng() % static_cast<uint64_t>(n)); }
  template <class T, size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(static_cast<int>(N))];
  }

  // The last statement is an output line more often than not: a formula needs one.
  std::string Statement(bool last) {
    int kind = Below(100);
    if (last && kind >= 12 && kind < 40 && Chance(80)) kind = 50;
    if (kind < 12 && !m_drawings.empty()) {
      return Call(m_drawings[Below(static_cast<int>(m_drawings.size()))], 2) + Attributes() + ";";
    }
    const std::string name = "V" + std::to_string(m_numbers.size() + m_texts.size());
    if (Chance(10)) {  // a text is kept in a variable, never handed out as a line
      const std::string body = Text(2, true);
      m_texts.push_back(name);
      return name + ":=" + body + ";";
    }
    const std::string body = Number(2 + Below(4));
    if (kind >= 85) return body + Attributes() + ";";
    m_numbers.push_back(name);
    if (kind < 40) return name + ":=" + body + ";";
    return name + ":" + body + Attributes() + ";";
  }

  std::string Attributes() {
    static const char* const kAttrs[] = {",COLORRED", ",LINETHICK3", ",NODRAW", ",STICK", ",COLORSTICK",
                                         ",DOTLINE", ",LINETHICK0", ",CIRCLEDOT", ",VOLSTICK", ",LINESTICK"};
    std::string text;
    while (Chance(20)) text += Pick(kAttrs);
    return text;
  }

  std::string Literal() {
    static const char* const kLiterals[] = {"0",    "-1",   "1",     "2",      "3",   "5",
                                            "10",   "0.5",  "3000000000", "-3000000000", "POW(10,308)", "-POW(10,308)",
                                            "100",  "250",  "1000",  "0.0001", "20",  "-5",
                                            "2147483647", "-2147483648", "4294967296", "POW(10,-308)",
                                            "99999999999999999999", "0.000000001"};
    return Pick(kLiterals);
  }

  std::string Special() {
    static const char* const kSpecial[] = {"(0/0)",        "(1/0)",         "(-1/0)",      "SQRT(-1)",
                                           "LN(0)",        "LN(-1)",        "(POW(10,308)*10)",  "POW(-2,0.5)",
                                           "DRAWNULL",     "(POW(10,308)-POW(10,308)*10)", "ACOS(2)",  "EXP(1000)",
                                           "BARSCOUNT(C)", "TOTALBARSCOUNT", "CURRBARSCOUNT", "BARPOS",
                                           "\"TWO.A\"",    "\"TWO.B#WEEK\"", "\"TWO.A#MONTH\"", "SH600000$TWO.A",
                                           "\"SELF.X\"",   "\"PINGA.X\"",    "\"MANY.L3#MIN5\"", "MACD.DIF",
                                           "\"DRAWFIRST.B\"", "\"TWO.A##WEEK\"", "\"SZ000001$TWO.B#DAY\"",
                                           "TWO.NOSUCH"};
    return Pick(kSpecial);
  }

  std::string Variable() {
    static const char* const kVars[] = {"C", "O", "H", "L", "V", "AMOUNT", "VOL", "CLOSE", "DATE", "BARPOS", "INDEXC"};
    if (!m_numbers.empty() && Chance(40)) return m_numbers[Below(static_cast<int>(m_numbers.size()))];
    // Parameters and an extra series the host passes in one of the run modes.
    static const char* const kHostNames[] = {"P1", "P2", "EXT"};
    if (Chance(4)) return Pick(kHostNames);
    return Pick(kVars);
  }

  std::string StringLiteral() {
    static const char* const kTexts[] = {"''", "'A'", "'abc'", "'600000'", "'TWO.A'", "'SH600000'",
                                         "'\xD6\xB8\x81\x61'", "'%s%d%x%n'", "'TWO.A#WEEK'", "'  '",
                                         "'0x1F'", "'1e308'", "'-3e9'", "'inf'", "'nan'", "'12abc'",
                                         "'abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz'"};
    return Pick(kTexts);
  }

  // A text, or with lists allowed also a text list.
  std::string Text(int depth, bool lists = false) {
    if (!m_texts.empty() && Chance(15)) return m_texts[Below(static_cast<int>(m_texts.size()))];
    if (depth <= 0 || Chance(45)) return StringLiteral();
    const FUNCTION_INFO* f = nullptr;
    for (int tries = 0; tries < 40 && f == nullptr; ++tries) {
      const FUNCTION_INFO* g = m_functions[Below(static_cast<int>(m_functions.size()))];
      if (g->resultType == 1 || (lists && g->resultType == 2)) f = g;
    }
    return f != nullptr ? Call(f, depth - 1) : StringLiteral();
  }

  // The argument types the built-ins with their own checks expect, one letter per argument
  // ('n' number, 't' text, 'l' text or text list, 'a' anything); the last letter repeats.
  // Every other built-in takes numbers.
  static const char* Signature(const std::string& name) {
    static const std::pair<const char*, const char*> kSignatures[] = {
        {"INBLOCK", "t"},      {"STR2CON", "t"},      {"STRTONUM", "t"},     {"STRCAT", "t"},
        {"STRCMP", "t"},       {"UPPERSTR", "t"},     {"LOWERSTR", "t"},     {"CODELIKE", "t"},
        {"NAMELIKE", "t"},     {"LOGGER", "a"},       {"VARCAT", "a"},       {"STKINDI", "ttn"},
        {"STRLEFT", "tn"},     {"STRRIGHT", "tn"},    {"STRMID", "tnn"},     {"STRFIND", "ttn"},
        {"DRAWTEXT_FIX", "nnnnl"}, {"DRAWGBK", "na"}, {"DRAWTEXT", "nnl"},   {"DRAWFLAGTEXT", "nnl"},
        {"DRAWTEXTABS", "nnl"},    {"DRAWTEXTREL", "nnl"}, {"DRAWMOVETEXT", "nl"}};
    for (const auto& s : kSignatures)
      if (name == s.first) return s.second;
    return "n";
  }

  std::string Argument(const FUNCTION_INFO* f, int index, int depth) {
    const char* sig = Signature(f->name);
    const size_t len = std::char_traits<char>::length(sig);
    char want = sig[static_cast<size_t>(index) < len ? index : len - 1];
    if (Chance(4)) want = Chance(50) ? 'n' : 't';  // a wrong type now and then
    if (want == 'a') want = Chance(50) ? 'n' : 'l';
    if (want == 't') return Text(depth);
    if (want == 'l') return Text(depth, true);
    if (Chance(30)) return Literal();
    return Number(depth);
  }

  std::string Call(const FUNCTION_INFO* f, int depth) {
    int args = f->argCount;
    if (f->maxArgs > 0) args += Below(f->maxArgs - f->argCount + 1);
    if (Chance(2)) args += Chance(50) ? 1 : -1;  // a wrong count now and then
    if (args < 0) args = 0;
    std::string text = f->name;
    if (args == 0 && Chance(70)) return text;
    text += "(";
    for (int i = 0; i < args; ++i) {
      if (i > 0) text += ",";
      text += Argument(f, i, depth - 1);
    }
    return text + ")";
  }

  std::string Number(int depth) {
    if (depth <= 0) {
      const int k = Below(10);
      if (k < 4) return Literal();
      if (k < 5) return Special();
      return Variable();
    }
    const int k = Below(100);
    if (k < 10) return Literal();
    if (k < 16) return Special();
    if (k < 26) return Variable();
    if (k < 31) return "-" + Number(depth - 1);
    if (k < 34) return "(" + Number(depth - 1) + ")";
    if (k < 52) {
      static const char* const kOps[] = {"+", "-", "*", "/", ">", "<", ">=", "<=", "=", "<>",
                                         " AND ", " OR ", "&&", "||", "!="};
      return Number(depth - 1) + Pick(kOps) + Number(depth - 1);
    }
    if (k < 60) {
      static const char* const kWindows[] = {"REF", "HHV", "LLV", "SUM", "MA", "COUNT", "REFX",
                                             "HHVBARS", "BARSLAST", "SMA", "EMA", "ZIG", "WINNER"};
      const std::string fn = Pick(kWindows);
      if (fn == "BARSLAST" || fn == "WINNER") return fn + "(" + Number(depth - 1) + ")";
      if (fn == "SMA") return fn + "(" + Number(depth - 1) + "," + Literal() + "," + Literal() + ")";
      static const char* const kPerBar[] = {"BARPOS", "-BARPOS", "BARPOS*3000000000", "C*1000", "MOD(BARPOS,7)-3",
                                            "BARSCOUNT(C)", "(0/0)", "IF(C>O,2147483647,-2147483648)"};
      const std::string n = Chance(40) ? Literal() : Chance(50) ? std::string(Pick(kPerBar)) : Number(depth - 1);
      return fn + "(" + Number(depth - 1) + "," + n + ")";
    }
    const FUNCTION_INFO* f = m_functions[Below(static_cast<int>(m_functions.size()))];
    for (int tries = 0; tries < 10 && f->resultType != 0 && !Chance(5); ++tries)
      f = m_functions[Below(static_cast<int>(m_functions.size()))];
    return Call(f, depth);
  }

  std::mt19937_64 m_rng;
  std::vector<const FUNCTION_INFO*> m_functions;
  std::vector<const FUNCTION_INFO*> m_drawings;
  std::vector<std::string> m_numbers;  // number variables of the formula so far
  std::vector<std::string> m_texts;    // text variables
};

}  // namespace formulafuzz
