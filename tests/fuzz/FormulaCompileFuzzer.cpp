// libFuzzer target: compiles arbitrary bytes as formula text on a fresh engine context
// (helper, lexer and parser linked as an engine links them) and checks what the compiler
// promises: no crash, a message whenever it fails, messages within their buffer, a program
// with at least one output line whenever it succeeds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Lexer.h"
#include "Parser.h"
#include "VQHelper.h"

namespace {

// With LUMO_FUZZ_RUN set in the environment, a formula that compiles is also run over a few
// synthetic bars, which reaches the evaluator and the built-ins.
const bool g_runCompiled = std::getenv("LUMO_FUZZ_RUN") != nullptr;
constexpr int kBars = 8;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "formula compile fuzzer: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The host hands the compiler zero-terminated text: a NUL ends the source.
    std::string text(reinterpret_cast<const char*>(data), size);

    VQHELPER::CVQHelper helper;
    helper.SetBarCount(kBars);
    {
        CMyLexer lexer;
        CMyParser parser;
        lexer.m_pHelper = &helper;
        parser.m_pHelper = &helper;
        lexer.SetParser(&parser);
        parser.SetLexer(&lexer);
        parser.AddConst("N", 5.0);
        parser.AddConst("M", 3.0);
        for (int i = 0; i < kBars; ++i) {
            KLINE_ITEM bar{};
            bar.time.year = 2024;
            bar.time.month = 1;
            bar.time.day = (uint8_t)(i + 1);
            bar.open = 10.0f + (float)(i % 3);
            bar.high = 12.0f + (float)i;
            bar.low = 9.0f - (float)(i % 2);
            bar.close = 11.0f + (float)((i * 7) % 5);
            bar.volume = 1000.0 * (i + 1);
            bar.amount = 11000.0 * (i + 1);
            parser.m_vecKLine.push_back(bar);
        }

        lexer.SetInputString(text.c_str());
        const bool ok = parser.Parse();
        std::string err;
        parser.GetErrInfo(err);
        Check(err.size() < 2048, "error text exceeds its buffer");
        if (ok) {
            Check(err.empty(), "success with an error text");
            Check(parser.m_pProgram != nullptr, "success without a program");
            Check(!parser.m_vecOutput.empty(), "success without an output line");
            if (g_runCompiled) {
                for (CStatement* st : parser.m_pProgram->m_vecStatement) parser.ExecStatement(0, st);
            }
        } else {
            Check(!err.empty(), "failure without an error text");
        }

        // The same text compiled again on the same context must not crash either.
        lexer.SetInputString(text.c_str());
        parser.Parse();
    }
    helper.Clear();
    return 0;
}
