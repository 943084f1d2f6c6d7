/*
 * Reads two CSV files, one of blocks and one of underlyings, into the linked records of a
 * HostTables, and lends those records to the library on request. The readers check each row,
 * convert names to GBK and set the table's flag as their last step; AnswerTableRequest looks at
 * that flag. The library receives pointers into HostTables itself, so the object must stay alive
 * and in place while a table is out. TakeBackTable ends a loan without freeing anything. A
 * separate guard object sends stdout to stderr for as long as it lives.
 */
#include "HostTableFiles.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include <unistd.h>

#include "CsvData.h"
#include "TextEdge.h"

namespace lumo_host {
namespace {

const HostTables* g_tables = nullptr;
std::map<void*, int> g_tablesOut;  // table handed out -> request code

using Line = CsvRecord;

// "path:line:column: " for field k of line (the column after the last field for a missing one).
std::string Where(const std::string& path, const Line& line, size_t k) {
  // For a missing field the column lies past the separator: a last field at column 10 with 3 bytes
  // gives 10 + 3 + 1 = 14. A record without fields gives 1.
  int column = 1;
  if (k < line.columns.size()) {
    column = line.columns[k];
  } else if (!line.columns.empty()) {
    column = line.columns.back() + static_cast<int>(line.fields.back().size()) + 1;
  }
  return path + ":" + std::to_string(line.line) + ":" + std::to_string(column) + ": ";
}

// Checks every field before a row is interpreted, so the code below can pass fields on as C
// strings without losing their tail.
bool ReadLines(const std::string& path, std::vector<Line>& lines, std::string& error) {
  if (!ReadCsvRecords(path, lines, error)) return false;
  for (const Line& line : lines) {
    for (size_t k = 0; k < line.fields.size(); ++k) {
      if (!IsValidUtf8(line.fields[k])) {
        error = Where(path, line, k) + "the field is not UTF-8 text";
        return false;
      }
      // A NUL byte would end the name in its record, cutting it short without a word.
      if (line.fields[k].find('\0') != std::string::npos) {
        error = Where(path, line, k) + "a NUL byte in the field: the file is not UTF-8 text";
        return false;
      }
    }
  }
  return true;
}

// Accepts a whole decimal field from lo to hi. v may be overwritten even when the result is false.
bool ParseInt(const std::string& s, long lo, long hi, long& v) {
  // strtol would read an empty text as 0 and stop at its end, which the test below would accept.
  if (s.empty()) return false;
  // strtol sets errno on overflow but does not clear it, so an old error would refuse a good
  // number.
  errno = 0;
  char* end = nullptr;
  v = std::strtol(s.c_str(), &end, 10);
  return end == s.c_str() + s.size() && errno == 0 && v >= lo && v <= hi;
}

// The GBK form of field k (empty when the line has no such field), which must fit `room`
// bytes (the terminator excluded).
bool GbkField(const std::string& path, const Line& line, size_t k, const char* what, size_t room, bool mayBeEmpty,
              std::string& gbk, std::string& error) {
  const std::string utf8 = k < line.fields.size() ? line.fields[k] : std::string();
  gbk = Utf8ToGbk(utf8);
  if (gbk.empty() && !mayBeEmpty) {
    error = Where(path, line, k) + what + " is empty";
    return false;
  }
  // Refusing here keeps CopyText from cutting a name short, possibly in the middle of a GBK
  // character.
  if (gbk.size() > room) {
    error = Where(path, line, k) + what + " '" + Shown(utf8) + "' is longer than " + std::to_string(room) +
            " bytes in GBK";
    return false;
  }
  return true;
}

// Leaves the field terminated and zero to its end: a text of N bytes or more loses what lies
// beyond N - 1.
template <size_t N>
void CopyText(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), text.size() < N ? text.size() : N - 1);
}

struct SecurityLists {
  std::vector<BLOCK_INFO*> industry, concepts, region;
};

}  // namespace

// Works in two passes: the rows first build the blocks and gather each security's lists by kind,
// then the finished lists are linked into the records the library reads. On failure error is set
// and hasBlocks is left as it was, though blocks already read stay in tables.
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
      // An index equal to the number of fields makes Where point just past the row's last field.
      error = Where(path, line, line.fields.size()) + "expected market,code,kind,block[,lead]";
      return false;
    }
    long market;
    if (!ParseInt(line.fields[0], 0, INT_MAX, market)) {
      error = Where(path, line, 0) + "market '" + Shown(line.fields[0]) + "' is not a number 0-" + std::to_string(INT_MAX);
      return false;
    }
    std::string code, name, lead;
    if (!GbkField(path, line, 1, "code", sizeof(STOCK_INFO{}.code) - 1, false, code, error) ||
        !GbkField(path, line, 3, "block name", sizeof(BLOCK_INFO{}.blockName) - 1, false, name, error) ||
        !GbkField(path, line, 4, "lead", sizeof(BLOCK_INFO{}.leadName) - 1, true, lead, error)) {
      return false;
    }
    const std::string& kindWord = line.fields[2];
    // 0 stands for an unknown word and is refused below.
    const int kind = kindWord == "region" ? 1 : kindWord == "industry" ? 2 : kindWord == "concept" ? 3 : 0;
    if (kind == 0) {
      error = Where(path, line, 2) + "kind '" + Shown(kindWord) + "' is not industry, concept or region";
      return false;
    }
    // A reference into the map, so assigning block below also fills the entry. The kind is part of
    // the key: one name used as both region and concept makes two blocks.
    BLOCK_INFO*& block = byName[{kind, name}];
    if (block == nullptr) {
      BLOCK_INFO& b = tables.blocks.emplace_back();
      std::memset(&b, 0, sizeof b);
      CopyText(b.blockName, name);
      // This address goes into byName and the security lists, so tables.blocks must not move its
      // elements as it grows.
      block = &b;
    }
    const size_t leadLength = strnlen(block->leadName, sizeof block->leadName);
    // The lead may stand on any row of the block; other rows may leave it empty or repeat it, but
    // a different one is an error.
    if (!lead.empty()) {
      if (leadLength == 0) {
        CopyText(block->leadName, lead);
      } else if (std::string(block->leadName, leadLength) != lead) {
        error = Where(path, line, 4) + "block '" + Shown(line.fields[3]) + "' already has the lead '" +
                GbkToUtf8(std::string(block->leadName, leadLength)) + "'";
        return false;
      }
    }
    char key[40];
    // Market 1 with code "600000" gives the key "001600000".
    std::snprintf(key, sizeof key, "%03d%s", static_cast<int>(market), code.c_str());
    auto [it, inserted] = bySecurity.try_emplace(key);
    // bySecurity is sorted by key, so this list is what preserves the order of the file.
    if (inserted) order.push_back(key);
    std::vector<BLOCK_INFO*>& list = kind == 1 ? it->second.region : kind == 2 ? it->second.industry : it->second.concepts;
    list.push_back(block);
  }
  if (order.empty()) {
    error = path + ": the file holds no blocks (expected market,code,kind,block[,lead] lines)";
    return false;
  }
  const auto setList = [&tables](HOST_VECTOR& v, std::vector<BLOCK_INFO*>&& list) {
    // The list is moved to its final place before its addresses are taken; it must not change
    // afterwards, or first and last would dangle.
    std::vector<BLOCK_INFO*>& kept = tables.lists.emplace_back(std::move(list));
    v.reserved = 0;
    // An empty list becomes three null pointers. Otherwise last is one past the final element, and
    // end equals it, meaning no spare room.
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
  // Set last, so a file refused halfway does not switch the table on.
  tables.hasBlocks = true;
  return true;
}

// One row makes one underlying, found by its prefix of 1 or 2 GBK bytes. As with blocks, a failure
// leaves the flag as it was but keeps the rows already stored.
bool ReadUnderlyingTable(const std::string& path, HostTables& tables, std::string& error) {
  std::vector<Line> lines;
  if (!ReadLines(path, lines, error)) return false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (i == 0 && !line.fields.empty() && line.fields[0] == "prefix") continue;  // a header
    if (line.fields.size() != 3) {
      // A short row is reported just past its last field, a long one at its fourth field, the
      // first that is too many.
      error = Where(path, line, std::min<size_t>(line.fields.size(), 3)) + "expected prefix,code,market";
      return false;
    }
    std::string prefix, code;
    if (!GbkField(path, line, 0, "prefix", 2, false, prefix, error) ||
        !GbkField(path, line, 1, "code", sizeof(UNDERLYING_INFO{}.underlyingCode) - 1, false, code, error)) {
      return false;
    }
    long market;
    if (!ParseInt(line.fields[2], INT32_MIN, INT32_MAX, market)) {
      error = Where(path, line, 2) + "market '" + Shown(line.fields[2]) + "' is not a number";
      return false;
    }
    // Tested before the record is added; otherwise the later row would silently replace the
    // earlier one in the map.
    if (tables.underlyingMap.count(prefix) != 0) {
      error = Where(path, line, 0) + "prefix '" + Shown(line.fields[0]) + "' is given twice";
      return false;
    }
    UNDERLYING_INFO& u = tables.underlyings.emplace_back();
    std::memset(&u, 0, sizeof u);
    CopyText(u.underlyingCode, code);
    u.underlyingMarket = static_cast<int32_t>(market);
    // The map keeps the address, so tables.underlyings must not move its elements either.
    tables.underlyingMap[prefix] = &u;
  }
  if (tables.underlyingMap.empty()) {
    error = path + ": the file holds no underlyings (expected prefix,code,market lines)";
    return false;
  }
  tables.hasUnderlying = true;
  return true;
}

void InstallHostTables(const HostTables* tables) { g_tables = tables; }

// Null means that no tables are installed, that the file for this table was not read, or that the
// request is for something else.
void* AnswerTableRequest(int request) {
  if (g_tables == nullptr) return nullptr;
  void* answer = nullptr;
  if (request == REQ_BLOCK_TABLE && g_tables->hasBlocks) {
    answer = const_cast<BLOCK_TABLE_HANDLE*>(&g_tables->blockHandle);
  } else if (request == REQ_UNDERLYING_TABLE && g_tables->hasUnderlying) {
    answer = const_cast<UNDERLYING_TABLE_MAP*>(&g_tables->underlyingMap);
  }
  // Noted by address, so that TakeBackTable can tell a lent table from a copied buffer.
  if (answer != nullptr) g_tablesOut[answer] = request;
  return answer;
}

// False means that data is not a lent table and the caller must deal with it. A wrong request code
// is counted in badFrees, but the loan still ends.
bool TakeBackTable(void* data, int request, size_t& badFrees) {
  const auto it = g_tablesOut.find(data);
  if (it == g_tablesOut.end()) return false;
  if (it->second != request) ++badFrees;
  g_tablesOut.erase(it);
  return true;
}

size_t TablesOutstanding() { return g_tablesOut.size(); }

StdoutToStderr::StdoutToStderr() {
  // Text already buffered must leave before the switch, or it would end up on stderr.
  std::fflush(stdout);
  saved_ = dup(STDOUT_FILENO);
  // If dup failed there would be no way back, so stdout is left alone and the destructor restores
  // nothing.
  if (saved_ >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
}

StdoutToStderr::~StdoutToStderr() {
  // Flushed before the restore, so that text printed during the guard's life still goes to stderr.
  std::fflush(stdout);
  if (saved_ >= 0) {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
}

}  // namespace lumo_host
