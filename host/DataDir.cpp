#include "DataDir.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "BarRegrouping.h"
#include "CsvData.h"
#include "PeriodWords.h"

namespace lumo_host {
namespace {

bool PlainCode(const std::string& code) {
  if (code.empty() || code.size() > 16) return false;
  for (char c : code) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Appended piece by piece: GCC 12 warns (-Wrestrict) about its own inlined copies in chains
// of operator+ on temporaries.
void AppendMarketPrefix(std::string& out, int market) {
  if (market == 1) {
    out.append("sh");
  } else if (market == 0) {
    out.append("sz");
  } else {
    out.append(1, 'm').append(std::to_string(market)).append(1, '_');
  }
}

// Whether anything (a file, a folder, a dangling link) has the name.
bool Exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

std::string BarLibrary::FileName(int market, const std::string& code, int period) {
  const char* word = PeriodWord(period);
  if (!PlainCode(code) || market < 0 || word == nullptr) return "";
  std::string name;
  AppendMarketPrefix(name, market);
  name.append(code).append(1, '.').append(word).append(".csv");
  return name;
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

void BarLibrary::Add(int market, const std::string& code, int period, const std::vector<KLINE_ITEM>& bars) {
  const Key key{market, code, period};
  m_given[key] = &bars;
  m_held.erase(key);  // a copy read from the folder before is no longer needed
}

const std::vector<KLINE_ITEM>* BarLibrary::Exact(int market, const std::string& code, int period) {
  const Key key{market, code, period};
  if (auto it = m_given.find(key); it != m_given.end()) return it->second;
  if (auto it = m_held.find(key); it != m_held.end()) return &it->second;
  if (m_folder.empty() || m_missing.count(key) != 0) return nullptr;
  const std::string name = FileName(market, code, period);
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::path(m_folder) / name;
  if (name.empty() || !Exists(path)) {
    m_missing[key] = true;
    return nullptr;
  }
  // A name that is there but cannot be read (a folder, a dangling link, a pipe that would
  // block, a bad file) is reported on standard error, once, and counts as absent.
  std::vector<KLINE_ITEM> bars;
  std::string error;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = path.string() + ": cannot read the file (not a regular file)";
  } else {
    ReadBarsCsv(path.string(), bars, error);
  }
  if (!error.empty()) {
    std::fprintf(stderr, "lumo: %s\n", error.c_str());
    m_missing[key] = true;
    return nullptr;
  }
  return &(m_held[key] = std::move(bars));
}

const std::vector<KLINE_ITEM>* BarLibrary::Find(int market, const std::string& code, int period) {
  if (const std::vector<KLINE_ITEM>* bars = Exact(market, code, period)) return bars;
  // The longest shorter period that has bars, of its own or built in turn from shorter ones
  // (weeks from days built from minutes), and groups into this one. Each step goes to a
  // strictly shorter period, so the search ends.
  for (int from = kPeriodWordCount - 1; from >= 0; --from) {
    if (from == period || !CanRegroup(from, period)) continue;
    const std::vector<KLINE_ITEM>* source = Find(market, code, from);
    if (source == nullptr) continue;
    std::vector<KLINE_ITEM> grouped;
    if (!RegroupBars(*source, from, period, grouped)) continue;
    return &(m_held[Key{market, code, period}] = std::move(grouped));
  }
  return nullptr;
}

bool BarLibrary::Find(int market, const std::string& code, int period, std::vector<KLINE_ITEM>& out) {
  const std::vector<KLINE_ITEM>* bars = Find(market, code, period);
  if (bars == nullptr) return false;
  out = *bars;
  return true;
}

bool BarLibrary::Knows(int market, const std::string& code) const {
  for (const auto& [key, bars] : m_given) {
    if (std::get<0>(key) == market && std::get<1>(key) == code) return true;
  }
  for (const auto& [key, bars] : m_held) {
    if (std::get<0>(key) == market && std::get<1>(key) == code) return true;
  }
  if (m_folder.empty()) return false;
  for (int p = 0; p < kPeriodWordCount; ++p) {
    const std::string name = FileName(market, code, p);
    if (!name.empty() && Exists(std::filesystem::path(m_folder) / name)) return true;
  }
  return false;
}

}  // namespace lumo_host
