// CMyParserBase: references to other formulas (MACD.DIF, SH600000$MACD.DIF##WEEK, ...).
//
// A reference compiles to a call of STKINDI whose first two arguments are texts: the
// security prefix and the rest of the reference; STKINDI runs the referenced formula when
// the formula is evaluated.
#include "ParserBase.h"

#include <cstring>

#include "FunctionInfo.h"
#include "evaluator/BuiltinSeams.h"
#include "evaluator/EvaluatorMessages.h"
#include "evaluator/StoredFormulaLookup.h"
#include "runtime/BoundedFormat.h"
#include "runtime/CaseFold.h"

namespace {

// Cuts a reference's text into security, formula, output and period, and compiles it into a
// STKINDI call. SplitRefText does the cutting; SplitOtherRef adds the refusal of malformed text
// and of the formula's own name. CreateRefFmlExpress then resolves the name and builds the node
// from the prefix and the rest, which are passed on uncut for use at evaluation.
constexpr size_t kNotFound = std::string::npos;

// First position at or after from where pattern starts, stepping over double-byte GBK
// characters whole so that a trail byte is never taken for a marker.
size_t FindMarker(const std::string& s, const char* pattern, size_t from = 0)
{
    const size_t length = std::strlen(pattern);
    size_t i = from;
    while (i < s.size()) {
        // Near the end of s compare sees fewer bytes than the pattern has, so a lone "#" in last
        // place does not match "##".
        if (s.compare(i, length, pattern) == 0)
            return i;
        // A lead byte in last place has no partner and advances by one, which keeps i within s.
        i += (IsGbkLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
    }
    return kNotFound;
}

struct PeriodWord {
    const char* word;
    int code;
};

constexpr PeriodWord kPeriodWords[] = {
    {"TICK", 0},   {"1MIN", 1},  {"3MIN", 2},     {"5MIN", 3},     {"15MIN", 4},  {"30MIN", 5},
    {"60MIN", 6},  {"120MIN", 7}, {"ANYMIN", 8},  {"DAY", 9},      {"WEEK", 10},  {"MONTH", 11},
    {"SEASON", 12}, {"HALFYEAR", 13}, {"YEAR", 14}, {"ANYDAY", 15}, {"RT", 16},
};

CExpress* NewTextLiteral(VQHELPER::CVQHelper* helper, const std::string& text)
{
    CExpress* node = CreateExpress(helper);
    node->m_nKind = 2;
    node->m_pValue = CreateStringValue(text.c_str(), helper);
    return node;
}

}  // namespace

// The whole word must match, ignoring case; null, empty and unknown words all give -1.
int CMyParserBase::ParseRefPeriodName(const char* word)
{
    if (word == nullptr)
        return -1;
    for (const PeriodWord& entry : kPeriodWords) {
        if (GbkEqualNoCase(word, entry.word))
            return entry.code;
    }
    return -1;
}

// SH600000$MACD.DIF##WEEK gives market 1, code 600000, prefix SH600000, rest MACD.DIF##WEEK,
// formula MACD, output DIF and period 10. The return value says whether the text held a quote,
// "$", "##" or "."; wellFormed separately says whether it could be cut. Without a "$", market and
// prefix keep what the caller put in them.
bool CMyParserBase::SplitRefText(const char* text, int& market, std::string& code, std::string& formula,
                                 std::string& output, KLINEPERIOD& period, std::string& prefix,
                                 std::string& rest, bool& wellFormed)
{
    code.clear();
    formula.clear();
    output.clear();
    period = static_cast<KLINEPERIOD>(-1);
    wellFormed = true;

    std::string s = text != nullptr ? text : "";
    // Quotes are looked for before the outer ones are stripped; afterwards the evidence would be
    // gone.
    bool result = s.find('"') != kNotFound;
    while (!s.empty() && s.back() == '"')
        s.pop_back();
    size_t lead = 0;
    while (lead < s.size() && s[lead] == '"')
        ++lead;
    s.erase(0, lead);

    size_t start = 0;
    const size_t dollar = FindMarker(s, "$");
    if (dollar != kNotFound) {
        result = true;
        if (dollar < 2) {
            // No room for the two-character market word before the "$".
            wellFormed = false;
            rest = s.substr(dollar + 1);
            return result;
        }
        // Only "sh" in either case gives 1; any other two characters give 0 and are not rejected.
        market = GbkEqualNoCase(std::string_view(s).substr(0, 2), "sh") ? 1 : 0;
        code = s.substr(2, dollar - 2);
        prefix = s.substr(0, dollar);
        rest = s.substr(dollar + 1);
        start = dollar + 1;
    } else {
        rest = s;
    }

    size_t mark = FindMarker(s, "##");
    std::string periodText;
    if (mark != kNotFound) {
        result = true;
        periodText = s.substr(mark + 2);
    } else {
        // The double mark is tried first, since a search for "#" would also hit it and leave a "#"
        // at the head of the period word. A single mark sets off a period but does not set result.
        mark = FindMarker(s, "#");
        if (mark != kNotFound)
            periodText = s.substr(mark + 1);
        else
            mark = s.size();
    }
    // In SH6#0$MACD the mark is at 3 and the formula would start at 6, so mark - start would be
    // negative and wrap to a huge length in substr.
    if (mark < start) {
        // A "#" inside the security part: there is no formula part to cut.
        wellFormed = false;
        return result;
    }
    period = static_cast<KLINEPERIOD>(ParseRefPeriodName(periodText.c_str()));

    formula = s.substr(start, mark - start);
    // The first dot divides: A.B.C gives formula A and output B.C.
    const size_t dot = FindMarker(formula, ".");
    if (dot != kNotFound) {
        result = true;
        output = formula.substr(dot + 1);
        formula.erase(dot);
    }
    return result;
}

bool CMyParserBase::ParseRefString(const char* text, int& market, std::string& code, std::string& formula,
                                   std::string& output, KLINEPERIOD& period, bool /*flag*/,
                                   std::string& prefix, std::string& rest)
{
    bool wellFormed = true;
    return SplitRefText(text, market, code, formula, output, period, prefix, rest, wellFormed);
}

bool CMyParserBase::IsSelfReference(const std::string& formula) const
{
    // Only the formula name is compared, so naming the own formula for another security is refused
    // as well.
    return GbkEqualNoCase(formula, m_strFormulaName);
}

bool CMyParserBase::IsRefFormula(const char* name, FORMULA*& formula)
{
    formula = FindStoredFormula(name);
    return formula != nullptr;
}

bool CMyParserBase::SplitOtherRef(const char* text, std::string& formula, std::string& prefix,
                                  std::string& rest, std::string& err)
{
    // A start value is needed because SplitRefText sets market only when there is a "$".
    int market = 0;
    std::string code, output;
    KLINEPERIOD period = static_cast<KLINEPERIOD>(-1);
    bool wellFormed = true;
    SplitRefText(text, market, code, formula, output, period, prefix, rest, wellFormed);
    if (!wellFormed) {
        SetMessage(err, LUMO_MSG_REF_NOT_FOUND, text != nullptr ? text : "");
        return false;
    }
    if (IsSelfReference(formula)) {
        SetMessage(err, LUMO_MSG_SELF_REFERENCE, formula.c_str());
        return false;
    }
    return true;
}

CExpress* CMyParserBase::CreateRefFmlExpress(const char* text, std::string& err)
{
    if (m_pHelper == nullptr)
        return nullptr;
    CFunction* call = nullptr;
    CExpress* node = NewCallNode(m_pHelper, "STKINDI", &call);
    FUNCTION_INFO info;
    const bool haveStkindi = GetFunctionInfo("STKINDI", &info);

    std::string formula, prefix, rest;
    if (!SplitOtherRef(text, formula, prefix, rest, err))
        return nullptr;
    FORMULA* stored = nullptr;
    // The built-in registry is asked only when no stored formula has the name.
    if (!IsRefFormula(formula.c_str(), stored)) {
        FUNCTION_INFO target;
        if (!GetFunctionInfo(formula.c_str(), &target)) {
            SetMessage(err, LUMO_MSG_REF_NOT_FOUND, formula.c_str());
            return nullptr;
        }
        const int32_t targetArgCount = target.argCount;
        if (targetArgCount > 0) {
            SetMessage(err, LUMO_MSG_REF_FUNCTION_UNSUPPORTED, formula.c_str());
            return nullptr;
        }
    }
    // Tested after the name, so an error in the reference itself is reported ahead of a missing
    // STKINDI.
    if (!haveStkindi) {
        SetMessage(err, LUMO_MSG_REF_NOT_FOUND, "STKINDI");
        return nullptr;
    }

    // Prefix first, then rest: MACD.DIF passes an empty text and MACD.DIF. Both must be in place
    // before BindBuiltin checks them.
    call->args.push_back(NewTextLiteral(m_pHelper, prefix));
    call->args.push_back(NewTextLiteral(m_pHelper, rest));
    return BindBuiltin(this, call, info, "STKINDI", err) ? node : nullptr;
}
