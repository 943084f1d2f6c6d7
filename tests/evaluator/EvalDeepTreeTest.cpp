// Evaluation of very deep expression trees (a formula such as 1+1+...+1 with a hundred
// thousand terms compiles to a left-leaning chain of calls): the evaluator must not need
// stack in proportion to the depth of the tree.
#include <pthread.h>

#include <string>
#include <vector>

#include "tests/support/EvalFixture.h"

namespace {

void* PlusOne(CMyParserBase*, int, int barCount, void* out, CFunction*, void* const* payloads, int)
{
    auto* o = static_cast<double*>(out);
    const auto* a = static_cast<const double*>(payloads[0]);
    for (int i = 0; i < barCount; ++i)
        o[i] = a[i] + 1.0;
    return out;
}

// Appends the index of the evaluated call to a trace, to check the evaluation order.
std::vector<int> g_order;
void* Record(CMyParserBase*, int, int, void* out, CFunction* func, void* const*, int)
{
    g_order.push_back(func->argCount);
    return out;
}

class EvalDeepTree : public EvalFixture {
protected:
    // Runs fn on a thread with a small stack (1 MiB): a recursive walk of a 50,000-deep
    // tree needs several times that.
    template <class Fn>
    void OnSmallStack(Fn fn)
    {
        struct Box {
            Fn* fn;
        } box{&fn};
        pthread_attr_t attr;
        ASSERT_EQ(pthread_attr_init(&attr), 0);
        ASSERT_EQ(pthread_attr_setstacksize(&attr, 1u << 20), 0);
        pthread_t thread;
        auto entry = [](void* p) -> void* {
            (*static_cast<Box*>(p)->fn)();
            return nullptr;
        };
        ASSERT_EQ(pthread_create(&thread, &attr, entry, &box), 0);
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attr);
    }
};

TEST_F(EvalDeepTree, LongChainOfCallsRunsOnASmallStack)
{
    constexpr int kDepth = 50000;
    CExpress* node = Number(0.0);
    for (int i = 0; i < kDepth; ++i)
        node = Call("PLUSONE", &PlusOne, {node});
    CStatement* statement = Assign("A", node);
    OnSmallStack([&] { parser.ExecStatement(0, statement); });
    EXPECT_EQ(Series(parser.GetVar("A")), Same(kDepth));
}

TEST_F(EvalDeepTree, ArgumentsRunInSourceOrderBeforeTheirCall)
{
    // R4(R1(), R3(R2())): calls complete in the order 1, 2, 3, 4.
    auto call = [&](int id, std::vector<CExpress*> args) {
        return Call("RECORD", &Record, std::move(args), VALUE_NUMBER, id);
    };
    CExpress* tree = call(4, {call(1, {}), call(3, {call(2, {})})});
    g_order.clear();
    parser.ExecStatement(0, Assign("T", tree));
    EXPECT_EQ(g_order, (std::vector<int>{1, 2, 3, 4}));
}

}  // namespace
