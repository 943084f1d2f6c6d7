// Operators as the compiler binds them: formula text in, series out.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "Lexer.h"
#include "Parser.h"
#include "VQHelper.h"
#include "tests/support/ParserFixture.h"

namespace {

const double NUL = DBL_MAX;

class OperatorCompile : public ::testing::Test {
 protected:
  static constexpr int kBars = 4;

  void SetUp() override {
    LinkCompiler(helper, lexer, parser, kBars);
    parser.AddConstSeries("X", x);
    parser.AddConstSeries("Y", y);
  }

  std::vector<double> Eval(const std::string& source) {
    lexer.SetInputString(source.c_str());
    if (!parser.Parse()) {
      std::string err;
      parser.GetErrInfo(err);
      ADD_FAILURE() << source << ": " << err;
      return {};
    }
    for (CStatement* st : parser.m_pProgram->m_vecStatement) parser.ExecStatement(0, st);
    CValue* v = parser.GetVar("R");
    if (v == nullptr || v->m_pSeries == nullptr) return {};
    return std::vector<double>(v->m_pSeries, v->m_pSeries + kBars);
  }

  double x[kBars] = {6, NUL, 9, 12};
  double y[kBars] = {2, 0, 3, 0};
  VQHELPER::CVQHelper helper;
  CMyLexer lexer;
  CMyParser parser;
};

TEST_F(OperatorCompile, FormulasOverConstantsAndLiterals) {
  struct Case {
    const char* source;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"R:0.1+0.2=0.3;", {1, 1, 1, 1}},
      {"R:0.1+0.2<=0.3 AND 0.3>=0.1+0.2;", {1, 1, 1, 1}},
      {"R:1+0.00000000000000001>1;", {0, 0, 0, 0}},
      {"R:X/Y;", {3, 3, 3, 3}},
      {"R:X+Y;", {8, NUL, 12, 12}},
      {"R:X*2-Y;", {10, NUL, 15, 24}},
      {"R:MOD(X,4);", {2, NUL, 1, 0}},
      {"R:MOD(-5,3);", {-2, -2, -2, -2}},
      {"R:X%4;", {2, NUL, 1, 0}},
      {"R:MOD(X,Y);", {0, NUL, 0, NUL}},
      {"R:NOT(Y);", {0, 1, 0, 1}},
      {"R:!Y;", {0, 1, 0, 1}},
      {"R:X>8 OR Y<>0;", {1, NUL, 1, 1}},
      {"R:X<7;", {1, NUL, 0, 0}},
      {"R:-X;", {-6, NUL, -9, -12}},
      {"R:10/0;", {NUL, NUL, NUL, NUL}},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.source), c.expected) << c.source;
}

}  // namespace
