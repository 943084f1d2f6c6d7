#include "HostTableFiles.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <utility>

#include <unistd.h>

#include "TextEdge.h"

namespace lumo_host {
namespace {

const HostTables* g_tables = nullptr;
std::map<void*, int> g_tablesOut;  // table handed out -> request code

// No line of these files is anywhere near this long; a longer one is refused before it is
// read whole.
constexpr size_t kMaxLineBytes = 1 << 20;

struct Line {
  int number;
  std::vector<std::string> fields;
};

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

bool ReadLines(const std::string& path, std::vector<Line>& lines, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the file";
    return false;
  }
  std::streambuf& buf = *in.rdbuf();
  std::string text;
  int number = 0;
  for (bool more = true; more;) {
    text.clear();
    more = false;
    for (int c = buf.sbumpc(); c != std::char_traits<char>::eof(); c = buf.sbumpc()) {
      more = true;
      if (c == '\n') break;
      if (text.size() >= kMaxLineBytes) {
        error = path + ":" + std::to_string(number + 1) + ": line longer than " +
                std::to_string(kMaxLineBytes) + " bytes";
        return false;
      }
      text.push_back(static_cast<char>(c));
    }
    if (!more) break;
    ++number;
    if (number == 1 && text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);  // UTF-8 BOM
    const std::string t = Trim(text);
    if (t.empty() || t[0] == '#') continue;
    if (!IsValidUtf8(t)) {
      error = path + ":" + std::to_string(number) + ": the line is not UTF-8 text";
      return false;
    }
    Line line{number, {}};
    for (size_t start = 0;;) {
      const size_t comma = t.find(',', start);
      line.fields.push_back(Trim(t.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    lines.push_back(std::move(line));
  }
  return true;
}

std::string Where(const std::string& path, const Line& line) {
  return path + ":" + std::to_string(line.number) + ": ";
}

bool ParseInt(const std::string& s, long lo, long hi, long& v) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  v = std::strtol(s.c_str(), &end, 10);
  return end == s.c_str() + s.size() && errno == 0 && v >= lo && v <= hi;
}

// The GBK form of a field that must fit `room` bytes (the terminator excluded).
bool GbkField(const std::string& path, const Line& line, const char* what, const std::string& utf8, size_t room,
              bool mayBeEmpty, std::string& gbk, std::string& error) {
  gbk = Utf8ToGbk(utf8);
  if (gbk.empty() && !mayBeEmpty) {
    error = Where(path, line) + what + " is empty";
    return false;
  }
  if (gbk.size() > room) {
    error = Where(path, line) + what + " '" + utf8 + "' is longer than " + std::to_string(room) + " bytes in GBK";
    return false;
  }
  return true;
}

template <size_t N>
void CopyText(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), text.size() < N ? text.size() : N - 1);
}

struct SecurityLists {
  std::vector<BLOCK_INFO*> industry, concepts, region;
};

}  // namespace

bool ReadBlockTable(const std::string& path, HostTables& tables, std::string& error) {
  std::vector<Line> lines;
  if (!ReadLines(path, lines, error)) return false;
  std::map<std::pair<int, std::string>, BLOCK_INFO*> byName;  // (kind, GBK name) -> block
  std::map<std::string, SecurityLists> bySecurity;             // in file order of first mention
  std::vector<std::string> order;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (i == 0 && !line.fields.empty() && line.fields[0] == "market") continue;  // a header
    if (line.fields.size() < 4 || line.fields.size() > 5) {
      error = Where(path, line) + "expected market,code,kind,block[,lead]";
      return false;
    }
    long market;
    if (!ParseInt(line.fields[0], 0, INT_MAX, market)) {
      error = Where(path, line) + "market '" + line.fields[0] + "' is not a number 0-" + std::to_string(INT_MAX);
      return false;
    }
    std::string code, name, lead;
    if (!GbkField(path, line, "code", line.fields[1], sizeof(STOCK_INFO{}.code) - 1, false, code, error) ||
        !GbkField(path, line, "block name", line.fields[3], sizeof(BLOCK_INFO{}.blockName) - 1, false, name, error) ||
        !GbkField(path, line, "lead", line.fields.size() == 5 ? line.fields[4] : std::string(),
                  sizeof(BLOCK_INFO{}.leadName) - 1, true, lead, error)) {
      return false;
    }
    const std::string& kindWord = line.fields[2];
    const int kind = kindWord == "region" ? 1 : kindWord == "industry" ? 2 : kindWord == "concept" ? 3 : 0;
    if (kind == 0) {
      error = Where(path, line) + "kind '" + kindWord + "' is not industry, concept or region";
      return false;
    }
    BLOCK_INFO*& block = byName[{kind, name}];
    if (block == nullptr) {
      BLOCK_INFO& b = tables.blocks.emplace_back();
      std::memset(&b, 0, sizeof b);
      CopyText(b.blockName, name);
      block = &b;
    }
    const size_t leadLength = strnlen(block->leadName, sizeof block->leadName);
    if (!lead.empty()) {
      if (leadLength == 0) {
        CopyText(block->leadName, lead);
      } else if (std::string(block->leadName, leadLength) != lead) {
        error = Where(path, line) + "block '" + line.fields[3] + "' already has the lead '" +
                GbkToUtf8(std::string(block->leadName, leadLength)) + "'";
        return false;
      }
    }
    char key[40];
    std::snprintf(key, sizeof key, "%03d%s", static_cast<int>(market), code.c_str());
    auto [it, inserted] = bySecurity.try_emplace(key);
    if (inserted) order.push_back(key);
    std::vector<BLOCK_INFO*>& list = kind == 1 ? it->second.region : kind == 2 ? it->second.industry : it->second.concepts;
    list.push_back(block);
  }
  const auto setList = [&tables](HOST_VECTOR& v, std::vector<BLOCK_INFO*>&& list) {
    std::vector<BLOCK_INFO*>& kept = tables.lists.emplace_back(std::move(list));
    v.reserved = 0;
    v.first = kept.empty() ? nullptr : kept.data();
    v.last = kept.empty() ? nullptr : kept.data() + kept.size();
    v.end = v.last;
  };
  for (const std::string& key : order) {
    SecurityLists& lists = bySecurity[key];
    SECURITY_BLOCKS& s = tables.securities.emplace_back();
    std::memset(&s, 0, sizeof s);
    setList(s.industryBlocks, std::move(lists.industry));
    setList(s.conceptBlocks, std::move(lists.concepts));
    setList(s.regionBlocks, std::move(lists.region));
    tables.blockMap[key] = &s;
  }
  tables.hasBlocks = true;
  return true;
}

bool ReadUnderlyingTable(const std::string& path, HostTables& tables, std::string& error) {
  std::vector<Line> lines;
  if (!ReadLines(path, lines, error)) return false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (i == 0 && !line.fields.empty() && line.fields[0] == "prefix") continue;  // a header
    if (line.fields.size() != 3) {
      error = Where(path, line) + "expected prefix,code,market";
      return false;
    }
    std::string prefix, code;
    if (!GbkField(path, line, "prefix", line.fields[0], 2, false, prefix, error) ||
        !GbkField(path, line, "code", line.fields[1], sizeof(UNDERLYING_INFO{}.underlyingCode) - 1, false, code, error)) {
      return false;
    }
    long market;
    if (!ParseInt(line.fields[2], INT32_MIN, INT32_MAX, market)) {
      error = Where(path, line) + "market '" + line.fields[2] + "' is not a number";
      return false;
    }
    if (tables.underlyingMap.count(prefix) != 0) {
      error = Where(path, line) + "prefix '" + line.fields[0] + "' is given twice";
      return false;
    }
    UNDERLYING_INFO& u = tables.underlyings.emplace_back();
    std::memset(&u, 0, sizeof u);
    CopyText(u.underlyingCode, code);
    u.underlyingMarket = static_cast<int32_t>(market);
    tables.underlyingMap[prefix] = &u;
  }
  tables.hasUnderlying = true;
  return true;
}

void InstallHostTables(const HostTables* tables) { g_tables = tables; }

void* AnswerTableRequest(int request) {
  if (g_tables == nullptr) return nullptr;
  void* answer = nullptr;
  if (request == REQ_BLOCK_TABLE && g_tables->hasBlocks) {
    answer = const_cast<BLOCK_TABLE_HANDLE*>(&g_tables->blockHandle);
  } else if (request == REQ_UNDERLYING_TABLE && g_tables->hasUnderlying) {
    answer = const_cast<UNDERLYING_TABLE_MAP*>(&g_tables->underlyingMap);
  }
  if (answer != nullptr) g_tablesOut[answer] = request;
  return answer;
}

bool TakeBackTable(void* data, int request, size_t& badFrees) {
  const auto it = g_tablesOut.find(data);
  if (it == g_tablesOut.end()) return false;
  if (it->second != request) ++badFrees;
  g_tablesOut.erase(it);
  return true;
}

size_t TablesOutstanding() { return g_tablesOut.size(); }

StdoutToStderr::StdoutToStderr() {
  std::fflush(stdout);
  saved_ = dup(STDOUT_FILENO);
  if (saved_ >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
}

StdoutToStderr::~StdoutToStderr() {
  std::fflush(stdout);
  if (saved_ >= 0) {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
}

}  // namespace lumo_host
