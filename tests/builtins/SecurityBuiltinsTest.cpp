// Security, market and block built-ins over a data context and host tables built by hand.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HostTables.h"
#include "ParserBase.h"
#include "builtins/Handlers.h"
#include "builtins/SecurityBlocks.h"

namespace {

using Series = std::vector<double>;
constexpr double N0 = DBL_MAX;

// The host's side: block records, the lists of each security and the two maps.
class HostTablesFixture {
 public:
  BLOCK_INFO* Block(const std::string& name, const std::string& lead = "") {
    auto b = std::make_unique<BLOCK_INFO>();
    std::memset(b.get(), 0x5A, sizeof(BLOCK_INFO));  // the bytes the library does not read
    std::memset(b->blockName, 0, sizeof b->blockName);
    std::memset(b->leadName, 0, sizeof b->leadName);
    std::memcpy(b->blockName, name.data(), std::min(name.size(), sizeof b->blockName));
    std::memcpy(b->leadName, lead.data(), std::min(lead.size(), sizeof b->leadName));
    blocks_.push_back(std::move(b));
    return blocks_.back().get();
  }
  // The security under key gets these lists; a missing list stays an empty HOST_VECTOR.
  void Security(const std::string& key, std::vector<BLOCK_INFO*> industry, std::vector<BLOCK_INFO*> concepts,
                std::vector<BLOCK_INFO*> region) {
    auto s = std::make_unique<SECURITY_BLOCKS>();
    std::memset(s.get(), 0, sizeof(SECURITY_BLOCKS));
    lists_.push_back(std::move(industry));
    SetList(s->industryBlocks, lists_.back());
    lists_.push_back(std::move(concepts));
    SetList(s->conceptBlocks, lists_.back());
    lists_.push_back(std::move(region));
    SetList(s->regionBlocks, lists_.back());
    blockMap[key] = s.get();
    securities_.push_back(std::move(s));
  }
  void Underlying(const std::string& key, const std::string& code, int32_t market) {
    auto u = std::make_unique<UNDERLYING_INFO>();
    std::memset(u.get(), 0x5A, sizeof(UNDERLYING_INFO));
    std::memset(u->underlyingCode, 0, sizeof u->underlyingCode);
    std::memcpy(u->underlyingCode, code.data(), std::min(code.size(), sizeof u->underlyingCode));
    u->underlyingMarket = market;
    underlyingMap[key] = u.get();
    underlyings_.push_back(std::move(u));
  }

  BLOCK_TABLE_MAP blockMap;
  BLOCK_TABLE_HANDLE handle = &blockMap;  // request 512 answers with &handle
  UNDERLYING_TABLE_MAP underlyingMap;

 private:
  static void SetList(HOST_VECTOR& v, std::vector<BLOCK_INFO*>& list) {
    v.reserved = 0;
    v.first = list.empty() ? nullptr : list.data();
    v.last = list.empty() ? nullptr : list.data() + list.size();
    v.end = v.last;
  }
  std::vector<std::unique_ptr<BLOCK_INFO>> blocks_;
  std::vector<std::unique_ptr<SECURITY_BLOCKS>> securities_;
  std::vector<std::unique_ptr<UNDERLYING_INFO>> underlyings_;
  std::vector<std::vector<BLOCK_INFO*>> lists_;
};

class SecurityBuiltins : public ::testing::Test {
 protected:
  void SetSecurity(uint32_t market, const std::string& code, const std::string& name = "", uint8_t type = 0) {
    std::memset(&parser_.m_stockInfo, 0, sizeof parser_.m_stockInfo);
    parser_.m_stockInfo.market = market;
    parser_.m_stockInfo.securityType = type;
    std::memcpy(parser_.m_stockInfo.code, code.data(), std::min(code.size(), sizeof parser_.m_stockInfo.code));
    std::memcpy(parser_.m_stockInfo.name, name.data(), std::min(name.size(), sizeof parser_.m_stockInfo.name));
  }
  void UseTables() {
    parser_.m_pStkBkData = &tables_.handle;
    parser_.m_pFinFutureTargetData = &tables_.underlyingMap;
  }
  std::string Text(BuiltinHandler h) {
    std::string out = "stale";
    EXPECT_EQ(h(&parser_, 0, 3, &out, nullptr, nullptr, 0), &out);
    return out;
  }
  Series Number(BuiltinHandler h, const std::string* arg = nullptr) {
    Series out(3, N0);
    void* payloads[2] = {const_cast<std::string*>(arg), nullptr};
    EXPECT_EQ(h(&parser_, 0, 3, out.data(), nullptr, payloads, arg != nullptr ? 1 : 0), out.data());
    return out;
  }
  double Flag(BuiltinHandler h, const std::string& arg) {
    const Series s = Number(h, &arg);
    EXPECT_EQ(s[0], s[2]);  // one value on every bar
    return s[0];
  }

  CMyParserBase parser_;
  HostTablesFixture tables_;
};

TEST_F(SecurityBuiltins, MarketCodeAndName) {
  struct Case {
    uint32_t market;
    const char* code;
    const char* name;
  };
  const Case cases[] = {{0, "sz", "深圳证券交易所"}, {1, "sh", "上海证券交易所"}, {8, "cffex", "中金所"},
                        {2, "", ""},                 {9, "", ""},                 {4294967295u, "", ""}};
  for (const Case& c : cases) {
    SetSecurity(c.market, "600000");
    EXPECT_EQ(Text(Builtin_MARKET), c.code) << c.market;
    EXPECT_EQ(Text(Builtin_MARKETNAME), c.name) << c.market;
  }
}

TEST_F(SecurityBuiltins, EveryTypeCodeAndWord) {
  // The named security types; every other code gives two empty texts.
  const std::map<int, std::pair<std::string, std::string>> named = {
      {1, {"0", "指数"}},     {2, {"1", "A股"}},       {3, {"2", "B股"}},      {4, {"3", "债券"}},
      {5, {"0", "指数"}},     {6, {"1", "A股"}},       {7, {"2", "B股"}},      {8, {"3", "债券"}},
      {9, {"4", "基金"}},     {10, {"4", "基金"}},     {11, {"14", "权证"}},   {12, {"14", "权证"}},
      {13, {"1", "中小板"}},  {15, {"0", "上证指数"}}, {16, {"0", "中证指数"}}, {17, {"1", "A股"}},
      {20, {"16", "AH"}},     {40, {"1", "A股"}},      {41, {"14", "权证"}},   {80, {"0", "创业板"}},
      {81, {"17", "三板"}},   {101, {"18", "H股"}},    {151, {"7", "期货"}},   {152, {"7", "期货"}},
      {153, {"7", "期货"}},   {161, {"7", "指数"}},    {162, {"6", "外汇"}},   {163, {"7", "黄金"}},
      {164, {"7", "芝加哥"}}, {165, {"7", "伦敦"}},    {166, {"7", "纽约"}},   {167, {"7", "纽约"}},
      {168, {"8", "股指"}},
  };
  for (int type = 0; type < 256; ++type) {
    SetSecurity(1, "600000", "", static_cast<uint8_t>(type));
    const auto it = named.find(type);
    const std::string wantType = it != named.end() ? it->second.first : "";
    const std::string wantWord = it != named.end() ? it->second.second : "";
    EXPECT_EQ(Text(Builtin_TYPE), wantType) << "type " << type;
    EXPECT_EQ(Text(Builtin_TYPESTR), wantWord) << "type " << type;
  }
}

TEST_F(SecurityBuiltins, CodeAndNameNeverReadPastTheirFields) {
  SetSecurity(1, "600000", "浦发银行");
  EXPECT_EQ(Text(Builtin_CODE), "600000");
  EXPECT_EQ(Text(Builtin_NAME), "浦发银行");
  // Fields filled to the last byte, without a terminator; the market follows the name.
  SetSecurity(1, std::string(16, '7'), std::string(32, 'N'));
  EXPECT_EQ(Text(Builtin_CODE), std::string(16, '7'));
  EXPECT_EQ(Text(Builtin_NAME), std::string(32, 'N'));
}

TEST_F(SecurityBuiltins, UnderlyingOfFinancialFutures) {
  tables_.Underlying("IF", "000300", 1);
  tables_.Underlying("IC", "000905", 0);
  tables_.Underlying("IH", "000016", 5);
  tables_.Underlying("中", "399001", 0);
  tables_.Underlying("T", "TB", 1);
  struct Case {
    const char* what;
    uint32_t market;
    const char* code;
    const char* name;
    bool tables;
    const char* underlyingCode;
    const char* underlyingMarket;
  };
  const Case cases[] = {
      {"found, sh", 8, "IF1601", "IF1601", true, "000300", "sh"},
      {"found, sz", 8, "IC1601", "IC1601", true, "000905", "sz"},
      {"found, another market", 8, "IH1601", "IH1601", true, "000016", ""},
      {"a GBK name: its first character", 8, "X", "中证", true, "399001", "sz"},
      {"a name shorter than two bytes", 8, "T1", "T", true, "TB", "sh"},
      {"not found, code 04", 8, "040001", "ZZ01", true, "000300", "sh"},
      {"not found, another code", 8, "050001", "ZZ01", true, "", ""},
      {"not a financial future", 0, "040001", "IF1601", true, "", ""},
      {"no table", 8, "040001", "IF1601", false, "", ""},
  };
  for (const Case& c : cases) {
    SetSecurity(c.market, c.code, c.name);
    parser_.m_pFinFutureTargetData = c.tables ? &tables_.underlyingMap : nullptr;
    EXPECT_EQ(Text(Builtin_UNDERLYINGCODE), c.underlyingCode) << c.what;
    EXPECT_EQ(Text(Builtin_UNDERLYINGMARKET), c.underlyingMarket) << c.what;
  }
}

TEST_F(SecurityBuiltins, CodeLikeAndNameLikeArePrefixTests) {
  SetSecurity(1, "600000", "浦发银行");
  struct Case {
    BuiltinHandler handler;
    const char* text;
    double want;
  };
  const Case cases[] = {
      {Builtin_CODELIKE, "600", 1},  {Builtin_CODELIKE, "000", 0},    {Builtin_CODELIKE, "6000000", 0},
      {Builtin_CODELIKE, "", 1},     {Builtin_CODELIKE, "600000", 1}, {Builtin_CODELIKE, "60001", 0},
      {Builtin_NAMELIKE, "浦发", 1}, {Builtin_NAMELIKE, "浦", 1},     {Builtin_NAMELIKE, "发银", 0},
      {Builtin_NAMELIKE, "浦发银行行", 0},
      // The match at the first byte compares bytes: the lead byte of the first character
      // starts the name, the lead byte of another one does not.
      {Builtin_NAMELIKE, "\xC6", 1},    {Builtin_NAMELIKE, "\xC6\xD6\xB7", 1}, {Builtin_NAMELIKE, "\xB7", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Flag(c.handler, c.text), c.want) << c.text;
  EXPECT_EQ(Number(Builtin_CODELIKE), (Series{0, 0, 0}));  // no argument: no match
}

TEST(SecurityKey, MarketZeroPaddedThenCode) {
  struct Case {
    uint32_t market;
    const char* code;
    const char* want;
  };
  const Case cases[] = {{1, "600000", "001600000"}, {0, "000001", "000000001"}, {8, "IF1601", "008IF1601"},
                        {47, "", "047"},            {1234, "X", "1234X"},       {4294967295u, "1", "-011"}};
  for (const Case& c : cases) {
    std::string key = "stale";
    MakeSecurityKey(c.market, c.code, key);
    EXPECT_EQ(key, c.want);
  }
  std::string key;
  MakeSecurityKey(1, std::string(60, '9').c_str(), key);
  EXPECT_EQ(key, "001" + std::string(36, '9'));  // a 40-byte key buffer
}

TEST_F(SecurityBuiltins, BlockNamesLeadsCountsAndMembership) {
  tables_.Security("001600000", {tables_.Block("A", "X"), tables_.Block("B")}, {tables_.Block("C", "Y")}, {});
  SetSecurity(1, "600000");
  UseTables();
  EXPECT_EQ(Text(Builtin_HYBLOCK), "A、B");
  EXPECT_EQ(Text(Builtin_GNBLOCK), "C");
  EXPECT_EQ(Text(Builtin_DQBLOCK), "");
  EXPECT_EQ(Text(Builtin_HYBLOCKLEAD), "X");
  EXPECT_EQ(Text(Builtin_GNBLOCKLEAD), "Y");
  EXPECT_EQ(Text(Builtin_DQBLOCKLEAD), "");
  EXPECT_EQ(Number(Builtin_GNBLOCKNUM), (Series{1, 1, 1}));
  EXPECT_EQ(CountBlocks(&parser_, BLOCK_KIND_INDUSTRY), 2);
  EXPECT_EQ(CountBlocks(&parser_, BLOCK_KIND_REGION), 0);
  EXPECT_EQ(CountBlocks(&parser_, 4), 0);
  std::string joined;
  EXPECT_EQ(JoinBlockNames(&parser_, BLOCK_KIND_INDUSTRY, joined), 2);
  EXPECT_EQ(joined, "A、B");
  struct Case {
    const char* text;
    double want;
  };
  const Case membership[] = {{"c", 1}, {"C", 1}, {"a", 1}, {"b", 1}, {"", 0}, {"AB", 0}, {"X", 0}, {"A、B", 0}};
  for (const Case& c : membership) EXPECT_EQ(Flag(Builtin_INBLOCK, c.text), c.want) << c.text;
}

TEST_F(SecurityBuiltins, EmptyNamesKeepTheirSeparatorEmptyLeadsDoNot) {
  tables_.Security("001600000",
                   {tables_.Block("X", "甲"), tables_.Block("", ""), tables_.Block("Y", "乙")},
                   {tables_.Block("", "L1"), tables_.Block("", "")},
                   {tables_.Block("上海", ""), tables_.Block("浦东", "张江高科")});
  SetSecurity(1, "600000");
  UseTables();
  EXPECT_EQ(Text(Builtin_HYBLOCK), "X、、Y");
  EXPECT_EQ(Text(Builtin_HYBLOCKLEAD), "甲、乙");
  EXPECT_EQ(Text(Builtin_GNBLOCK), "、");
  EXPECT_EQ(Text(Builtin_GNBLOCKLEAD), "L1");
  EXPECT_EQ(Number(Builtin_GNBLOCKNUM), (Series{2, 2, 2}));
  EXPECT_EQ(Text(Builtin_DQBLOCK), "上海、浦东");
  EXPECT_EQ(Text(Builtin_DQBLOCKLEAD), "张江高科");
  EXPECT_EQ(Flag(Builtin_INBLOCK, "浦东"), 1);
  EXPECT_EQ(Flag(Builtin_INBLOCK, ""), 1);  // the empty concept names
}

TEST_F(SecurityBuiltins, BlockNamesCompareWithGbkAwareCaseFolding) {
  // The trail byte of 乤 (81 61) looks like 'a', that of 丄 (81 41) like 'A': different
  // characters, which a byte-wise case-insensitive comparison would take as equal.
  tables_.Security("000000001", {tables_.Block("Bank乤")}, {}, {});
  SetSecurity(0, "000001");
  UseTables();
  EXPECT_EQ(Flag(Builtin_INBLOCK, "bank乤"), 1);
  EXPECT_EQ(Flag(Builtin_INBLOCK, "BANK乤"), 1);
  EXPECT_EQ(Flag(Builtin_INBLOCK, "Bank丄"), 0);
  EXPECT_TRUE(IsInBlock(&parser_, BLOCK_KIND_INDUSTRY, "bANK乤"));
  EXPECT_FALSE(IsInBlock(&parser_, BLOCK_KIND_CONCEPT, "bANK乤"));
}

TEST_F(SecurityBuiltins, WithoutTableOrEntryNothingIsFound) {
  tables_.Security("001600000", {tables_.Block("A", "X")}, {tables_.Block("C", "Y")}, {tables_.Block("R")});
  struct Case {
    const char* what;
    bool tables;
    uint32_t market;
    const char* code;
  };
  const Case cases[] = {{"no block table", false, 1, "600000"},
                        {"not in the table", true, 1, "600001"},
                        {"same code, another market", true, 0, "600000"}};
  for (const Case& c : cases) {
    SetSecurity(c.market, c.code);
    parser_.m_pStkBkData = c.tables ? &tables_.handle : nullptr;
    for (BuiltinHandler h : {Builtin_HYBLOCK, Builtin_GNBLOCK, Builtin_DQBLOCK, Builtin_HYBLOCKLEAD,
                             Builtin_GNBLOCKLEAD, Builtin_DQBLOCKLEAD}) {
      EXPECT_EQ(Text(h), "") << c.what;
    }
    EXPECT_EQ(Number(Builtin_GNBLOCKNUM), (Series{0, 0, 0})) << c.what;
    EXPECT_EQ(Flag(Builtin_INBLOCK, "A"), 0) << c.what;
    EXPECT_EQ(Flag(Builtin_INBLOCK, "R"), 0) << c.what;
  }
  // A handle whose word holds no map.
  BLOCK_TABLE_HANDLE none = nullptr;
  SetSecurity(1, "600000");
  parser_.m_pStkBkData = &none;
  EXPECT_EQ(Text(Builtin_HYBLOCK), "");
  EXPECT_EQ(GetSecurityBlocks(&parser_, BLOCK_KIND_INDUSTRY), nullptr);
  EXPECT_EQ(GetSecurityBlocks(nullptr, BLOCK_KIND_INDUSTRY), nullptr);
}

TEST_F(SecurityBuiltins, HostRecordsAreReadWithinTheirFields) {
  BLOCK_INFO* full = tables_.Block(std::string(151, 'K'), std::string(32, 'L'));
  tables_.Security("001600000", {full, nullptr, tables_.Block("Z", "W")}, {}, {});
  SetSecurity(1, "600000");
  UseTables();
  // A name that fills its field is read as the whole field; a null element is an empty block.
  EXPECT_EQ(Text(Builtin_HYBLOCK), std::string(151, 'K') + "、、Z");
  EXPECT_EQ(Text(Builtin_HYBLOCKLEAD), std::string(32, 'L') + "、W");
  EXPECT_EQ(Flag(Builtin_INBLOCK, std::string(151, 'k')), 1);
  EXPECT_EQ(CountBlocks(&parser_, BLOCK_KIND_INDUSTRY), 3);
}

}  // namespace
