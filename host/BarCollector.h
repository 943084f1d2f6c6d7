// The bars of a file as they are read, held in little more memory than the bars themselves.
//
// After the first bars, the room for all of them is reserved once from the file's length and
// the bytes per bar so far; bars beyond that estimate go to fixed blocks that are joined to the
// others at the end. So a file of lines of even length takes one array of its bars (a few
// per cent spare), and any file at most twice its bars, never the three times of an array that
// doubles.
#pragma once

#include <memory>
#include <vector>

#include "LumoCore.h"

namespace lumo_host {

class BarCollector {
 public:
  // fileBytes: the file's length (-1 when unknown: a pipe).
  explicit BarCollector(long long fileBytes) : fileBytes_(fileBytes) {}

  // One more bar; bytesRead is how much of the file the lines up to it take up.
  void Add(const KLINE_ITEM& bar, long long bytesRead);
  size_t Count() const { return count_; }
  // Every bar in order, in one array (which the collector no longer holds).
  void Finish(std::vector<KLINE_ITEM>& out);

 private:
  static constexpr size_t kFirst = 1024;   // bars read before the estimate
  static constexpr size_t kBlock = 16384;  // bars per block beyond it

  long long fileBytes_;
  long long firstBytes_ = -1;  // bytes read before the first bar (the header)
  size_t count_ = 0;
  bool estimated_ = false;
  std::vector<KLINE_ITEM> main_;
  std::vector<std::unique_ptr<KLINE_ITEM[]>> blocks_;
  size_t inLastBlock_ = 0;
};

}  // namespace lumo_host
