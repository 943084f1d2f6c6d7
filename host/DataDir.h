// A folder of bar files, one per security and period, that the stand-in answers requests for
// bars (1) and security identity (64) from.
//
// File names: <market><code>.<period>.csv, where market is "sh" (market 1), "sz" (market 0) or
// "m<N>_" for any other market N, code is the security code (letters, digits and '_', at most
// 16 bytes) and period one of tick, min1, min3, min5, min15, min30, min60, min120, day, week,
// month, season, halfyear, year. The files use the bar layout of CsvData.h. A period without a
// file of its own is built from the longest shorter period that has one (BarRegrouping.h).
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "LumoCore.h"

namespace lumo_host {

class BarLibrary {
 public:
  // Uses the folder (checked to exist); false with a message otherwise.
  bool OpenFolder(const std::string& folder, std::string& error);
  bool HasFolder() const { return !m_folder.empty(); }

  // Bars the caller holds (the files given on the command line), used before the folder. They
  // are not copied: the caller keeps them, unchanged, while the library is used.
  void Add(int market, const std::string& code, int period, const std::vector<KLINE_ITEM>& bars);

  // The bars of a security at a period: held or read from the folder, or regrouped from a
  // shorter period (itself held, read or regrouped). False when there are none (or the code
  // cannot name a file). A file that is there but cannot be read (a bad file, a folder, a
  // dangling link) is reported once on standard error, with its line and column, and
  // counts as absent.
  // The bars themselves (null when there are none), valid while the library lives.
  const std::vector<KLINE_ITEM>* Find(int market, const std::string& code, int period);
  // A copy of them.
  bool Find(int market, const std::string& code, int period, std::vector<KLINE_ITEM>& out);

  // Whether any bars of the security are held or in the folder (request 64).
  bool Knows(int market, const std::string& code) const;

  // The file name of a series ("" when the code holds a character a file name may not).
  static std::string FileName(int market, const std::string& code, int period);

 private:
  using Key = std::tuple<int, std::string, int>;
  const std::vector<KLINE_ITEM>* Exact(int market, const std::string& code, int period);

  std::string m_folder;
  std::map<Key, const std::vector<KLINE_ITEM>*> m_given;  // the caller's
  std::map<Key, std::vector<KLINE_ITEM>> m_held;          // read from the folder or regrouped
  std::map<Key, bool> m_missing;  // files looked for and absent (or unreadable)
};

}  // namespace lumo_host
