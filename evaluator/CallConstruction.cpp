// CMyParserBase::CreateFunc_NoQuote_Express: what a name followed by an argument list
// means, and the call node that the compiler builds for it.
#include "ParserBase.h"

#include "FunctionInfo.h"
#include "evaluator/BuiltinSeams.h"
#include "evaluator/EvaluatorMessages.h"
#include "runtime/BoundedFormat.h"

// The argument check of a built-in call: its own checker, the numeric one when it has none,
// or nothing when the record says so. On rejection err holds the wrapped message.
bool RunArgumentCheck(CMyParserBase* parser, const FUNCTION_INFO& info, const char* name,
                      const std::vector<CExpress*>* args, std::string& err)
{
    const ArgChecker ownChecker = info.checker;
    const uint8_t noDefaultCheck = info.noDefaultCheck;
    // The flag counts only when the record has no checker; a record with its own checker runs it
    // whatever the flag says.
    if (ownChecker == nullptr && noDefaultCheck != 0)
        return true;
    const ArgChecker checker = ownChecker != nullptr ? ownChecker : &CheckArgs_Numeric;
    std::string reason;
    if (checker(args, parser, &reason))
        return true;
    char buffer[EVAL_MESSAGE_SIZE];
    FormatBounded(buffer, sizeof buffer, LUMO_MSG_ARG_TYPE, name, reason.c_str());
    err = buffer;
    return false;
}

CExpress* NewCallNode(VQHELPER::CVQHelper* helper, const char* name, CFunction** call)
{
    CExpress* node = CreateExpress(helper);
    // Kind 0 marks a call node; CalcExpress runs it through CallFunction only when m_pFunction is
    // set as well.
    node->m_nKind = 0;
    *call = CreateFunction(helper);
    node->m_pFunction = *call;
    (*call)->name = name;
    return node;
}

// The arguments must already be in call->args, because the check reads them there. Handler and
// info are stored before the check, so a rejected call is bound too.
bool BindBuiltin(CMyParserBase* parser, CFunction* call, const FUNCTION_INFO& info, const char* name,
                 std::string& err)
{
    call->argCount = info.argCount;
    call->handler = info.handler;
    // The copied record supplies the resultType that GetValueType reports and PrepareResult uses
    // to choose the result's payload.
    call->info = info;
    return RunArgumentCheck(parser, info, name, &call->args, err);
}

CExpress* CMyParserBase::CreateFunc_NoQuote_Express(const char* name, const std::vector<CExpress*>* args,
                                                    std::string& err)
{
    if (name == nullptr || m_pHelper == nullptr)
        return nullptr;
    FUNCTION_INFO info;
    if (GetFunctionInfo(name, &info)) {
        CFunction* call = nullptr;
        CExpress* node = NewCallNode(m_pHelper, name, &call);

        uint32_t drawType = DRAWTYPE_NONE;
        if (g_FunctionManage.IsDrawFunction(name, &drawType)) {
            FORMULA_FUNCTION_OUTPUT* block = CreateDrawOutput(m_pHelper, drawType);
            // Call, parser list and node share one block. FinishCall makes a block of its own only
            // for a call that has none.
            call->drawBlock = block;
            m_vecDrawOutput.push_back(block);
            node->m_pDrawBlock = block;
        } else {
            call->drawBlock = nullptr;
        }

        if (args != nullptr)
            call->args = *args;
        const long long n = static_cast<long long>(call->args.size());
        const int32_t argCount = info.argCount;
        const int32_t maxArgs = info.maxArgs;
        // A positive maxArgs makes argCount the minimum: with 2 and 5, one argument is too few,
        // six are too many and two to five pass. Otherwise the count must equal argCount exactly.
        if (maxArgs > 0) {
            if (n < argCount) {
                SetMessage(err, LUMO_MSG_TOO_FEW_ARGS, name);
                // The node comes back unbound together with the message, so a caller has to read
                // err as well as test for null.
                return node;
            }
            if (n > maxArgs) {
                SetMessage(err, LUMO_MSG_TOO_MANY_ARGS, name);
                return node;
            }
        } else if (n != argCount) {
            SetMessage(err, LUMO_MSG_ARG_COUNT, name);
            return nullptr;
        }

        return BindBuiltin(this, call, info, name, err) ? node : nullptr;
    }

    // Not a built-in: a reference written without quotes.
    std::string formula, prefix, rest;
    if (!SplitOtherRef(name, formula, prefix, rest, err))
        return nullptr;
    FORMULA* stored = nullptr;
    FUNCTION_INFO target;
    const bool isBuiltin = GetFunctionInfo(formula.c_str(), &target);
    const int32_t targetArgCount = isBuiltin ? target.argCount : 0;
    // A stored formula is accepted whatever built-in shares its name; without one, only a built-in
    // that takes no arguments can be referenced.
    if (IsRefFormula(formula.c_str(), stored) || (isBuiltin && targetArgCount == 0)) {
        CExpress* node = CreateRefFmlExpress(name, err);
        if (!err.empty() || node == nullptr)
            return nullptr;
        // The written arguments follow the two texts, so a reference with two arguments ends up
        // with four. BindBuiltin has already run and saw only the texts.
        if (args != nullptr && node->m_pFunction != nullptr)
            node->m_pFunction->args.insert(node->m_pFunction->args.end(), args->begin(), args->end());
        return node;
    }
    if (isBuiltin) {
        SetMessage(err, LUMO_MSG_REF_FUNCTION_UNSUPPORTED, formula.c_str());
        return nullptr;
    }
    SetMessage(err, LUMO_MSG_REF_NOT_FOUND, formula.c_str());
    return nullptr;
}
