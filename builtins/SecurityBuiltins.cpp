// Security, market and block built-ins: who the current security is (market code and name,
// type as a code and as a word, code, name, the underlying of a financial future, prefix tests
// on code and name) and which industry, concept and region blocks it belongs to, with the
// names of those blocks' lead securities. They read the identity of the data context and the
// host's block and underlying tables (HostTables.h). String results go into the std::string
// that `out` points to; number results fill every bar of the `out` series with one value.
#include <cstring>
#include <string>
#include <string_view>

#include "HostTables.h"
#include "ParserBase.h"
#include "builtins/Handlers.h"
#include "builtins/SecurityBlocks.h"
#include "runtime/BoundedFormat.h"
#include "runtime/CaseFold.h"

namespace {

// A zero-terminated text field of a fixed-size array, never read past the array.
template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

std::string_view CodeOf(const CMyParserBase& p) { return FieldText(p.m_stockInfo.code); }
std::string_view NameOf(const CMyParserBase& p) { return FieldText(p.m_stockInfo.name); }
uint32_t MarketOf(const CMyParserBase& p) { return uint32_t{p.m_stockInfo.market}; }
unsigned TypeOf(const CMyParserBase& p) { return uint8_t{p.m_stockInfo.securityType}; }

void* SetText(void* out, std::string_view text) {
  if (out != nullptr) static_cast<std::string*>(out)->assign(text.data(), text.size());
  return out;
}

void* FillNumber(void* out, int barCount, double value) {
  if (out == nullptr) return out;
  double* o = static_cast<double*>(out);
  for (int i = 0; i < barCount; ++i) o[i] = value;
  return out;
}

// The text argument of CODELIKE, NAMELIKE and INBLOCK (the checker admits strings only).
const std::string* TextArg(void* const* payloads, int payloadCount) {
  if (payloads == nullptr || payloadCount < 1) return nullptr;
  return static_cast<const std::string*>(payloads[0]);
}

bool OneOf(unsigned v, std::initializer_list<unsigned> set) {
  for (unsigned s : set) {
    if (s == v) return true;
  }
  return false;
}

const char* TypeCode(unsigned type) {
  if (OneOf(type, {1, 5, 15, 16, 80})) return "0";
  if (OneOf(type, {2, 6, 13, 17, 40})) return "1";
  if (OneOf(type, {3, 7})) return "2";
  if (OneOf(type, {4, 8})) return "3";
  if (OneOf(type, {9, 10})) return "4";
  if (OneOf(type, {11, 12, 41})) return "14";
  if (type == 20) return "16";
  if (type == 81) return "17";
  if (type == 101) return "18";
  if (OneOf(type, {151, 152, 153, 161, 163, 164, 165, 166, 167})) return "7";
  if (type == 162) return "6";
  if (type == 168) return "8";
  return "";
}

const char* TypeWord(unsigned type) {
  if (OneOf(type, {1, 5, 161})) return "指数";
  if (OneOf(type, {2, 6, 17, 40})) return "A股";
  if (OneOf(type, {3, 7})) return "B股";
  if (OneOf(type, {4, 8})) return "债券";
  if (OneOf(type, {9, 10})) return "基金";
  if (OneOf(type, {11, 12, 41})) return "权证";
  switch (type) {
    case 13: return "中小板";
    case 15: return "上证指数";
    case 16: return "中证指数";
    case 20: return "AH";
    case 80: return "创业板";
    case 81: return "三板";
    case 101: return "H股";
    case 162: return "外汇";
    case 163: return "黄金";
    case 164: return "芝加哥";
    case 165: return "伦敦";
    case 168: return "股指";
    default: break;
  }
  if (OneOf(type, {151, 152, 153})) return "期货";
  if (OneOf(type, {166, 167})) return "纽约";
  return "";
}

// The underlying record of the current security: only for market 8, keyed by the first two
// bytes of the name. Null when there is no table or no entry.
const UNDERLYING_INFO* FindUnderlying(const CMyParserBase& p) {
  if (p.m_pFinFutureTargetData == nullptr || MarketOf(p) != 8) return nullptr;
  const auto* table = static_cast<const UNDERLYING_TABLE_MAP*>(p.m_pFinFutureTargetData);
  const std::string_view name = NameOf(p);
  const auto it = table->find(std::string(name.substr(0, 2)));
  return it != table->end() ? it->second : nullptr;
}

// A future without a table entry whose code starts with "04" follows the CSI 300 index.
bool FollowsCsi300(const CMyParserBase& p) { return CodeOf(p).substr(0, 2) == "04"; }

// The prefix test of CODELIKE and NAMELIKE: the first occurrence of the text, found by a
// multibyte-aware search (which starts a match only on a character boundary and compares the
// bytes from there), begins at the first byte. The first byte always starts a character, so
// this is a byte comparison of the text with the start of the security's text.
bool StartsWith(std::string_view own, std::string_view text) {
  return text.size() <= own.size() && own.compare(0, text.size(), text) == 0;
}

// The elements of a host list of block addresses.
class BlockList {
 public:
  explicit BlockList(const HOST_VECTOR* list) {
    if (list == nullptr) return;
    HOST_VECTOR v;
    std::memcpy(&v, list, sizeof v);
    const auto first = reinterpret_cast<uintptr_t>(static_cast<void*>(v.first));
    const auto last = reinterpret_cast<uintptr_t>(static_cast<void*>(v.last));
    if (first == 0 || last <= first) return;
    first_ = static_cast<const unsigned char*>(static_cast<void*>(v.first));
    count_ = static_cast<size_t>((last - first) / sizeof(BLOCK_INFO*));
  }
  size_t Count() const { return count_; }
  const BLOCK_INFO* At(size_t i) const {
    const BLOCK_INFO* block = nullptr;
    std::memcpy(&block, first_ + i * sizeof(BLOCK_INFO*), sizeof block);
    return block;
  }

 private:
  const unsigned char* first_ = nullptr;
  size_t count_ = 0;
};

const char kSeparator[] = "、";

// 1 when the security's field starts with the text argument, else 0.
double FieldStartsWith(CMyParserBase* parser, std::string_view (*field)(const CMyParserBase&),
                       void* const* payloads, int payloadCount) {
  const std::string* text = TextArg(payloads, payloadCount);
  return parser != nullptr && text != nullptr && StartsWith(field(*parser), *text) ? 1.0 : 0.0;
}

}  // namespace

void MakeSecurityKey(uint32_t market, const char* code, std::string& out) {
  char key[40];
  FormatBounded(key, sizeof key, "%03d%s", static_cast<int>(market), code != nullptr ? code : "");
  out = key;
}

const HOST_VECTOR* GetSecurityBlocks(CMyParserBase* parser, int kind) {
  if (parser == nullptr || parser->m_pStkBkData == nullptr) return nullptr;
  if (kind != BLOCK_KIND_REGION && kind != BLOCK_KIND_INDUSTRY && kind != BLOCK_KIND_CONCEPT) return nullptr;
  const BLOCK_TABLE_MAP* table = nullptr;
  std::memcpy(&table, parser->m_pStkBkData, sizeof table);  // the handle is a word holding the map
  if (table == nullptr) return nullptr;
  std::string key;
  MakeSecurityKey(MarketOf(*parser), std::string(CodeOf(*parser)).c_str(), key);
  const auto it = table->find(key);
  if (it == table->end() || it->second == nullptr) return nullptr;
  const SECURITY_BLOCKS* blocks = it->second;
  switch (kind) {
    case BLOCK_KIND_REGION: return &blocks->regionBlocks;
    case BLOCK_KIND_INDUSTRY: return &blocks->industryBlocks;
    default: return &blocks->conceptBlocks;
  }
}

int JoinBlockNames(CMyParserBase* parser, int kind, std::string& out) {
  out.clear();
  const BlockList list(GetSecurityBlocks(parser, kind));
  for (size_t i = 0; i < list.Count(); ++i) {
    if (i > 0) out += kSeparator;
    if (const BLOCK_INFO* block = list.At(i)) out.append(FieldText(block->blockName));
  }
  return static_cast<int>(list.Count());
}

void JoinBlockLeads(CMyParserBase* parser, int kind, std::string& out) {
  out.clear();
  const BlockList list(GetSecurityBlocks(parser, kind));
  bool any = false;
  for (size_t i = 0; i < list.Count(); ++i) {
    const BLOCK_INFO* block = list.At(i);
    if (block == nullptr) continue;
    const std::string_view lead = FieldText(block->leadName);
    if (lead.empty()) continue;
    if (any) out += kSeparator;
    out.append(lead);
    any = true;
  }
}

int CountBlocks(CMyParserBase* parser, int kind) {
  return static_cast<int>(BlockList(GetSecurityBlocks(parser, kind)).Count());
}

bool IsInBlock(CMyParserBase* parser, int kind, const char* text) {
  if (text == nullptr) return false;
  const BlockList list(GetSecurityBlocks(parser, kind));
  for (size_t i = 0; i < list.Count(); ++i) {
    const BLOCK_INFO* block = list.At(i);
    if (block != nullptr && GbkEqualNoCase(FieldText(block->blockName), text)) return true;
  }
  return false;
}

LUMO_HANDLER(Builtin_MARKET) {
  (void)index, (void)barCount, (void)func, (void)payloads, (void)payloadCount;
  if (parser == nullptr) return out;
  switch (MarketOf(*parser)) {
    case 0: return SetText(out, "sz");
    case 1: return SetText(out, "sh");
    case 8: return SetText(out, "cffex");
    default: return SetText(out, "");
  }
}

LUMO_HANDLER(Builtin_MARKETNAME) {
  (void)index, (void)barCount, (void)func, (void)payloads, (void)payloadCount;
  if (parser == nullptr) return out;
  switch (MarketOf(*parser)) {
    case 0: return SetText(out, "深圳证券交易所");
    case 1: return SetText(out, "上海证券交易所");
    case 8: return SetText(out, "中金所");
    default: return SetText(out, "");
  }
}

LUMO_HANDLER(Builtin_TYPE) {
  (void)index, (void)barCount, (void)func, (void)payloads, (void)payloadCount;
  return parser == nullptr ? out : SetText(out, TypeCode(TypeOf(*parser)));
}

LUMO_HANDLER(Builtin_TYPESTR) {
  (void)index, (void)barCount, (void)func, (void)payloads, (void)payloadCount;
  return parser == nullptr ? out : SetText(out, TypeWord(TypeOf(*parser)));
}

LUMO_HANDLER(Builtin_CODE) {
  (void)index, (void)barCount, (void)func, (void)payloads, (void)payloadCount;
  return parser == nullptr ? out : SetText(out, CodeOf(*parser));
}

LUMO_HANDLER(Builtin_NAME) {
  (void)index, (void)barCount, (void)func, (void)payloads, (void)payloadCount;
  return parser == nullptr ? out : SetText(out, NameOf(*parser));
}

LUMO_HANDLER(Builtin_UNDERLYINGCODE) {
  (void)index, (void)barCount, (void)func, (void)payloads, (void)payloadCount;
  SetText(out, "");
  if (parser == nullptr || parser->m_pFinFutureTargetData == nullptr || MarketOf(*parser) != 8) return out;
  if (const UNDERLYING_INFO* u = FindUnderlying(*parser)) return SetText(out, FieldText(u->underlyingCode));
  return FollowsCsi300(*parser) ? SetText(out, "000300") : out;
}

LUMO_HANDLER(Builtin_UNDERLYINGMARKET) {
  (void)index, (void)barCount, (void)func, (void)payloads, (void)payloadCount;
  SetText(out, "");
  if (parser == nullptr || parser->m_pFinFutureTargetData == nullptr || MarketOf(*parser) != 8) return out;
  if (const UNDERLYING_INFO* u = FindUnderlying(*parser)) {
    switch (int32_t{u->underlyingMarket}) {
      case 1: return SetText(out, "sh");
      case 0: return SetText(out, "sz");
      default: return out;
    }
  }
  return FollowsCsi300(*parser) ? SetText(out, "sh") : out;
}

LUMO_HANDLER(Builtin_CODELIKE) {
  (void)index, (void)func;
  return FillNumber(out, barCount, FieldStartsWith(parser, CodeOf, payloads, payloadCount));
}

LUMO_HANDLER(Builtin_NAMELIKE) {
  (void)index, (void)func;
  return FillNumber(out, barCount, FieldStartsWith(parser, NameOf, payloads, payloadCount));
}

// A handler whose text is the names (or leading securities) of the security's blocks of one
// kind: one row of the table.
#define LUMO_BLOCK_TEXT_HANDLER(fn, join, kind)                                   \
  LUMO_HANDLER(fn) {                                                              \
    (void)index, (void)barCount, (void)func, (void)payloads, (void)payloadCount; \
    if (out != nullptr) join(parser, kind, *static_cast<std::string*>(out));      \
    return out;                                                                   \
  }

LUMO_BLOCK_TEXT_HANDLER(Builtin_HYBLOCK, JoinBlockNames, BLOCK_KIND_INDUSTRY)
LUMO_BLOCK_TEXT_HANDLER(Builtin_GNBLOCK, JoinBlockNames, BLOCK_KIND_CONCEPT)
LUMO_BLOCK_TEXT_HANDLER(Builtin_DQBLOCK, JoinBlockNames, BLOCK_KIND_REGION)
LUMO_BLOCK_TEXT_HANDLER(Builtin_HYBLOCKLEAD, JoinBlockLeads, BLOCK_KIND_INDUSTRY)
LUMO_BLOCK_TEXT_HANDLER(Builtin_GNBLOCKLEAD, JoinBlockLeads, BLOCK_KIND_CONCEPT)
LUMO_BLOCK_TEXT_HANDLER(Builtin_DQBLOCKLEAD, JoinBlockLeads, BLOCK_KIND_REGION)

LUMO_HANDLER(Builtin_GNBLOCKNUM) {
  (void)index, (void)func, (void)payloads, (void)payloadCount;
  return FillNumber(out, barCount, CountBlocks(parser, BLOCK_KIND_CONCEPT));
}

LUMO_HANDLER(Builtin_INBLOCK) {
  (void)index, (void)func;
  const std::string* text = TextArg(payloads, payloadCount);
  bool in = false;
  if (text != nullptr) {
    in = IsInBlock(parser, BLOCK_KIND_REGION, text->c_str()) ||
         IsInBlock(parser, BLOCK_KIND_INDUSTRY, text->c_str()) ||
         IsInBlock(parser, BLOCK_KIND_CONCEPT, text->c_str());
  }
  return FillNumber(out, barCount, in ? 1.0 : 0.0);
}
