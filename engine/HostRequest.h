// One creation's conversation with the host: asking for data by request code and handing the
// buffers back.
#pragma once

#include <string>

#include "CoreState.h"
#include "KLineData.h"

class HostRequest {
 public:
  HostRequest(GetDataCallback getData, FreeDataCallback freeData, int market, std::string code,
              KLINE_TIME start, KLINE_TIME end, void* extra1, void* extra2);

  // Asks the host for one request. The count is set to 0 before the call, and a negative
  // answer reads as 0, so no host answer can make the engine read past a buffer. Without a
  // get-data callback the answer is null with a count of 0.
  void* Ask(int request, int period, const char* code, int market);
  // Ask with the engine's own code and market.
  void* Ask(int request, int period) { return Ask(request, period, m_code.c_str(), m_market); }

  // The count the host wrote for the last request (never negative).
  int Count() const { return m_count; }

  // Hands a buffer back with its request code. Null buffers are handed back too where the
  // protocol says so; without a free callback nothing happens.
  void Release(void* data, int request) const;

  GetDataCallback GetData() const { return m_getData; }
  FreeDataCallback FreeData() const { return m_freeData; }

 private:
  GetDataCallback m_getData;
  FreeDataCallback m_freeData;
  int m_market;
  std::string m_code;
  KLINE_TIME m_start;
  KLINE_TIME m_end;
  void* m_extra1;
  void* m_extra2;
  int m_count = 0;
};
