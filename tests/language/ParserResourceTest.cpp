// A compile's resources: nesting past the parser's limit, memory running out during a
// compile, and very long or deeply nested sources on a small machine stack (building the
// tree, checking it, running it and freeing it must not recurse per node).
#include <pthread.h>

#include <string>
#include <vector>

#include "tests/support/ParserFixture.h"

namespace {

class ParserResources : public ParserFixture {
protected:
    // Runs fn on a thread with a 256 KiB stack.
    template <class Fn>
    void OnSmallStack(Fn fn) {
        pthread_attr_t attr;
        ASSERT_EQ(pthread_attr_init(&attr), 0);
        ASSERT_EQ(pthread_attr_setstacksize(&attr, 256u << 10), 0);
        pthread_t thread;
        auto entry = [](void* p) -> void* {
            (*static_cast<Fn*>(p))();
            return nullptr;
        };
        ASSERT_EQ(pthread_create(&thread, &attr, entry, &fn), 0);
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attr);
    }

    static std::string Repeat(const std::string& piece, int times) {
        std::string s;
        for (int i = 0; i < times; ++i) s += piece;
        return s;
    }

    static std::string Chain(int terms) {
        std::string s = "X:C";
        for (int i = 1; i < terms; ++i) s += "+C";
        return s + ";";
    }
};

const char kTooDeep[] = "语法错:表达式嵌套太深,超出了编译器的上限--行:";

// Every way of nesting counts against the same limit and is reported as too deep, at the
// token where the limit was passed, on its own line.
TEST_F(ParserResources, NestingPastTheLimitSaysSo) {
    struct Case {
        std::string source;
        int line;
        int column;
    };
    const std::vector<Case> cases = {
        {"X:" + std::string(12000, '('), 1, 9999},
        {"X:" + std::string(12000, '-') + "C;", 1, 9999},
        // The first statement takes one entry (program), and columns count from 1 here.
        {"A:=1;\nX:" + std::string(12000, '(') + "C" + std::string(12000, ')') + ";", 2, 9999},
        {"X:" + Repeat("!-(", 4000) + "C;", 1, 9999},
    };
    for (const Case& c : cases) {
        parser.FreeResource();
        EXPECT_FALSE(Compile(c.source));
        const std::string err = Error();
        const std::string head = std::string(kTooDeep) + std::to_string(c.line) + ";列:" + std::to_string(c.column) +
                                 ";相关上下文:";
        EXPECT_EQ(err.compare(0, head.size(), head), 0) << err.substr(0, 90);
    }
    // Below the limit the same nesting compiles.
    parser.FreeResource();
    EXPECT_TRUE(Compile("X:" + std::string(5000, '-') + "C;")) << Error().substr(0, 90);
}

// Memory running out in the middle of a compile gives the out-of-memory message with the
// position reached, whether it happens in the lexer, in an action or while the parse
// stacks are on the heap; the parser stays usable once memory is back.
TEST_F(ParserResources, MemoryRunningOutDuringACompileSaysSo) {
    const std::vector<std::string> sources = {
        Chain(20000),
        "X:" + std::string(600, '(') + Chain(20000).substr(2, 39997) + std::string(600, ')') + ";",
        "A:=1;\nB:=" + Chain(20000).substr(2),
    };
    for (const std::string& source : sources) {
        VQHELPER::CVQHelper h;
        CMyLexer lx;
        CMyParser ps;
        LinkCompiler(h, lx, ps, kBars);
        h.Registry().SetByteLimit(h.Registry().TotalBytes() + 200000);
        lx.SetInputString(source.c_str());
        EXPECT_FALSE(ps.Parse());
        std::string err;
        ps.GetErrInfo(err);
        const std::string head = "语法错:内存不足,公式无法编译--行:";
        ASSERT_EQ(err.compare(0, head.size(), head), 0) << err.substr(0, 90);
        EXPECT_NE(err.find(";列:"), std::string::npos);
        EXPECT_NE(err.find(";相关上下文:"), std::string::npos);
        EXPECT_LT(err.size(), 2048u);
        h.Registry().SetByteLimit(0);
        ps.FreeResource();
        lx.SetInputString("X:C+1;");
        EXPECT_TRUE(ps.Parse()) << err.substr(0, 90);
    }
}

// A left-leaning chain of 200,000 calls, and nesting just under the limit, compile, run and
// are freed on a 256 KiB stack.
TEST_F(ParserResources, LongAndDeepSourcesNeedNoStackPerNode) {
    const std::vector<std::string> sources = {
        Chain(200000),
        "X:" + std::string(9990, '-') + "C;",
        "X:" + std::string(4990, '(') + "C" + std::string(4990, ')') + "*2;",
    };
    for (const std::string& source : sources) {
        bool compiled = false;
        std::vector<double> x;
        OnSmallStack([&] {
            compiled = Compile(source);
            if (compiled) x = Run("X");
            parser.FreeResource();
            helper.Clear();
            helper.SetBarCount(kBars);
        });
        ASSERT_TRUE(compiled) << Error().substr(0, 90);
        ASSERT_EQ(x.size(), static_cast<size_t>(kBars));
    }
}

}  // namespace
