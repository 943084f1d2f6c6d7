// A recording stand-in for the terminal behind the data callbacks: it answers every request
// code from its tables, records each request with its arguments and the count it found on
// entry, hands out heap copies and records every buffer it gets back, so tests can check the
// request sequence and that every buffer comes back exactly once.
//
// The callbacks are plain functions, so the host in use is per thread (FakeHost::Scope).
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CoreState.h"
#include "HostTables.h"
#include "KLineData.h"

namespace enginetest {

struct RecordedRequest {
  int request;
  int period;
  int market;
  std::string code;
  KLINE_TIME start;
  KLINE_TIME end;
  int countOnEntry;
  void* extra1;
  void* extra2;
};

struct FreedBuffer {
  void* data;
  int request;
};

class FakeHost {
 public:
  // Answers of request 1 by security code; a code without an entry answers null.
  std::map<std::string, std::vector<KLINE_ITEM>> bars;
  // Answers of request 1 by (code, period); looked up before `bars`.
  std::map<std::pair<std::string, int>, std::vector<KLINE_ITEM>> barsByPeriod;
  std::optional<std::vector<CAPITAL_ITEM>> capital;
  std::optional<int> capitalCount;  // overrides the count written for request 2
  std::optional<FINANCE_DATA> finance;
  std::optional<QUOTE_SNAPSHOT> quote;
  std::optional<STOCK_INFO> stockInfo;
  // When set, request 64 is answered only for these (market, code) pairs.
  std::optional<std::set<std::pair<int, std::string>>> knownSecurities;
  int request16Count = 0;
  bool request16Buffer = false;  // answer request 16 with a buffer the engine must not touch
  int timeOfDay = 0;
  HOST_VECTOR* pfinList = nullptr;  // host-owned, never handed back
  bool blockTable = false;          // answer request 512 with a table
  bool underlyingTable = false;     // answer request 2048 with a table
  int32_t blockTableSize = 7;       // the element count of the map
  int32_t underlyingTableSize = 3;
  // Written as the count of every answer when set (a host that writes garbage).
  std::optional<int> forcedCount;
  // Leaves the count alone (a host that never writes it).
  bool neverWriteCount = false;

  std::vector<RecordedRequest> requests;
  std::vector<FreedBuffer> freed;
  std::vector<std::string> faults;  // unknown or repeated frees, buffers freed that must not be

  // Makes this host the one the callbacks answer on the calling thread.
  class Scope {
   public:
    explicit Scope(FakeHost& host) : m_previous(Current()) { Current() = &host; }
    ~Scope() { Current() = m_previous; }

   private:
    FakeHost* m_previous;
  };

  static GetDataCallback GetData() { return &FakeHost::OnGetData; }
  static FreeDataCallback FreeData() { return &FakeHost::OnFreeData; }

  // Request codes in the order asked.
  std::vector<int> RequestCodes() const {
    std::vector<int> codes;
    for (const RecordedRequest& r : requests) codes.push_back(r.request);
    return codes;
  }
  // Request codes of the freed buffers, null ones included, in order.
  std::vector<int> FreedCodes() const {
    std::vector<int> codes;
    for (const FreedBuffer& f : freed) codes.push_back(f.request);
    return codes;
  }
  int NullFrees(int request) const {
    int n = 0;
    for (const FreedBuffer& f : freed)
      if (f.data == nullptr && f.request == request) ++n;
    return n;
  }
  // Buffers handed out that must come back and have not.
  size_t Outstanding() const { return m_mustReturn.size(); }
  bool WasFreed(const void* p) const {
    for (const FreedBuffer& f : freed)
      if (f.data == p) return true;
    return false;
  }
  // Tables the host handed out (request 512 / 2048) that are still with the library.
  size_t TablesOutstanding() const { return m_tables.size(); }
  bool OwnsTable(const void* p) const { return m_tables.count(const_cast<void*>(p)) != 0; }

 private:
  static FakeHost*& Current() {
    thread_local FakeHost* current = nullptr;
    return current;
  }

  template <class T>
  void* HandOut(const T* data, size_t count, int request, bool mustReturn) {
    auto block = std::make_unique<unsigned char[]>(count * sizeof(T) + 16);
    if (count > 0) std::memcpy(block.get(), data, count * sizeof(T));
    void* p = block.get();
    m_live[p] = std::move(block);
    if (mustReturn) m_mustReturn[p] = request;
    return p;
  }

  void* MakeTable(int request, int32_t size) {
    // A map of `size` entries without records. The block table's handle is a word holding the
    // map's address; the underlying table's handle is the map itself.
    if (request == 2048) {
      auto map = std::make_shared<UNDERLYING_TABLE_MAP>();
      for (int32_t i = 0; i < size; ++i) (*map)[std::string("F").append(std::to_string(i))] = nullptr;
      void* address = map.get();
      m_maps[address] = map;
      m_tables[address] = request;
      return address;
    }
    auto map = std::make_shared<BLOCK_TABLE_MAP>();
    for (int32_t i = 0; i < size; ++i) (*map)["001" + std::to_string(600000 + i)] = nullptr;
    auto handle = std::make_unique<unsigned char[]>(sizeof(void*));
    BLOCK_TABLE_HANDLE mapAddress = map.get();
    std::memcpy(handle.get(), &mapAddress, sizeof(void*));
    m_maps[mapAddress] = map;
    void* h = handle.get();
    m_live[h] = std::move(handle);
    m_tables[h] = request;
    return h;
  }

  void* Answer(int request, int period, int market, const std::string& code, int* count) {
    switch (request) {
      case 1: {
        auto byPeriod = barsByPeriod.find({code, period});
        if (byPeriod != barsByPeriod.end()) {
          *count = static_cast<int>(byPeriod->second.size());
          return HandOut(byPeriod->second.data(), byPeriod->second.size(), request, true);
        }
        auto it = bars.find(code);
        if (it == bars.end()) return nullptr;
        *count = static_cast<int>(it->second.size());
        return HandOut(it->second.data(), it->second.size(), request, true);
      }
      case 2:
        if (!capital) return nullptr;
        *count = capitalCount ? *capitalCount : static_cast<int>(capital->size());
        return HandOut(capital->data(), capital->size(), request, true);
      case 4:
        return finance ? HandOut(&*finance, 1, request, true) : nullptr;
      case 8:
        return quote ? HandOut(&*quote, 1, request, true) : nullptr;
      case 16: {
        *count = request16Count;
        if (!request16Buffer) return nullptr;
        const char junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        void* p = HandOut(junk, 8, request, false);
        m_neverReturn.insert(p);
        return p;
      }
      case 32:
        *count = timeOfDay;
        return nullptr;
      case 64:
        if (knownSecurities && knownSecurities->count({market, code}) == 0) return nullptr;
        return stockInfo ? HandOut(&*stockInfo, 1, request, true) : nullptr;
      case 256:
        return pfinList;
      case 512:
        return blockTable ? MakeTable(request, blockTableSize) : nullptr;
      case 2048:
        return underlyingTable ? MakeTable(request, underlyingTableSize) : nullptr;
      default:
        return nullptr;
    }
  }

  static void* OnGetData(int request, int period, int market, const char* code, KLINE_TIME start,
                         KLINE_TIME end, int* count, void* extra1, void* extra2) {
    FakeHost* host = Current();
    if (host == nullptr) return nullptr;
    const int entry = count != nullptr ? *count : -999;
    host->requests.push_back(
        RecordedRequest{request, period, market, code != nullptr ? code : "<null>", start, end, entry, extra1, extra2});
    int written = count != nullptr ? *count : 0;
    void* answer = host->Answer(request, period, market, code != nullptr ? code : "", &written);
    if (count != nullptr && !host->neverWriteCount) *count = host->forcedCount ? *host->forcedCount : written;
    return answer;
  }

  static void OnFreeData(void* data, int request) {
    FakeHost* host = Current();
    if (host == nullptr) return;
    host->freed.push_back(FreedBuffer{data, request});
    if (data == nullptr) return;
    if (host->m_neverReturn.count(data) != 0) host->faults.push_back("a buffer that is never handed back came back");
    auto table = host->m_tables.find(data);
    if (table != host->m_tables.end()) {
      if (table->second != request) host->faults.push_back("a table came back with the wrong request code");
      host->m_tables.erase(table);
      return;
    }
    auto it = host->m_mustReturn.find(data);
    if (it == host->m_mustReturn.end()) {
      host->faults.push_back("unknown or repeated free of request " + std::to_string(request));
      return;
    }
    if (it->second != request) host->faults.push_back("a buffer came back with the wrong request code");
    host->m_mustReturn.erase(it);
  }

  std::map<void*, std::unique_ptr<unsigned char[]>> m_live;
  std::map<void*, std::shared_ptr<void>> m_maps;  // the table maps handed out
  std::map<void*, int> m_mustReturn;
  std::map<void*, int> m_tables;
  std::set<void*> m_neverReturn;
};

}  // namespace enginetest
