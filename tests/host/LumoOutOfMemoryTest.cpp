// lumo when memory runs out while a formula compiles: a readable message and a failure
// status, never a line of question marks or an abort. The address space is bounded with
// `ulimit -v` at a range of sizes, so that some of them stop the compile half-way whatever
// the machine's baseline.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "LumoProcess.h"

namespace {

using lumo_test::kLumo;
using lumo_test::kSamples;
using lumo_test::Slurp;
using lumo_test::TempFolder;

TEST(LumoOutOfMemory, CompileThatRunsOutOfMemorySaysSo) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizer runtimes need more address space than the limits leave";
#endif
    TempFolder dir("oom");
    const std::string formula = dir / "chain.txt";
    {
        std::ofstream out(formula);
        out << "X:C";
        for (int i = 0; i < 250000; ++i) out << "+C";
        out << ";\n";
    }
    // u8"" literals stay UTF-8 whatever the execution character set.
    const std::u8string expected = u8"语法错:内存不足,公式无法编译--行:1;列:";
    const std::string outOfMemory(expected.begin(), expected.end());
    int compileFailures = 0;
    for (int mb = 64; mb <= 768; mb += 64) {
        const std::string err = dir / "err.txt";
        const std::string cmd = "ulimit -v " + std::to_string(mb * 1024) + "; exec '" + kLumo + "' run --bars '" +
                                kSamples + "/bars.csv' --formula-file '" + formula + "' >/dev/null 2>'" + err + "'";
        const int raw = std::system(cmd.c_str());
        const std::string text = Slurp(err);
        ASSERT_TRUE(WIFEXITED(raw)) << mb << " MB: ended by a signal; " << text.substr(0, 200);
        if (WEXITSTATUS(raw) == 0) continue;  // enough memory at this size
        EXPECT_EQ(text.find("???"), std::string::npos) << mb << " MB: " << text.substr(0, 200);
        EXPECT_EQ(text.find("terminate"), std::string::npos) << mb << " MB: " << text.substr(0, 200);
        if (text.compare(0, outOfMemory.size(), outOfMemory) == 0) ++compileFailures;
    }
    EXPECT_GT(compileFailures, 0) << "no limit stopped the compile";
}

}  // namespace
