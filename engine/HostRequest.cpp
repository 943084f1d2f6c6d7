/*
 * Keeps the callbacks, security, time range and extra pointers of one creation together, so that
 * each request needs only its code and period. Ask records the count belonging to its answer, so
 * Count must be read before the next Ask.
 */
#include "engine/HostRequest.h"

#include <utility>

HostRequest::HostRequest(GetDataCallback getData, FreeDataCallback freeData, int market,
                         std::string code, KLINE_TIME start, KLINE_TIME end, void* extra1,
                         void* extra2)
    : m_getData(getData),
      m_freeData(freeData),
      m_market(market),
      m_code(std::move(code)),
      m_start(start),
      m_end(end),
      m_extra1(extra1),
      m_extra2(extra2) {}

void* HostRequest::Ask(int request, int period, const char* code, int market) {
  int count = 0;
  void* data = nullptr;
  // A null code is passed to the host as an empty string.
  if (m_getData != nullptr)
    data = m_getData(request, period, market, code != nullptr ? code : "", m_start, m_end, &count,
                     m_extra1, m_extra2);
  m_count = count < 0 ? 0 : count;
  return data;
}

void HostRequest::Release(void* data, int request) const {
  if (m_freeData != nullptr) m_freeData(data, request);
}
