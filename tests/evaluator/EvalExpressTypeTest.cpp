// Compile-time value types of expression nodes.
#include "tests/support/EvalFixture.h"

namespace {

using ExpressType = EvalFixture;

TEST_F(ExpressType, ByKindAndTable)
{
    // A name in no table gives VALUE_UNKNOWN rather than an error, and does not count as a string.
    CExpress* undeclared = Variable("NOSUCH");
    EXPECT_EQ(undeclared->GetValueType(&parser), VALUE_UNKNOWN);
    EXPECT_FALSE(undeclared->IsStringType(&parser));

    parser.AddVar("S", "x");
    EXPECT_EQ(Variable("s")->GetValueType(&parser), VALUE_STRING);
    EXPECT_TRUE(Variable("S")->IsStringType(&parser));
    // Even an empty list has the list type, and IsStringType accepts lists as well as single
    // strings.
    const std::vector<std::string> list;
    parser.AddVar("L", &list);
    EXPECT_EQ(Variable("L")->GetValueType(&parser), VALUE_STRINGLIST);
    EXPECT_TRUE(Variable("L")->IsStringType(&parser));

    parser.AddConst("N", 2);
    EXPECT_EQ(Constant("n")->GetValueType(&parser), VALUE_NUMBER);
    EXPECT_EQ(Constant("M")->GetValueType(&parser), VALUE_UNKNOWN);

    EXPECT_EQ(Text("t")->GetValueType(&parser), VALUE_STRING);
    EXPECT_EQ(Number(1)->GetValueType(&parser), VALUE_NUMBER);

    // The type comes from what the call declares, so a null handler does no harm: nothing is run
    // here.
    EXPECT_EQ(Call("CODE", nullptr, {}, VALUE_STRING)->GetValueType(&parser), VALUE_STRING);
    EXPECT_EQ(Call("OP_ADD", nullptr, {Number(1), Number(2)})->GetValueType(&parser), VALUE_NUMBER);

    // A node marked as a call but without a function must give VALUE_UNKNOWN, not follow the null
    // pointer.
    CExpress* noCall = CreateExpress(&helper);
    noCall->m_nKind = EXPRESS_CALL;
    EXPECT_EQ(noCall->GetValueType(&parser), VALUE_UNKNOWN);
    EXPECT_EQ(CreateExpress(&helper)->GetValueType(&parser), VALUE_UNKNOWN);  // kind 7

    // A node's own value wins over the tables.
    CExpress* own = Variable("S");
    // S is a string in the table, but the number attached to this node decides.
    own->m_pValue = CreateNumberValue(1, &helper);
    EXPECT_EQ(own->GetValueType(&parser), VALUE_NUMBER);
    // A fresh node without a value of its own needs the tables; with no parser to ask, its type is
    // unknown.
    EXPECT_EQ(Variable("S")->GetValueType(nullptr), VALUE_UNKNOWN);
}

}  // namespace
