// STKINDI: an output line of another formula, computed for another security, another period or
// both, and mapped onto the calling formula's bars. The handler reads its texts and parameter
// values; the run and the mapping are ExecFormulaByReference's.
//
// Texts beyond the limits of a reference (a security code of more than 6 bytes, a formula or
// output name of 50 bytes or more, a period word of 10 bytes or more) give a null result: a
// cut name would run another formula than the one written.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Formula.h"
#include "FormulaCore.h"
#include "FunctionInfo.h"
#include "ParserBase.h"
#include "builtins/DateTimeBuiltins.h"
#include "builtins/Handlers.h"
#include "engine/FormulaReferenceRun.h"
#include "runtime/CaseFold.h"

namespace {

constexpr size_t kMaxCodeBytes = 6;
constexpr size_t kMaxNameBytes = 49;
constexpr size_t kMaxPeriodBytes = 9;

// Position of the first byte of `stops` in text at or after `from`, stepping over double-byte
// characters whole (a trail byte is never taken for a stop); the text's size when none.
size_t FindStop(std::string_view text, size_t from, std::string_view stops) {
  size_t i = from;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) {
      i += 2;
      continue;
    }
    if (stops.find(static_cast<char>(c)) != std::string_view::npos) return i;
    ++i;
  }
  return text.size();
}

const std::string* TextArg(void* const* payloads, int payloadCount, int i) {
  if (payloads == nullptr || payloadCount <= i) return nullptr;
  return static_cast<const std::string*>(payloads[i]);
}

// Asks the host whether it knows code in market; an answer is handed back unread.
bool HostKnows(CMyParserBase* parser, const std::string& code, int market) {
  if (parser->m_pfnGetData == nullptr) return false;
  KLINE_TIME zero;
  std::memset(&zero, 0, sizeof zero);
  int count = 0;
  void* answer = parser->m_pfnGetData(REQ_STOCK_INFO, 0, market, code.c_str(), zero, zero, &count,
                                      nullptr, nullptr);
  if (answer == nullptr) return false;
  if (parser->m_pfnFreeData != nullptr) parser->m_pfnFreeData(answer, REQ_STOCK_INFO);
  return true;
}

// The security of the reference: false when it cannot be had (too long, unknown to the host).
bool ResolveSecurity(CMyParserBase* parser, const std::string& text, std::string& code, int& market) {
  if (text.empty()) {
    const STOCK_INFO& info = parser->m_stockInfo;
    code.assign(info.code, strnlen(info.code, sizeof(info.code)));
    market = static_cast<int>(uint32_t{info.market});
    return code.size() <= kMaxCodeBytes;
  }
  if (text.compare(0, 2, "SH") == 0 || text.compare(0, 2, "SZ") == 0) {
    market = text[1] == 'H' ? 1 : 0;
    code = text.substr(2);
    return code.size() <= kMaxCodeBytes;
  }
  code = text;
  if (code.size() > kMaxCodeBytes) return false;
  if (HostKnows(parser, code, 0)) {
    market = 0;
    return true;
  }
  if (HostKnows(parser, code, 1)) {
    market = 1;
    return true;
  }
  return false;
}

struct ReferenceParts {
  std::string formula;
  std::string output;
  bool hasPeriod = false;
  bool doubleHash = false;
  std::string period;
};

// Splits "NAME[.OUTPUT][#PERIOD|##PERIOD]"; false for an empty name or a part beyond its limit.
// A "." after the "#" belongs to the period word: "MA#WEEK.X" names no output and its period
// word "WEEK.X" is none of the words, so it asks for the day period.
bool SplitReference(const std::string& text, ReferenceParts& parts) {
  const size_t nameEnd = FindStop(text, 0, ".#");
  parts.formula = text.substr(0, nameEnd);
  size_t rest = nameEnd;
  if (rest < text.size() && text[rest] == '.') {
    const size_t outputEnd = FindStop(text, rest + 1, "#");
    parts.output = text.substr(rest + 1, outputEnd - rest - 1);
    rest = outputEnd;
  }
  if (rest < text.size()) {  // a "#" part
    parts.hasPeriod = true;
    const std::string_view tail(text.data() + rest, text.size() - rest);
    parts.doubleHash = tail.find("##") != std::string_view::npos;
    size_t word = rest;
    while (word < text.size() && text[word] == '#') ++word;
    parts.period = text.substr(word);
  }
  return !parts.formula.empty() && parts.formula.size() <= kMaxNameBytes &&
         parts.output.size() <= kMaxNameBytes && parts.period.size() <= kMaxPeriodBytes;
}

}  // namespace

LUMO_HANDLER(Builtin_STKINDI) {
  (void)index, (void)func;
  if (parser == nullptr || out == nullptr) return out;
  const std::string* securityArg = TextArg(payloads, payloadCount, 0);
  const std::string* referenceArg = TextArg(payloads, payloadCount, 1);
  if (securityArg == nullptr || referenceArg == nullptr) return out;
  const std::string security = GbkToUpper(*securityArg);
  const std::string reference = GbkToUpper(*referenceArg);

  // The security comes first: a bare code is probed in the host before the reference text is
  // read, whatever that text then turns out to hold.
  std::string code;
  int market = 0;
  if (!ResolveSecurity(parser, security, code, market)) return out;
  ReferenceParts parts;
  if (!SplitReference(reference, parts)) return out;

  const int callerPeriod = parser->m_nPeriod;
  const int refPeriod = parts.hasPeriod ? ParsePeriodName(parts.period.c_str()) : callerPeriod;
  const int periodOrder = CompareInt(callerPeriod, refPeriod);

  // Bar 0 of each parameter argument; an engine without bars has no bar 0 to read (and the run
  // below then fails before it asks the host for anything).
  std::vector<double> params;
  for (int i = 2; barCount >= 1 && i < payloadCount && payloads[i] != nullptr; ++i)
    params.push_back(static_cast<const double*>(payloads[i])[0]);

  FORMULA builtinFormula;
  FORMULA* formula = nullptr;
  FUNCTION_INFO info;
  if (parts.output.empty() && parser->m_pHelper != nullptr && g_FunctionManage.FindFunction(parts.formula.c_str(), &info)) {
    // A built-in named alone runs as the one-statement formula "NAME;".
    std::memset(&builtinFormula, 0, sizeof builtinFormula);
    const std::string source = parts.formula + ";";
    char* text = static_cast<char*>(parser->m_pHelper->AllocArray(1, static_cast<int>(source.size() + 1)));
    std::memcpy(text, source.c_str(), source.size() + 1);
    builtinFormula.src = text;
    formula = &builtinFormula;
  }
  double* result = static_cast<double*>(out);
  ExecFormulaByReference(parser, code.c_str(), market, parts.formula.c_str(), parts.output.c_str(),
                         std::move(params), refPeriod, barCount, parts.doubleHash, periodOrder, &result,
                         callerPeriod, formula);
  return out;
}
