/*
 * Answers the library's data requests from one installed MarketData and keeps account of what it
 * gave away. GetData logs the request, picks the source and passes copies out through HandOut,
 * which records each buffer with its request code; FreeData uses that record to release it. The
 * tables of HostTableFiles are lent instead of copied and have their own record, which FreeData
 * asks first. All state is global and has no lock, so calls must not overlap.
 */
#include "HostData.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "HostTableFiles.h"
#include "IndexCoverage.h"
#include "TextEdge.h"

namespace lumo_host {
namespace {

// Not owned: the installed data must outlive the requests made on it. While it is null, requests
// are logged and answered with null and a count of 0.
const MarketData* g_data = nullptr;
std::map<void*, int> g_handedOut;  // buffer -> request code
size_t g_unknownFrees = 0;  // frees of buffers never handed out, or with another request code
std::vector<std::string> g_log;

// Copies the items into a malloc block that FreeData later releases with free, so T must be a type
// that memcpy can copy. No items gives null and no record.
template <class T>
void* HandOut(const T* items, size_t count, int request) {
  if (count == 0) return nullptr;
  void* block = std::malloc(sizeof(T) * count);
  if (block == nullptr) return nullptr;
  std::memcpy(block, items, sizeof(T) * count);
  g_handedOut[block] = request;
  return block;
}

// The time as the digits HHMMSS: 14:30:05 gives (14 * 100 + 30) * 100 + 5 = 143005.
int TimeOfDay(const KLINE_ITEM& bar) {
  const KLINE_TIME t = bar.time;
  return (int{t.hour} * 100 + int{t.minute}) * 100 + int{t.second};
}

}  // namespace

const char* MainIndexCode(int market) { return market == 1 ? "000001" : "399001"; }

void InstallMarketData(const MarketData* data) { g_data = data; }

void* GetData(int request, int period, int market, const char* code, KLINE_TIME, KLINE_TIME,
              int* count, void*, void*) {
  // A null code is treated as an empty one. The code stays in GBK for the comparisons below and is
  // converted just for the log.
  const std::string_view asked = code != nullptr ? code : "";
  g_log.push_back("request " + std::to_string(request) + " period " + std::to_string(period) +
                  " market " + std::to_string(market) + " code " + GbkToUtf8(asked));
  int written = 0;
  void* result = nullptr;
  if (g_data != nullptr) {
    const MarketData& d = *g_data;
    switch (request) {
      case REQ_KLINE:
        // The library is asked first, so bars it finds win over the loaded bars and index.
        if (const std::vector<KLINE_ITEM>* found =
                d.library != nullptr ? d.library->Find(market, std::string(asked), period) : nullptr) {
          result = HandOut(found->data(), found->size(), request);
          written = static_cast<int>(found->size());
        } else if (d.library != nullptr && d.library->HasFolder()) {
          // A folder of bar files answers only what it holds or can build.
        } else if (asked == d.code && market == d.market) {
          result = HandOut(d.bars.data(), d.bars.size(), request);
          written = static_cast<int>(d.bars.size());
        } else if (d.hasIndex && asked == MainIndexCode(market)) {
          result = HandOut(d.indexBars.data(), d.indexBars.size(), request);
          written = static_cast<int>(d.indexBars.size());
        }
        // The main index of the engine's market, as a creator asks for it: how well it covers
        // the security's bars (for the warning after the engine is made).
        if (asked == MainIndexCode(d.market) && market == d.market) {
          NoteIndexAnswer(d.bars, d.code, std::string(asked), static_cast<const KLINE_ITEM*>(result),
                          static_cast<size_t>(written));
        }
        break;
      case REQ_CAPITAL:
        if (d.hasCapital) {
          result = HandOut(d.capital.data(), d.capital.size(), request);
          written = static_cast<int>(d.capital.size());
        }
        break;
      case REQ_FINANCE:
        if (d.hasFinance) result = HandOut(&d.finance, 1, request);
        break;
      case REQ_QUOTE:
        if (d.hasQuote) result = HandOut(&d.quote, 1, request);
        break;
      case REQ_TIME_OF_DAY:
        // This answer travels in the count alone; the returned pointer stays null.
        written = d.bars.empty() ? 0 : TimeOfDay(d.bars.back());
        break;
      case REQ_STOCK_INFO: {
        STOCK_INFO info;
        // The zero fill matters twice: strncpy copies at most size - 1 bytes, so the last byte
        // stays a terminator, and fields not set below, such as the name of another security, read
        // as empty.
        std::memset(&info, 0, sizeof info);
        const bool self = asked == d.code && market == d.market;
        if (!self && d.library != nullptr && d.library->HasFolder()) {
          // Another security: known when the folder has bars of it.
          if (!d.library->Knows(market, std::string(asked))) break;
          std::strncpy(info.code, std::string(asked).c_str(), sizeof info.code - 1);
          info.market = static_cast<uint32_t>(market);
          result = HandOut(&info, 1, request);
          break;
        }
        info.securityType = static_cast<uint8_t>(d.securityType);
        std::strncpy(info.code, d.code.c_str(), sizeof info.code - 1);
        std::strncpy(info.name, d.name.c_str(), sizeof info.name - 1);
        info.market = static_cast<uint32_t>(d.market);
        result = HandOut(&info, 1, request);
        break;
      }
      case REQ_BLOCK_TABLE:
      case REQ_UNDERLYING_TABLE:
        result = AnswerTableRequest(request);
        break;
      default:  // host count and finance series: none here
        break;
    }
  }
  if (count != nullptr) *count = written;
  return result;
}

void FreeData(void* data, int request) {
  if (data == nullptr) return;
  // Must come before the lookup below: a lent table is not a malloc block and must not reach free.
  if (TakeBackTable(data, request, g_unknownFrees)) return;
  const auto it = g_handedOut.find(data);
  if (it == g_handedOut.end()) {
    // An unknown pointer is counted but not freed, since nothing shows that it came from HandOut.
    ++g_unknownFrees;
    return;
  }
  // A wrong request code is counted, yet the buffer is still released, so it does not also show up
  // as outstanding.
  if (it->second != request) ++g_unknownFrees;
  // The free comes before the erase because erasing invalidates the iterator that holds the
  // pointer.
  std::free(it->first);
  g_handedOut.erase(it);
}

size_t OutstandingBuffers() { return g_handedOut.size() + TablesOutstanding(); }
size_t UnknownFrees() { return g_unknownFrees; }
const std::vector<std::string>& RequestLog() { return g_log; }

}  // namespace lumo_host
