// Statement execution over hand-made program trees: assignment, outputs, literals, the stop
// flag, and the payload layout every kind of built-in receives.
#include <cfloat>
#include <string>
#include <vector>

#include "tests/support/EvalFixture.h"

namespace {

// Executes hand-built statements and calls, then checks what ends up in the variables and what a
// built-in handler is given. Simple handlers defined here take the place of real ones: they add
// two series, number the bars, raise the stop flag or, in Spy's case, record the call in g_seen.
// SetUp resets that shared record before each test. Within a test a further Spy call overwrites
// most of it, so a test has to check the record before it triggers the next call.
void* AddSeries(CMyParserBase*, int, int barCount, void* out, CFunction*, void* const* payloads, int)
{
    auto* o = static_cast<double*>(out);
    // Two number series are read without a check, so a call to this handler must pass two number
    // arguments.
    const auto* a = static_cast<const double*>(payloads[0]);
    const auto* b = static_cast<const double*>(payloads[1]);
    // Bars without a value are not treated specially. DBL_MAX plus 1 is still DBL_MAX in a double,
    // which one test below relies on.
    for (int i = 0; i < barCount; ++i)
        o[i] = a[i] + b[i];
    return out;
}

// Uses no payload, so it can be called without arguments and still gives each bar a different
// value.
void* BarIndex(CMyParserBase*, int, int barCount, void* out, CFunction*, void* const*, int)
{
    auto* o = static_cast<double*>(out);
    for (int i = 0; i < barCount; ++i)
        o[i] = i;
    return out;
}

// Raises the flag while its own statement is being evaluated, the way a built-in stops a program
// from inside.
void* StopHere(CMyParserBase* parser, int, int, void* out, CFunction*, void* const*, int)
{
    parser->m_bSkip = 1;
    return out;
}

// What one handler call saw.
struct Seen {
    int calls = 0;
    int barCount = -1;
    void* out = nullptr;
    std::vector<void*> payloads;
    // Pointers only; the values belong to the evaluation that made them.
    std::vector<CValue*> argValues;
    std::string outText = "unset";
    std::vector<double> outSeries;
};
Seen g_seen;

// Writes nothing to out, so what it records is the result payload exactly as the evaluator
// prepared it. Text and series are copied during the call, because the payload may change
// afterwards.
void* Spy(CMyParserBase*, int, int barCount, void* out, CFunction* func, void* const* payloads, int count)
{
    ++g_seen.calls;
    g_seen.barCount = barCount;
    g_seen.out = out;
    // count covers the whole payload list, including a drawing block and a closing null, not just
    // the written arguments.
    g_seen.payloads.assign(payloads, payloads + count);
    g_seen.argValues = func->argValues;
    // The payload's real type follows the declared result type, so the cast is chosen by it. For a
    // string list neither copy is made and only the pointer in out is recorded.
    if (func->info.resultType == VALUE_STRING && out != nullptr)
        g_seen.outText = *static_cast<std::string*>(out);
    if (func->info.resultType == VALUE_NUMBER && out != nullptr)
        g_seen.outSeries.assign(static_cast<double*>(out), static_cast<double*>(out) + barCount);
    return out;
}

class StatementExec : public EvalFixture {
protected:
    void SetUp() override { g_seen = Seen{}; }

    // Keeps going after the stop flag is raised, so it is ExecStatement itself that has to ignore
    // the remaining statements.
    void Run(std::initializer_list<CStatement*> statements)
    {
        for (CStatement* s : statements)
            parser.ExecStatement(0, s);
    }
};

TEST_F(StatementExec, AssignmentsCopyIntoTheVariablesOwnPayload)
{
    // A := 1; B := A + 1; A := 5;
    CStatement* s1 = Assign("A", Number(1));
    CStatement* s2 = Assign("B", Call("OP_ADD", &AddSeries, {Variable("A"), Number(1)}));
    CStatement* s3 = Assign("A", Number(5));
    // A is 1, B becomes 1 + 1 = 2, then A becomes 5. B must stay at 2: a later assignment does not
    // reach back into results already stored.
    Run({s1, s2, s3});
    EXPECT_EQ(Series(parser.GetVar("B")), Same(2.0));
    EXPECT_EQ(Series(parser.GetVar("A")), Same(5.0));
}

TEST_F(StatementExec, LiteralsAreSharedButNeverWrittenByAssignments)
{
    // One literal node serves two statements. If A took over its payload instead of copying it, A
    // := 9 would also turn the literal and B into 9.
    CExpress* seven = Number(7);
    double* literalSeries = seven->m_pValue->m_pSeries;
    CStatement* s1 = Assign("A", seven);
    CStatement* s2 = Assign("B", seven);
    CStatement* s3 = Assign("A", Number(9));
    Run({s1, s2, s3});
    EXPECT_EQ(Series(seven->m_pValue), Same(7.0));
    EXPECT_EQ(Series(parser.GetVar("B")), Same(7.0));
    EXPECT_NE(parser.GetVar("A")->m_pSeries, literalSeries);
    EXPECT_NE(parser.GetVar("B")->m_pSeries, literalSeries);
    // A literal's evaluation shares the literal's payload.
    CValue* copy = parser.CalcExpress(0, seven);
    EXPECT_NE(copy, seven->m_pValue);
    EXPECT_EQ(copy->m_pSeries, literalSeries);
}

TEST_F(StatementExec, OutputOfAnotherTypeReplacesTheVariable)
{
    // A := 'x'; A : (bar index);
    CStatement* s1 = Assign("A", Text("x"));
    Run({s1});
    ASSERT_EQ(parser.GetVar("A")->m_nType, VALUE_STRING);
    EXPECT_EQ(*parser.GetVar("A")->m_pString, "x");
    CStatement* s2 = Statement(STATEMENT_OUTPUT, "A", Call("C", &BarIndex, {}));
    Run({s2});
    // The variable is fetched again because a change of type puts a different value in the table;
    // a pointer taken before the run would be out of date.
    CValue* a = parser.GetVar("A");
    ASSERT_EQ(a->m_nType, VALUE_NUMBER);
    EXPECT_EQ(Series(a), (std::vector<double>{0, 1, 2, 3, 4}));
}

TEST_F(StatementExec, StopFlagEndsTheRun)
{
    CStatement* s1 = Assign("A", Number(1));
    // The flag goes up inside this statement, so A := 2 and B := 3 have no effect and A keeps 1.
    CStatement* s2 = Assign("T", Call("TESTSKIP", &StopHere, {Number(1)}));
    CStatement* s3 = Assign("A", Number(2));
    CStatement* s4 = Assign("B", Number(3));
    Run({s1, s2, s3, s4});
    EXPECT_EQ(parser.m_bSkip, 1);
    EXPECT_EQ(Series(parser.GetVar("A")), Same(1.0));
    EXPECT_EQ(Series(parser.GetVar("B")), Same(0.0));  // declared by the parser, never assigned
}

TEST_F(StatementExec, SelfAssignmentKeepsAStringList)
{
    const std::vector<std::string> list{"a", "b", "c"};
    parser.AddVar("S", &list);
    // Source and target are the same list here. A copy that cleared the target before reading the
    // source would lose all three entries.
    CStatement* s = Statement(STATEMENT_ASSIGN, "S", Variable("S"), false);
    Run({s});
    CValue* v = parser.GetVar("S");
    ASSERT_EQ(v->m_nType, VALUE_STRINGLIST);
    EXPECT_EQ(*v->m_pStringList, list);

    // CopyResult onto itself, and between two values sharing one payload, changes nothing.
    parser.CopyResult(v, v);
    // Two value objects share one list, so comparing the objects' addresses is not enough to
    // notice a self-copy; the payload pointers must be compared.
    CValue* alias = CreateStringListValue(&helper);
    alias->m_pStringList = v->m_pStringList;
    parser.CopyResult(alias, v);
    EXPECT_EQ(*v->m_pStringList, list);
    parser.AddVar("T", "text");
    CValue* t = parser.GetVar("T");
    parser.CopyResult(t, t);
    EXPECT_EQ(*t->m_pString, "text");
}

TEST_F(StatementExec, CopyResultByType)
{
    CValue* number = CreateNumberValue(0, &helper);
    parser.CopyResult(number, CreateNumberValue(4.5, &helper));
    EXPECT_EQ(Series(number), Same(4.5));

    CValue* text = CreateStringValue("old", &helper);
    parser.CopyResult(text, CreateStringValue("new", &helper));
    EXPECT_EQ(*text->m_pString, "new");

    CValue* list = CreateStringListValue(&helper);
    // The old entry has to disappear: copying a list replaces the target's contents and does not
    // append to them.
    list->m_pStringList->push_back("stale");
    CValue* source = CreateStringListValue(&helper);
    *source->m_pStringList = {"p", "q"};
    parser.CopyResult(list, source);
    EXPECT_EQ(*list->m_pStringList, (std::vector<std::string>{"p", "q"}));

    CValue* draw = CreateDrawValue(nullptr, &helper);
    parser.CopyResult(number, draw);  // drawing markers copy nothing
    EXPECT_EQ(Series(number), Same(4.5));
    // Either side may be null; these calls only have to return.
    parser.CopyResult(nullptr, source);
    parser.CopyResult(list, nullptr);
}

TEST_F(StatementExec, ConstantsAndMissingNamesEvaluate)
{
    parser.AddConst("N", 3);
    // The constant was entered as "N" and is read as "n", giving 3 + 1 = 4.
    CStatement* s1 = Assign("A", Call("OP_ADD", &AddSeries, {Constant("n"), Number(1)}));
    Run({s1});
    EXPECT_EQ(Series(parser.GetVar("A")), Same(4.0));

    // A variable that is no longer in the table reads as a series without values, and a
    // target the parser did not declare is made on assignment.
    CStatement* s2 = Statement(STATEMENT_ASSIGN, "Z",
                               Call("OP_ADD", &AddSeries, {Variable("GONE"), Number(1)}), false);
    Run({s2});
    ASSERT_NE(parser.GetVar("Z"), nullptr);
    EXPECT_EQ(Series(parser.GetVar("Z")), Same(DBL_MAX));  // DBL_MAX + 1 rounds to DBL_MAX
}

TEST_F(StatementExec, OtherStatementKindsDoNothing)
{
    // Kind 7 is neither an assignment nor an output, so A keeps the 0 it was declared with.
    CStatement* s = Statement(7, "A", Number(1));
    Run({s});
    EXPECT_EQ(Series(parser.GetVar("A")), Same(0.0));
    parser.ExecStatement(0, nullptr);
    // The kind is set but neither target nor expression is filled in here; executing such a
    // statement must simply return.
    CStatement* empty = CreateStatement(&helper);
    empty->m_nKind = STATEMENT_ASSIGN;
    parser.ExecStatement(0, empty);
    // A null expression still evaluates to a number value, so the caller gets an object to look at
    // instead of null.
    EXPECT_EQ(parser.CalcExpress(0, nullptr)->m_nType, VALUE_NUMBER);
}

TEST_F(StatementExec, ResultPayloadMatchesTheResultType)
{
    // Spy leaves the series alone, so this is its starting state: a bar the handler skips ends up
    // without a value, not as 0.
    Run({Assign("N", Call("MA", &Spy, {Number(1), Number(2)}, VALUE_NUMBER, 2))});
    EXPECT_EQ(g_seen.outSeries, Same(DBL_MAX));
    EXPECT_EQ(g_seen.barCount, kBars);

    // The handler gets an existing, empty string. Had out been null, outText would still read
    // "unset".
    Run({Assign("S", Call("STRLEFT", &Spy, {Text("abc"), Number(2)}, VALUE_STRING, 2))});
    EXPECT_EQ(g_seen.outText, "");
    EXPECT_EQ(parser.GetVar("S")->m_nType, VALUE_STRING);

    // Spy does not copy lists, so this case compares pointers: the handler is given the very list
    // that the returned value holds.
    CExpress* list = Call("VAR2STR", &Spy, {Number(1), Number(2)}, VALUE_STRINGLIST, 2);
    CValue* result = parser.CalcExpress(0, list);
    ASSERT_EQ(result->m_nType, VALUE_STRINGLIST);
    EXPECT_EQ(g_seen.out, result->m_pStringList);
    EXPECT_TRUE(result->m_pStringList->empty());
}

TEST_F(StatementExec, FixedCallGetsOnePayloadPerArgument)
{
    CExpress* a = Number(1);
    CExpress* s = Text("t");
    // A payload is the bare data: the std::string of a text, the series of a number, in the order
    // of the arguments. A call with a fixed number of arguments gets no closing null, hence
    // exactly two.
    CValue* result = parser.CalcExpress(0, Call("STRLEFT", &Spy, {s, a}, VALUE_STRING, 2));
    ASSERT_EQ(g_seen.payloads.size(), 2u);
    EXPECT_EQ(g_seen.payloads[0], s->m_pValue->m_pString);
    EXPECT_EQ(g_seen.payloads[1], a->m_pValue->m_pSeries);
    EXPECT_EQ(g_seen.argValues.size(), 2u);
    EXPECT_EQ(g_seen.out, result->m_pString);
}

TEST_F(StatementExec, FixedDrawingCallEndsWithItsBlock)
{
    FORMULA_FUNCTION_OUTPUT block{};
    CExpress* node = Call("DRAWICON", &Spy, {Number(1), Number(2), Number(3)}, VALUE_NUMBER, 3);
    // With a block already set, the evaluator must pass this one on. It follows the arguments, so
    // 3 arguments make 4 payloads, and argValues gains a matching entry of type VALUE_DRAW.
    node->m_pFunction->drawBlock = &block;
    parser.CalcExpress(0, node);
    ASSERT_EQ(g_seen.payloads.size(), 4u);
    EXPECT_EQ(g_seen.payloads[3], &block);
    ASSERT_EQ(g_seen.argValues.size(), 4u);
    ASSERT_NE(g_seen.argValues[3], nullptr);
    EXPECT_EQ(g_seen.argValues[3]->m_nType, VALUE_DRAW);
    EXPECT_EQ(g_seen.argValues[3]->m_pDrawBlock, &block);
}

TEST_F(StatementExec, VariadicDrawingCallPlacesItsBlockAfterTheMinimum)
{
    FORMULA_FUNCTION_OUTPUT block{};
    std::vector<CExpress*> args;
    for (int i = 0; i < 6; ++i)
        args.push_back(Number(i));
    // The minimum is 4 and six arguments are given. Payloads 0 to 3 are the first four, 4 is the
    // block, 5 and 6 are the remaining two and 7 is the closing null: 6 + 1 + 1 = 8.
    CExpress* node = Call("FLOATRGN", &Spy, args, VALUE_NUMBER, 4);
    node->m_pFunction->drawBlock = &block;
    parser.CalcExpress(0, node);
    ASSERT_EQ(g_seen.payloads.size(), 8u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g_seen.payloads[i], args[i]->m_pValue->m_pSeries) << i;
    EXPECT_EQ(g_seen.payloads[4], &block);
    EXPECT_EQ(g_seen.payloads[5], args[4]->m_pValue->m_pSeries);
    EXPECT_EQ(g_seen.payloads[6], args[5]->m_pValue->m_pSeries);
    EXPECT_EQ(g_seen.payloads[7], nullptr);
    // argValues is ordered differently: all six arguments come first, then the block at 6 and the
    // null at 7. From index 4 on, the two lists must not be read in step.
    ASSERT_EQ(g_seen.argValues.size(), 8u);
    EXPECT_EQ(g_seen.argValues[6]->m_nType, VALUE_DRAW);
    EXPECT_EQ(g_seen.argValues[7], nullptr);
}

TEST_F(StatementExec, DrawingCallWithoutBlockGetsOne)
{
    CExpress* node = Call("STICKLINE", &Spy, {Number(1), Number(2), Number(3), Number(4), Number(5)},
                          VALUE_NUMBER, 5);
    // The node has no block, so evaluation makes one, stores it on the function and enters it in
    // the parser's drawing outputs. Five arguments plus the block give 6 payloads.
    parser.CalcExpress(0, node);
    ASSERT_EQ(g_seen.payloads.size(), 6u);
    ASSERT_NE(g_seen.payloads[5], nullptr);
    EXPECT_EQ(g_seen.payloads[5], node->m_pFunction->drawBlock);
    ASSERT_EQ(parser.m_vecDrawOutput.size(), 1u);
    const uint32_t type = parser.m_vecDrawOutput[0]->drawType;
    EXPECT_EQ(type, DRAWTYPE_STICKLINE);
}

TEST_F(StatementExec, VariadicCallEndsWithANull)
{
    // Three arguments against a minimum of 2, so the handler needs another way to find the end: a
    // null follows the last payload, and argValues is closed the same way.
    CExpress* node = Call("STRCAT", &Spy, {Text("a"), Text("b"), Text("c")}, VALUE_STRING, 2);
    parser.CalcExpress(0, node);
    ASSERT_EQ(g_seen.payloads.size(), 4u);
    EXPECT_EQ(g_seen.payloads[3], nullptr);
    ASSERT_EQ(g_seen.argValues.size(), 4u);
    EXPECT_EQ(g_seen.argValues[3], nullptr);
}

TEST_F(StatementExec, DrawingMarkerArgumentHasNoPayload)
{
    CExpress* marker = CreateExpress(&helper);
    marker->m_nKind = EXPRESS_LITERAL;
    marker->m_pValue = CreateDrawValue(nullptr, &helper);
    // The marker holds no block, so it adds no payload but still has its place in argValues: 1
    // against 2. Positions after such an argument no longer agree between the lists.
    parser.CalcExpress(0, Call("MA", &Spy, {Number(1), marker}, VALUE_NUMBER, 2));
    EXPECT_EQ(g_seen.payloads.size(), 1u);
    EXPECT_EQ(g_seen.argValues.size(), 2u);
}

TEST_F(StatementExec, ArgumentWithoutPayloadGetsAnEmptyOne)
{
    CExpress* bare = CreateExpress(&helper);  // kind 7: evaluates to a value without series
    parser.CalcExpress(0, Call("MA", &Spy, {bare, Number(1)}, VALUE_NUMBER, 2));
    ASSERT_EQ(g_seen.payloads.size(), 2u);
    ASSERT_NE(g_seen.payloads[0], nullptr);
    EXPECT_EQ(static_cast<double*>(g_seen.payloads[0])[kBars - 1], DBL_MAX);
}

TEST_F(StatementExec, EachEvaluationDescribesItselfOnly)
{
    CExpress* node = Call("STRCAT", &Spy, {Text("a"), Text("b")}, VALUE_STRING, 2);
    parser.CalcExpress(0, node);
    // The second run has to rebuild the list: two arguments and the closing null make 3 entries,
    // where appending to the first run's list would give 6.
    parser.CalcExpress(0, node);
    EXPECT_EQ(g_seen.calls, 2);
    EXPECT_EQ(g_seen.argValues.size(), 3u);
    EXPECT_EQ(node->m_pFunction->argValues.size(), 3u);
}

TEST_F(StatementExec, LaterBarsReuseTheResult)
{
    CExpress* node = Call("MA", &Spy, {Number(1), Number(2)}, VALUE_NUMBER, 2);
    // Bar 0 calculates the whole series; bar 3 hands back the same value object; asking for bar 0
    // again starts a new calculation with a new object.
    CValue* first = parser.CalcExpress(0, node);
    CValue* again = parser.CalcExpress(3, node);
    EXPECT_EQ(first, again);
    CValue* fresh = parser.CalcExpress(0, node);
    EXPECT_NE(fresh, first);
    // A call first evaluated for a later bar still gets a result.
    CExpress* late = Call("MA", &Spy, {Number(1), Number(2)}, VALUE_NUMBER, 2);
    EXPECT_NE(parser.CalcExpress(2, late), nullptr);
    EXPECT_NE(g_seen.out, nullptr);
}

}  // namespace
