// A small compile fixture: one helper, one lexer and one parser linked as an engine links
// them, with a few bars of synthetic quotes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Lexer.h"
#include "Parser.h"
#include "VQHelper.h"

// Links a helper, a lexer and a parser as an engine links them, over `bars` bars.
inline void LinkCompiler(VQHELPER::CVQHelper& helper, CMyLexer& lexer, CMyParser& parser, int bars) {
    helper.SetBarCount(bars);
    parser.m_pHelper = &helper;
    lexer.m_pHelper = &helper;
    lexer.SetParser(&parser);
    parser.SetLexer(&lexer);
}

class ParserFixture : public ::testing::Test {
protected:
    static constexpr int kBars = 5;

    void SetUp() override {
        LinkCompiler(helper, lexer, parser, kBars);
        for (int i = 0; i < kBars; ++i) {
            KLINE_ITEM bar{};
            bar.open = 10.0f + i;
            bar.high = 12.0f + i;
            bar.low = 9.0f + i;
            bar.close = 11.0f + i;
            bar.volume = 1000.0 * (i + 1);
            parser.m_vecKLine.push_back(bar);
        }
    }

    bool Compile(const std::string& source) {
        lexer.SetInputString(source.c_str());
        return parser.Parse();
    }

    std::string Error() {
        std::string text;
        parser.GetErrInfo(text);
        return text;
    }

    // Runs every statement of the last program and returns the series of one variable.
    std::vector<double> Run(const char* name) {
        EXPECT_NE(parser.m_pProgram, nullptr);
        if (!parser.m_pProgram) return {};
        for (CStatement* st : parser.m_pProgram->m_vecStatement) parser.ExecStatement(0, st);
        CValue* v = parser.GetVar(name);
        EXPECT_NE(v, nullptr) << name;
        if (!v || !v->m_pSeries) return {};
        return std::vector<double>(v->m_pSeries, v->m_pSeries + kBars);
    }

    const FORMULA_LINEINFO* Output(const char* name) {
        for (const FORMULA_LINEINFO& line : parser.m_vecOutput)
            if (std::string(line.name) == name) return &line;
        return nullptr;
    }

    // Declared in this order so that the parser and the lexer go before the helper.
    VQHELPER::CVQHelper helper;
    CMyLexer lexer;
    CMyParser parser;
};
