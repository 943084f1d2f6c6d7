// CMyParserBase: running statements over whole series.
//
// Every statement runs once; each node is evaluated depth first, arguments in source
// order before their call. Values made here live in the engine's registry until it is
// cleared, so evaluation never frees anything.
#include "ParserBase.h"

#include <cstring>
#include <unordered_map>

#include "FunctionInfo.h"
#include "builtins/BarOnlyHandlers.h"
#include "builtins/DrawOutput.h"
#include "evaluator/FusedCalls.h"
#include "evaluator/RegisteredObjects.h"

namespace {

// The payload pointer of a value as a handler receives it; null for a drawing marker and
// for any other type.
void* PayloadOf(const CValue* value)
{
    if (value == nullptr)
        return nullptr;
    switch (value->m_nType) {
    case VALUE_NUMBER:
        return value->m_pSeries;
    case VALUE_STRING:
        return value->m_pString;
    case VALUE_STRINGLIST:
        return value->m_pStringList;
    default:
        return nullptr;
    }
}

// Gives a payload-less value of type 0, 1 or 2 a fresh empty payload, so that a handler
// never receives a null pointer where a series, a text or a list belongs.
void EnsurePayload(VQHELPER::CVQHelper* helper, CValue* value)
{
    switch (value->m_nType) {
    case VALUE_NUMBER:
        if (value->m_pSeries == nullptr)
            value->m_pSeries = helper->CreateDoubleArray(VQHELPER::CVQHelper::GetNullValue());
        break;
    case VALUE_STRING:
        if (value->m_pString == nullptr)
            value->m_pString = helper->NewString(std::string());
        break;
    case VALUE_STRINGLIST:
        if (value->m_pStringList == nullptr)
            value->m_pStringList = helper->NewStringList();
        break;
    default:
        break;
    }
}

// A call whose arguments are being evaluated: the payloads gathered so far.
struct PendingCall {
    CFunction* call;
    size_t nextArg;
    std::vector<void*> payloads;
};

PendingCall BeginCall(CFunction* call)
{
    PendingCall pending{call, 0, {}};
    pending.payloads.reserve(call->args.size() + 3);
    // argValues describes this evaluation only.
    call->argValues.clear();
    return pending;
}

// The copy of a literal that a kept program's evaluations share: made on first use, then given
// the literal's present members (its series may have been given back and filled again since).
CValue* KeptLiteralCopy(std::unordered_map<const CValue*, CValue*>& copies, const CValue* literal,
                        VQHELPER::CVQHelper* helper)
{
    CValue*& copy = copies[literal];
    if (copy == nullptr)
        copy = CopyValue(literal, helper);
    ShareValue(copy, *literal);
    return copy;
}

// The value of a node that is not a call with a CFunction.
CValue* EvaluateOperand(CMyParserBase& parser, CExpress* node)
{
    VQHELPER::CVQHelper* helper = parser.m_pHelper;
    if (node == nullptr)
        return CreateEmptyValue(helper);
    switch (node->m_nKind) {
    case 0:
        // A call node without its call.
        return NewEmptyValue(helper, VALUE_NUMBER);
    case 1:
    case 3: {
        CValue* value = node->m_nKind == 1 ? parser.GetVar(node->m_strName.c_str())
                                           : parser.GetConst(node->m_strName.c_str());
        // A name that is no longer in its table reads as a series without values.
        return value != nullptr ? value : NewEmptyValue(helper, VALUE_NUMBER);
    }
    case 2:
        if (node->m_pValue == nullptr)
            return CreateEmptyValue(helper);
        if (node->m_pValue->m_nType == VALUE_NUMBER && node->m_pValue->m_pSeries == nullptr)
            parser.MaterializeLiteral(node->m_pValue);
        if (parser.m_pLiteralCopies != nullptr)
            return KeptLiteralCopy(*parser.m_pLiteralCopies, node->m_pValue, helper);
        return CopyValue(node->m_pValue, helper);
    default:
        return CreateEmptyValue(helper);
    }
}

// Records one evaluated argument of a pending call: its value, and its payload unless it
// has none (a drawing marker).
void AddArgument(VQHELPER::CVQHelper* helper, PendingCall& pending, CValue* value)
{
    if (value == nullptr)
        value = CreateEmptyValue(helper);
    EnsurePayload(helper, value);
    pending.call->argValues.push_back(value);
    if (value->m_nType == VALUE_NUMBER || value->m_nType == VALUE_STRING || value->m_nType == VALUE_STRINGLIST)
        pending.payloads.push_back(PayloadOf(value));
}

// Makes the call's result value for this evaluation; true when it already holds the call's
// values (a bar field the engine shares, which no one writes), so the handler is not run.
bool PrepareResult(CMyParserBase& parser, int bar, CFunction* call)
{
    VQHELPER::CVQHelper* helper = parser.m_pHelper;
    if (bar == 0 || call->result == nullptr) {
        const uint32_t resultType = call->info.resultType;
        switch (resultType) {
        case VALUE_NUMBER:
        case VALUE_DRAW: {
            // A number result whose series an earlier run gave back (a kept program runs again)
            // is read by nobody: the same value object takes the new series. A bar field's
            // result that already is the engine's shared series stays as it is.
            CValue* previous = call->result;
            const bool reusable = resultType == VALUE_NUMBER && previous != nullptr &&
                                  previous->m_nType == VALUE_NUMBER && previous->m_pDrawBlock == nullptr;
            if (const double* shared = parser.SharedBarField(call)) {
                double* series = const_cast<double*>(shared);
                if (reusable && (previous->m_pSeries == nullptr || previous->m_pSeries == series))
                    previous->m_pSeries = series;
                else
                    call->result = CreateSeriesValue(series, helper);
                return true;
            }
            double* series = parser.NewResultSeries(call, !WritesEveryBar(parser, call->handler));
            if (reusable && previous->m_pSeries == nullptr)
                previous->m_pSeries = series;
            else
                call->result = CreateSeriesValue(series, helper);
            break;
        }
        case VALUE_STRING:
            call->result = NewEmptyValue(helper, VALUE_STRING);
            break;
        case VALUE_STRINGLIST:
            call->result = NewEmptyValue(helper, VALUE_STRINGLIST);
            break;
        default:
            if (call->result == nullptr)
                call->result = NewEmptyValue(helper, VALUE_NUMBER);
            break;
        }
        return false;
    }
    // A result kept from an earlier evaluation may be the shared series itself.
    const CValue* kept = call->result;
    return kept != nullptr && kept->m_nType == VALUE_NUMBER && kept->m_pSeries != nullptr &&
           kept->m_pSeries == parser.SharedBarField(call);
}

// Makes the result, appends the trailing entries of the kind of built-in and calls the
// handler; returns the result.
CValue* FinishCall(CMyParserBase& parser, int bar, PendingCall& pending)
{
    VQHELPER::CVQHelper* helper = parser.m_pHelper;
    CFunction* call = pending.call;
    std::vector<void*>& payloads = pending.payloads;
    const bool computed = PrepareResult(parser, bar, call);

    const char* name = call->name.c_str();
    uint32_t drawType = DRAWTYPE_NONE;
    if (g_FunctionManage.IsDrawFunction(name, &drawType)) {
        if (call->drawBlock == nullptr) {
            // A drawing call always hands its handler a block: one built outside call
            // construction gets its block here, recorded like the others.
            call->drawBlock = CreateDrawOutput(helper, drawType);
            parser.m_vecDrawOutput.push_back(call->drawBlock);
        }
        CValue* drawValue = CreateDrawValue(call->drawBlock, helper);
        if (g_FunctionManage.IsVariadicDrawFunction(name, nullptr)) {
            size_t at = call->argCount > 0 ? static_cast<size_t>(call->argCount) : 0;
            if (at > payloads.size())
                at = payloads.size();
            payloads.insert(payloads.begin() + static_cast<std::ptrdiff_t>(at), call->drawBlock);
            payloads.push_back(nullptr);
            call->argValues.push_back(drawValue);
            call->argValues.push_back(nullptr);
        } else {
            payloads.push_back(call->drawBlock);
            call->argValues.push_back(drawValue);
        }
    } else if (g_FunctionManage.IsVariadic(name)) {
        call->argValues.push_back(nullptr);
        payloads.push_back(nullptr);
    }

    void* out = PayloadOf(call->result);
    if (call->handler != nullptr && !ReadsOnlyBarsAndArguments(call->handler))
        parser.CompleteMarketData(MARKET_DATA_ALL);
    if (call->handler != nullptr && !computed)
        g_FunctionManage.CallHandler(&parser, bar, call->handler, &payloads, out, call);
    return call->result;
}

// Once a call that reads only bars and arguments has run, the results of its argument calls
// of the same kind are read by nobody: each evaluation of a call makes a new result, and
// neither handler keeps a pointer to a payload. The parser decides whether such a series is
// freed now (an engine's run) or kept until its registry is cleared.
void ReleaseConsumedResults(CMyParserBase& parser, CFunction* call)
{
    if (!ReadsOnlyBarsAndArguments(call->handler))
        return;
    for (CExpress* argument : call->args) {
        if (argument != nullptr && argument->m_nKind == 2 && argument->m_pValue != nullptr &&
            argument->m_pValue->m_nType == VALUE_NUMBER && argument->m_pValue->m_pSeries != nullptr) {
            parser.ReleaseLiteral(argument->m_pValue);
            continue;
        }
        if (argument == nullptr || argument->m_nKind != 0 || argument->m_pFunction == nullptr)
            continue;
        CFunction* inner = argument->m_pFunction;
        CValue* result = inner->result;
        if (result == nullptr || result->m_nType != VALUE_NUMBER || result->m_pSeries == nullptr ||
            !ReadsOnlyBarsAndArguments(inner->handler))
            continue;
        if (parser.ReleaseTemporarySeries(result->m_pSeries))
            result->m_pSeries = nullptr;
    }
}

}  // namespace

void CMyParserBase::ExecStatement(int bar, CStatement* statement)
{
    if (m_bSkip != 0 || statement == nullptr || m_pHelper == nullptr)
        return;
    if (statement->m_nKind != 0 && statement->m_nKind != 1)
        return;
    if (statement->m_vecName.empty() || statement->m_vecExpress.empty())
        return;
    const std::string& name = statement->m_vecName.front();
    CValue* value = CalcExpress(bar, statement->m_vecExpress.front());
    if (value == nullptr)
        return;
    CValue* variable = GetVar(name.c_str());
    // The parser declares every target; a missing one is made here of the value's type.
    if (variable == nullptr || variable->m_nType != value->m_nType)
        TransVarDataType(name.c_str(), static_cast<ValueType>(value->m_nType));
    variable = GetVar(name.c_str());
    if (variable != nullptr)
        CopyResult(variable, value);
}

CValue* CMyParserBase::CalcExpress(int bar, CExpress* node)
{
    if (m_pHelper == nullptr)
        return nullptr;
    if (node != nullptr && node->m_nKind == 0 && node->m_pFunction != nullptr)
        return CallFunction(bar, node->m_pFunction);
    return EvaluateOperand(*this, node);
}

// Calls are evaluated with an explicit stack of pending calls rather than by recursion, so
// that a tree as deep as a formula can make it (1+1+...+1 is a chain of calls as long as
// the formula) needs no machine stack in proportion to its depth. The order is that of a
// depth-first walk: arguments in source order, each argument before its call.
CValue* CMyParserBase::CallFunction(int bar, CFunction* call)
{
    if (call == nullptr || m_pHelper == nullptr)
        return nullptr;
    std::vector<PendingCall> pending;
    pending.push_back(BeginCall(call));
    for (;;) {
        PendingCall& top = pending.back();
        if (IsFusableEmaPair(top.call->args, top.nextArg)) {
            // Two exponential averages side by side run in one pass (evaluator/FusedCalls.h).
            PendingCall pair[2] = {BeginCall(top.call->args[top.nextArg]->m_pFunction),
                                   BeginCall(top.call->args[top.nextArg + 1]->m_pFunction)};
            FusedEma fused[2];
            for (int j = 0; j < 2; ++j) {
                for (CExpress* argument : pair[j].call->args)
                    AddArgument(m_pHelper, pair[j], CalcExpress(bar, argument));
                PrepareResult(*this, bar, pair[j].call);
                fused[j].call = pair[j].call;
                fused[j].payloads = &pair[j].payloads;
                SettleLiteralCount(*this, fused[j]);
            }
            RunFusedEmaPair(*this, fused[0], fused[1]);
            for (PendingCall& ema : pair) {
                ReleaseConsumedResults(*this, ema.call);
                AddArgument(m_pHelper, top, ema.call->result);
            }
            top.nextArg += 2;
            continue;
        }
        if (top.nextArg < top.call->args.size()) {
            CExpress* argument = top.call->args[top.nextArg++];
            if (argument != nullptr && argument->m_nKind == 0 && argument->m_pFunction != nullptr) {
                pending.push_back(BeginCall(argument->m_pFunction));  // top is invalid now
                continue;
            }
            AddArgument(m_pHelper, top, EvaluateOperand(*this, argument));
            continue;
        }
        CValue* result = FinishCall(*this, bar, top);
        ReleaseConsumedResults(*this, top.call);
        pending.pop_back();
        if (pending.empty())
            return result;
        AddArgument(m_pHelper, pending.back(), result);
    }
}

void CMyParserBase::CopyResult(CValue* destination, CValue* source)
{
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    switch (source->m_nType) {
    case VALUE_NUMBER: {
        if (source->m_pSeries == nullptr || destination->m_pSeries == nullptr ||
            source->m_pSeries == destination->m_pSeries || m_pHelper == nullptr)
            return;
        const int count = m_pHelper->GetBarCount();
        if (count > 0)
            std::memmove(destination->m_pSeries, source->m_pSeries, sizeof(double) * static_cast<size_t>(count));
        break;
    }
    case VALUE_STRING:
        if (source->m_pString != nullptr && destination->m_pString != nullptr &&
            source->m_pString != destination->m_pString)
            *destination->m_pString = *source->m_pString;
        break;
    case VALUE_STRINGLIST:
        // Assigning a list to itself must not empty it first.
        if (source->m_pStringList != nullptr && destination->m_pStringList != nullptr &&
            source->m_pStringList != destination->m_pStringList)
            *destination->m_pStringList = *source->m_pStringList;
        break;
    default:
        break;
    }
}
