#include "engine/SourceScanners.h"

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/CaseFold.h"

namespace {

// Position of needle in text at or after from, starting only on character boundaries
// (never on the second byte of a double-byte character); npos when absent. from must itself
// be a character boundary.
size_t FindOnCharBoundary(std::string_view text, std::string_view needle, size_t from) {
  size_t i = from;
  while (i < text.size()) {
    if (text.compare(i, needle.size(), needle) == 0) return i;
    if (IsGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size())
      i += 2;
    else
      i += 1;
  }
  return std::string_view::npos;
}

bool ContainsAnyWord(const char* source, std::initializer_list<const char*> words) {
  if (source == nullptr) return false;
  const std::string upper = GbkToUpper(source);
  for (const char* word : words) {
    if (FindOnCharBoundary(upper, GbkToUpper(word), 0) != std::string_view::npos) return true;
  }
  return false;
}

bool IsCodePageSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsCodePageSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsCodePageSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Leading sign and digits as a decimal integer, 0 when no digit leads; saturates at the
// limits of int instead of overflowing.
int LeadingInteger(std::string_view s) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  int64_t value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    value = value * 10 + (s[i] - '0');
    if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

}  // namespace

bool FormulaUsesIndexData(const char* source) { return ContainsAnyWord(source, {"index", "beta"}); }

bool FormulaUsesExtraData(const char* source) {
  return ContainsAnyWord(source, {"cost", "winner", "lwinner", "finance", "capital", "dynainfo",
                                  "pwinner", "lfs", "ppart"});
}

bool FormulaUsesQuoteData(const char* source) {
  return ContainsAnyWord(source, {"ASKPRICE", "ASKVOL", "BIDPRICE", "BIDVOL", "BUYVOL", "SELLVOL",
                                  "ISBUYORDER", "ISSELLORDER", "DYNAINFO"});
}

// ISSUEDATE reads the finance block too: without its word a formula that calls only ISSUEDATE
// would get no block and a listing date of 0.
bool FormulaUsesFinance(const char* source) { return ContainsAnyWord(source, {"FINANCE", "ISSUEDATE"}); }

void CollectPfinIds(const char* source, std::vector<int>* ids) {
  if (source == nullptr || ids == nullptr) return;
  const std::string lower = GbkToLower(source);
  const std::string_view text(lower);
  constexpr std::string_view kWord = "pfin";
  size_t pos = 0;
  for (;;) {
    const size_t word = FindOnCharBoundary(text, kWord, pos);
    if (word == std::string_view::npos) return;
    const size_t open = text.find('(', word);
    if (open == std::string_view::npos) return;
    const size_t afterWord = word + kWord.size();
    // "(" and ")" are never part of a double-byte character, so pos stays on a boundary.
    if (!Trim(text.substr(afterWord, open - afterWord)).empty()) {
      // Something between the word and "(": a longer name or a comment, no call. The search
      // goes on right after the word, so a call between it and that "(" is still found.
      pos = afterWord;
      continue;
    }
    const size_t close = text.find(')', open);
    if (close == std::string_view::npos) return;
    const std::string_view inside = Trim(text.substr(open + 1, close - open - 1));
    if (!inside.empty()) ids->push_back(LeadingInteger(inside));
    pos = close;
  }
}

bool FormulaUsesPfin(const char* source, std::vector<int>* ids) {
  std::vector<int> local;
  std::vector<int>* target = ids != nullptr ? ids : &local;
  CollectPfinIds(source, target);
  return !target->empty();
}
