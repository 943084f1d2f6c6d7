// The actions of the formula grammar: statements, decorations, operators, literals,
// identifiers, calls and references.
#include "language/ParserActions.h"

#include <string>
#include <vector>

#include "FunctionInfo.h"
#include "Parser.h"
#include "Values.h"
#include "builtins/ArgCheckers.h"
#include "builtins/Handlers.h"
#include "language/ParserMessages.h"
#include "runtime/BoundedFormat.h"

namespace {

// One row per operator. Name and handler go into the call node ActOperator builds; the text
// appears only in error messages.
struct OperatorInfo {
    const char* name;     // CFunction name
    BuiltinHandler handler;
    const char* text;     // operator text in the type message
};

// Indexed by ParserOperator.
const OperatorInfo kOperators[] = {
    {"OP_ADD", Builtin_OP_ADD, "+"},   {"OP_SUB", Builtin_OP_SUB, "-"},
    {"OP_MUL", Builtin_OP_MUL, "*"},   {"OP_DIV", Builtin_OP_DIV, "/"},
    {"OP_MOD", Builtin_MOD, "%"},      {"OP_LE", Builtin_OP_LE, "<="},
    {"OP_GE", Builtin_OP_GE, ">="},    {"OP_EQ", Builtin_OP_EQ, "="},
    {"OP_NE", Builtin_OP_NE, "<>,!="}, {"OP_G", Builtin_OP_G, ">"},
    {"OP_L", Builtin_OP_L, "<"},       {"OP_AND", Builtin_OP_AND, "AND"},
    {"OP_OR", Builtin_OP_OR, "OR"},    {"OP_NEG", Builtin_OP_NEG, "-"},
    {"OP_NOT", Builtin_NOT, "NOT"},
};
// OPR_NOT is the last enumerator (14), so 15 rows are required. This checks the length only: a new
// operator must also take the same place in the enum and the table.
static_assert(sizeof(kOperators) / sizeof(kOperators[0]) == OPR_NOT + 1, "one entry per operator");

// Formats a message whose last three placeholders are the line, the column and the text
// of the reporting position's source line, and stores it as the error text.
template <class Format>
void ReportAt(CMyParser* p, const LexLocation& at, Format format) {
    std::string context;
    // Reads the line from the source by number, because the reported token may lie before the line
    // the lexer has reached. Without a lexer the context stays empty.
    if (p->m_pLexer) p->m_pLexer->GetCodeLine(at.first_line, context);
    char buf[PARSER_MESSAGE_SIZE] = {};
    format(buf, sizeof buf, at.first_line, at.first_column, context.c_str());
    p->SetErrInfo(buf);
}

// The message's own arguments come first and line, column and source line are appended, so every
// format must order its placeholders that way. __VA_OPT__ drops the comma when a message has no
// arguments of its own.
#define REPORT(p, at, fmt, ...)                                                               \
    ReportAt((p), (at), [&](char* buf_, size_t size_, int line_, int column_, const char* context_) { \
        FormatBounded(buf_, size_, fmt __VA_OPT__(, ) __VA_ARGS__, line_, column_, context_);         \
    })

// The node belongs to the helper's registry, so an action that fails later can return null without
// freeing it.
CExpress* NewNode(CMyParser* p, ExpressKind kind) {
    CExpress* node = CreateExpress(p->m_pHelper);
    node->m_nKind = kind;
    return node;
}

// Also hands the new call record back through the reference parameter, so the caller can fill in
// name, handler and arguments.
CExpress* NewCall(CMyParser* p, CFunction*& call) {
    CExpress* node = NewNode(p, EXPRESS_CALL);
    call = CreateFunction(p->m_pHelper);
    node->m_pFunction = call;
    return node;
}

// Only the yes or no matters here; the record found is thrown away.
bool IsBuiltinOrKeyword(CMyParser* p, const char* name) {
    FUNCTION_INFO info{};
    return p->GetFunctionInfo(name, &info) || p->IsKeyword(name);
}

CStatement* NewStatement(CMyParser* p, StatementKind kind, CExpress* expr, const char* name) {
    CStatement* statement = CreateStatement(p->m_pHelper);
    statement->m_nKind = kind;
    statement->m_vecExpress.push_back(expr);
    statement->m_vecName.emplace_back(name);
    return statement;
}

// Declares an output line (and its variable) with the statement's decorations.
bool DeclareOutput(CMyParser* p, const char* name, const LexLocation& at, CExpress* expr,
                   DECORATE* decorations) {
    // An existing variable is kept as it is; only a new name gets the starting value 0.
    if (!p->IsVar(name)) p->AddVar(name, 0.0);
    if (!p->AddOutput(name, decorations, expr->m_pDrawBlock)) {
        REPORT(p, at, MSG_OUTPUT_NAME_TOO_LONG, name);
        return false;
    }
    // The style is stored on the expression as well as with the output.
    if (decorations) expr->m_decorate = *decorations;
    return true;
}

// Declares the output and makes its statement; a text cannot be an output line.
CStatement* OutputStatement(CMyParser* p, const char* name, const LexLocation& at, CExpress* expr,
                            DECORATE* decorations) {
    // The declaration comes first. If the text check below then fails, the output stays
    // registered, but the error text makes Parse return false.
    if (!DeclareOutput(p, name, at, expr, decorations)) return nullptr;
    CStatement* statement = NewStatement(p, STATEMENT_OUTPUT, expr, name);
    // Rejects types 1 and 2 only; a number, a drawing or a still unknown type passes.
    if (expr->IsStringType(p)) {
        REPORT(p, at, MSG_STRING_OUTPUT);
        return nullptr;
    }
    return statement;
}

// The node the evaluator built, or null with its message reported where it failed.
CExpress* Checked(CMyParser* p, const LexLocation& at, CExpress* node, const std::string& err) {
    // Either sign of failure is enough: a node that comes back together with an error text is
    // dropped too.
    if (!err.empty() || !node) {
        REPORT(p, at, MSG_WRAPPED_ERROR, err.c_str());
        return nullptr;
    }
    return node;
}

}  // namespace

// Starts the program with its first statement and publishes it in the parser. Later statements are
// added to the same object, so the parser's pointer stays right.
CProgram* ActFirstStatement(CMyParser* p, CStatement* statement) {
    CProgram* program = CreateProgram(p->m_pHelper);
    program->AddStatement(statement);
    p->m_pProgram = program;
    // Parse treats any text left here as a failed compile, so it has to be empty before the
    // following statements.
    p->SetErrInfo("");
    return program;
}

CProgram* ActNextStatement(CMyParser*, CProgram* program, CStatement* statement) {
    program->AddStatement(statement);
    return program;
}

// The target may not be a built-in, a keyword or a formula parameter. The right side is already
// built at this point, so a name first assigned here was not yet a variable when that side was
// resolved.
CStatement* ActAssignment(CMyParser* p, const char* name, const LexLocation& at, CExpress* expr) {
    if (IsBuiltinOrKeyword(p, name)) {
        REPORT(p, at, MSG_NAME_IS_BUILTIN, name);
        return nullptr;
    }
    if (p->IsConst(name)) {
        REPORT(p, at, MSG_ASSIGN_TO_PARAMETER, name);
        return nullptr;
    }
    if (!p->IsVar(name)) p->AddVar(name, 0.0);
    CStatement* statement = NewStatement(p, STATEMENT_ASSIGN, expr, name);
    // The variable takes the type of its expression. Only the three value types a
    // variable can hold are carried over; an unknown type leaves the variable as it is.
    const ValueType type = expr->GetValueType(p);
    // Identifier nodes carry only a name, so later uses take their type from this variable.
    // Assigning a text to a variable of type 0 therefore switches it to type 1, and a later
    // operator on it is checked as text.
    CValue* current = p->GetVar(name);
    if (current && current->m_nType != type &&
        (type == VALUE_NUMBER || type == VALUE_STRING || type == VALUE_STRINGLIST))
        p->TransVarDataType(name, type);
    return statement;
}

CStatement* ActNamedOutput(CMyParser* p, const char* name, const LexLocation& at, CExpress* expr,
                           DECORATE* decorations) {
    if (IsBuiltinOrKeyword(p, name)) {
        REPORT(p, at, MSG_NAME_IS_BUILTIN, name);
        return nullptr;
    }
    return OutputStatement(p, name, at, expr, decorations);
}

CStatement* ActUnnamedOutput(CMyParser* p, const LexLocation& at, CExpress* expr, DECORATE* decorations) {
    if (decorations) expr->m_decorate = *decorations;
    char name[OUTPUT_NAME_SIZE] = {};
    // The generated name then takes the same path as a written one, including the checks in
    // OutputStatement.
    p->GetUnnameOutputName(name, (int)sizeof name);
    return OutputStatement(p, name, at, expr, decorations);
}

// Only sets the error text; any token other than the two named here is reported as a bad
// character.
void ActErrorToken(CMyParser* p, int token, const LexLocation& at) {
    if (token == LEX_STRING_ERROR)
        REPORT(p, at, MSG_STRING_ACROSS_LINES);
    else if (token == LEX_COMMENT_ERROR)
        REPORT(p, at, MSG_COMMENT_UNCLOSED);
    else
        REPORT(p, at, MSG_BAD_CHAR);
}

// The starting set for merging: kind 3, line style 0, no colour (-1), thickness 1.
DECORATE* ActNoDecorations(CMyParser* p) { return CreateDecorate(p->m_pHelper); }

// Changes merged in place. Of two items of the same kind, the one merged later wins.
DECORATE* ActMergeDecoration(CMyParser*, DECORATE* merged, DECORATE* item) {
    MergeDecorate(merged, item);
    return merged;
}

// Sets only the field its kind names. Kind 2 with value 3 gives {2, 0, -1, 3}; merged into the
// default set it yields {3, 0, -1, 3}.
DECORATE* ActDecorationItem(CMyParser* p, int kind, int value) {
    DECORATE* item = CreateDecorate(p->m_pHelper);
    item->itemKind = kind;
    if (kind == DECORATE_COLOR)
        item->color = value;
    else if (kind == DECORATE_LINESTYLE)
        item->lineStyle = value;
    else if (kind == DECORATE_THICKNESS)
        item->thickness = value;
    return item;
}

// Builds an operator as a call with one or two arguments, left first. A null right means a unary
// operator. op indexes the table directly, so it must be a valid enumerator.
CExpress* ActOperator(CMyParser* p, ParserOperator op, CExpress* left, CExpress* right, const LexLocation& at) {
    const OperatorInfo& info = kOperators[op];
    CFunction* call = nullptr;
    CExpress* node = NewCall(p, call);
    call->name = info.name;
    call->args.reserve(right ? 2 : 1);
    call->args.push_back(left);
    if (right) call->args.push_back(right);
    call->handler = info.handler;
    // GetValueType reads this for call nodes, so in (A+B)*C the outer operator sees its left side
    // as a number.
    call->info.resultType = VALUE_NUMBER;
    std::string err;
    // Runs after the arguments are stored because it checks them in the call's own list.
    if (!CheckArgs_Numeric(&call->args, p, &err)) {
        REPORT(p, at, MSG_OPERATOR_TYPE, info.text, err.c_str());
        return nullptr;
    }
    return node;
}

CExpress* ActNumber(CMyParser* p, double value) {
    CExpress* node = NewNode(p, EXPRESS_LITERAL);
    // The value wraps the series it is given without copying it, so nothing may write to a
    // literal's series through this node.
    node->m_pValue = CreateSeriesValue(p->NumberLiteralSeries(value), p->m_pHelper);
    return node;
}

CExpress* ActString(CMyParser* p, const char* text) {
    CExpress* node = NewNode(p, EXPRESS_LITERAL);
    // The text is copied into a registered string, so the node does not depend on the lexer's
    // token buffer.
    node->m_pValue = CreateStringValue(text, p->m_pHelper);
    return node;
}

// Packs red into the low byte: (255, 128, 0) gives 255 + 32768 = 33023, or 0x0080FF. Each part
// keeps its low 8 bits, so 256 becomes 0.
int ActRgb(int red, int green, int blue) { return (red & 255) + (green & 255) * 256 + (blue & 255) * 65536; }

// The order of the tests decides what a name means: built-in first, then variable or output, then
// parameter, and last a reference. A built-in therefore hides anything else of that name.
CExpress* ActIdentifier(CMyParser* p, const char* name, const LexLocation& at) {
    FUNCTION_INFO info{};
    if (p->GetFunctionInfo(name, &info)) {
        // A built-in that takes arguments cannot stand as a bare name; one that takes none becomes
        // a complete call here.
        if (info.argCount > 0) {
            REPORT(p, at, MSG_BUILTIN_NEEDS_ARGS, name, (int)info.argCount);
            return nullptr;
        }
        CFunction* call = nullptr;
        CExpress* node = NewCall(p, call);
        call->name = name;
        call->argCount = info.argCount;
        call->handler = info.handler;
        // Copies the whole record, whose result type GetValueType later reports for this node.
        call->info = info;
        return node;
    }
    if (p->IsVar(name) || p->IsOutput(name)) {
        CExpress* node = NewNode(p, EXPRESS_VARIABLE);
        // Only the name is stored; the symbol tables resolve it later.
        node->m_strName = name;
        return node;
    }
    if (p->IsConst(name)) {
        CExpress* node = NewNode(p, EXPRESS_CONST);
        node->m_strName = name;
        return node;
    }
    // A reference to a stored formula or to a built-in of another security.
    int market = 0;
    std::string code, formula, output, prefix, rest;
    KLINEPERIOD period{};
    // Of the parts split off here, only formula is used below, to decide whether the reference can
    // exist.
    p->ParseRefString(name, market, code, formula, output, period, false, prefix, rest);
    FORMULA* stored = nullptr;
    std::string err;
    CExpress* node = nullptr;
    if (p->IsRefFormula(formula.c_str(), stored)) {
        node = p->CreateRefFmlExpress(name, err);
    } else {
        FUNCTION_INFO ref{};
        // Looks up the formula part alone; the full name already failed as a built-in above.
        if (!g_FunctionManage.FindFunction(formula.c_str(), &ref)) {
            REPORT(p, at, MSG_UNDEFINED_IDENT, name);
            return nullptr;
        }
        if (ref.argCount > 0) {
            REPORT(p, at, MSG_REF_FORM_UNSUPPORTED, formula.c_str());
            return nullptr;
        }
        // Receives the whole name, not just the formula part that was tested.
        node = p->CreateRefFmlExpress(name, err);
    }
    return Checked(p, at, node, err);
}

CExpress* ActCall(CMyParser* p, const char* name, const LexLocation& at, CExpress* arguments) {
    // Stands in for the missing list of "()", so the callee gets a pointer to an empty list
    // instead of null.
    const std::vector<CExpress*> none;
    std::string err;
    CExpress* node = p->CreateFunc_NoQuote_Express(name, arguments ? &arguments->m_vecArgs : &none, err);
    return Checked(p, at, node, err);
}

CExpress* ActQuotedReference(CMyParser* p, const char* text, const LexLocation& at, CExpress* arguments) {
    std::string err;
    // Checked takes err by reference, so it sees the text the inner call wrote, whatever the order
    // in which the arguments are evaluated.
    CExpress* node = Checked(p, at, p->CreateRefFmlExpress(text, err), err);
    if (!node) return nullptr;
    if (arguments && node->m_pFunction) {
        // Appended in source order, after any arguments the reference node already has.
        for (CExpress* arg : arguments->m_vecArgs) node->m_pFunction->args.push_back(arg);
    }
    return node;
}

// The list node is only a carrier while parsing: the actions for calls read its m_vecArgs, and the
// node itself stays in the registry.
CExpress* ActFirstArgument(CMyParser* p, CExpress* argument) {
    CExpress* list = NewNode(p, EXPRESS_ARGLIST);
    list->m_vecArgs.push_back(argument);
    return list;
}

// Extends the list in place and returns the same node, so the arguments keep the order in which
// they are added.
CExpress* ActNextArgument(CMyParser*, CExpress* list, CExpress* argument) {
    list->m_vecArgs.push_back(argument);
    return list;
}
