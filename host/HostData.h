// The host's side of the data protocol: answers the library's requests from the loaded files
// and takes back every buffer it handed out.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "DataDir.h"
#include "LumoCore.h"

namespace lumo_host {

struct MarketData {
  std::string code;       // GBK
  std::string name;       // GBK
  int market = 1;
  int securityType = 0;
  std::vector<KLINE_ITEM> bars;
  std::vector<KLINE_ITEM> indexBars;
  bool hasIndex = false;
  std::vector<CAPITAL_ITEM> capital;
  bool hasCapital = false;
  FINANCE_DATA finance{};
  bool hasFinance = false;
  int period = 9;                  // the period of bars and indexBars
  BarLibrary* library = nullptr;   // every security and period it holds or can build
  QUOTE_SNAPSHOT quote{};
  bool hasQuote = false;
};

// The one data source of this process (the callbacks carry no context of their own).
void InstallMarketData(const MarketData* data);

void* GetData(int request, int period, int market, const char* code, KLINE_TIME start,
              KLINE_TIME end, int* count, void* extra1, void* extra2);
void FreeData(void* data, int request);

// Buffers handed out and not yet given back, and frees of buffers never handed out or handed
// back with a request code other than the one that produced them.
size_t OutstandingBuffers();
size_t UnknownFrees();
// Every request received, in order ("request code" lines), for --trace.
const std::vector<std::string>& RequestLog();

// The main index the library asks for: "000001" on market 1, "399001" elsewhere.
const char* MainIndexCode(int market);

}  // namespace lumo_host
