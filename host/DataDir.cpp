#include "DataDir.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "BarRegrouping.h"
#include "CsvData.h"

namespace lumo_host {
namespace {

const char* const kPeriodWords[] = {"tick", "min1", "min3",   "min5",     "min15", "min30",
                                    "min60", "min120", nullptr, "day",   "week",     "month",
                                    "season", "halfyear", "year"};
constexpr int kPeriodWordCount = static_cast<int>(sizeof kPeriodWords / sizeof kPeriodWords[0]);

bool PlainCode(const std::string& code) {
  if (code.empty() || code.size() > 16) return false;
  for (char c : code) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string MarketPrefix(int market) {
  if (market == 1) return "sh";
  if (market == 0) return "sz";
  return "m" + std::to_string(market) + "_";
}

}  // namespace

std::string BarLibrary::FileName(int market, const std::string& code, int period) {
  if (!PlainCode(code) || market < 0 || period < 0 || period >= kPeriodWordCount ||
      kPeriodWords[period] == nullptr) {
    return "";
  }
  return MarketPrefix(market) + code + "." + kPeriodWords[period] + ".csv";
}

bool BarLibrary::OpenFolder(const std::string& folder, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    error = folder + ": not a folder";
    return false;
  }
  m_folder = folder;
  return true;
}

void BarLibrary::Add(int market, const std::string& code, int period, std::vector<KLINE_ITEM> bars) {
  m_held[Key{market, code, period}] = std::move(bars);
}

bool BarLibrary::Exact(int market, const std::string& code, int period, std::vector<KLINE_ITEM>& out) {
  const Key key{market, code, period};
  if (auto it = m_held.find(key); it != m_held.end()) {
    out = it->second;
    return true;
  }
  if (m_folder.empty() || m_missing.count(key) != 0) return false;
  const std::string name = FileName(market, code, period);
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::path(m_folder) / name;
  if (name.empty() || !std::filesystem::is_regular_file(path, ec)) {
    m_missing[key] = true;
    return false;
  }
  std::vector<KLINE_ITEM> bars;
  std::string error;
  if (!ReadBarsCsv(path.string(), bars, error)) {
    std::fprintf(stderr, "lumo: %s\n", error.c_str());
    m_missing[key] = true;
    return false;
  }
  m_held[key] = bars;
  out = std::move(bars);
  return true;
}

bool BarLibrary::Find(int market, const std::string& code, int period, std::vector<KLINE_ITEM>& out) {
  if (Exact(market, code, period, out)) return true;
  // The longest shorter period that has bars, of its own or built in turn from shorter ones
  // (weeks from days built from minutes), and groups into this one. Each step goes to a
  // strictly shorter period, so the search ends.
  for (int from = kPeriodWordCount - 1; from >= 0; --from) {
    if (from == period || !CanRegroup(from, period)) continue;
    std::vector<KLINE_ITEM> source;
    if (!Find(market, code, from, source)) continue;
    std::vector<KLINE_ITEM> grouped;
    if (!RegroupBars(source, from, period, grouped)) continue;
    m_held[Key{market, code, period}] = grouped;
    out = std::move(grouped);
    return true;
  }
  return false;
}

bool BarLibrary::Knows(int market, const std::string& code) const {
  for (const auto& [key, bars] : m_held) {
    if (std::get<0>(key) == market && std::get<1>(key) == code) return true;
  }
  if (m_folder.empty()) return false;
  for (int p = 0; p < kPeriodWordCount; ++p) {
    const std::string name = FileName(market, code, p);
    std::error_code ec;
    if (!name.empty() && std::filesystem::is_regular_file(std::filesystem::path(m_folder) / name, ec)) return true;
  }
  return false;
}

}  // namespace lumo_host
