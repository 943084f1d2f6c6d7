#include "BarCollector.h"

#include <algorithm>
#include <cstring>

namespace lumo_host {

void BarCollector::Add(const KLINE_ITEM& bar, long long bytesRead) {
  ++count_;
  if (firstBytes_ < 0) {
    firstBytes_ = bytesRead;
    main_.reserve(kFirst);
  }
  if (blocks_.empty() && main_.size() < main_.capacity()) {
    main_.push_back(bar);
    return;
  }
  if (!estimated_ && fileBytes_ > 0) {
    // The room for the rest of the file at the bytes per bar so far, and 2% more for lines
    // that grow (prices that gain a digit).
    estimated_ = true;
    const double perBar = static_cast<double>(bytesRead - firstBytes_) / static_cast<double>(main_.size() - 1);
    const double rest = static_cast<double>(fileBytes_ - bytesRead);
    if (perBar > 0 && rest > 0) {
      const size_t more = static_cast<size_t>(rest / perBar * 1.02) + 64;
      main_.reserve(main_.size() + more);
      main_.push_back(bar);
      return;
    }
  }
  if (blocks_.empty() || inLastBlock_ == kBlock) {
    blocks_.push_back(std::make_unique<KLINE_ITEM[]>(kBlock));
    inLastBlock_ = 0;
  }
  std::memcpy(&blocks_.back()[inLastBlock_++], &bar, sizeof bar);
}

void BarCollector::Finish(std::vector<KLINE_ITEM>& out) {
  if (blocks_.empty()) {
    // An estimate far above the bars (short lines first, long ones later) gives back its room.
    if (main_.capacity() > 2 * main_.size() + kFirst) main_.shrink_to_fit();
    out = std::move(main_);
  } else {
    std::vector<KLINE_ITEM> all;
    all.reserve(count_);
    all.insert(all.end(), main_.begin(), main_.end());
    std::vector<KLINE_ITEM>().swap(main_);
    for (size_t b = 0; b < blocks_.size(); ++b) {
      const size_t n = b + 1 == blocks_.size() ? inLastBlock_ : kBlock;
      all.insert(all.end(), blocks_[b].get(), blocks_[b].get() + n);
      blocks_[b].reset();
    }
    blocks_.clear();
    out = std::move(all);
  }
  count_ = 0;
}

}  // namespace lumo_host
