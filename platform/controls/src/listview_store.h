#pragma once
// The rows of a list view: a sequence of item pointers kept in blocks of at
// most a few thousand, so that finding, inserting and removing the item at an
// index cost a search over the block starts plus a move inside one block,
// whatever the number of items.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace ctl {
namespace lv {

struct Cell {
  std::string text;
  bool callback = false;  // the parent supplies the text (LPSTR_TEXTCALLBACK)
};

struct Item {
  Cell label;
  std::vector<Cell> sub;  // sub-items 1..n
  int image = 0;
  UINT state = 0;
  LPARAM lParam = 0;
  int indent = 0;
};

class Store {
 public:
  ~Store() { clear(); }
  int size() const { return n_; }
  Item* at(int i) {
    size_t b;
    int off;
    locate(i, b, off);
    return blocks_[b][off];
  }
  void insert(int i, Item* it) {
    if (blocks_.empty() || (i == n_ && (int)blocks_.back().size() >= kMax)) {
      blocks_.emplace_back();
      starts_.push_back(n_);
    }
    size_t b;
    int off;
    if (i == n_) {
      b = blocks_.size() - 1;
      off = (int)blocks_[b].size();
    } else {
      locate(i, b, off);
    }
    auto& blk = blocks_[b];
    blk.insert(blk.begin() + off, it);
    ++n_;
    if ((int)blk.size() > kMax) {
      std::vector<Item*> tail(blk.begin() + blk.size() / 2, blk.end());
      blk.resize(blk.size() / 2);
      blocks_.insert(blocks_.begin() + b + 1, std::move(tail));
      starts_.insert(starts_.begin() + b + 1, 0);
    }
    dirty_ = std::min(dirty_, b + 1);
  }
  Item* erase(int i) {
    size_t b;
    int off;
    locate(i, b, off);
    auto& blk = blocks_[b];
    Item* it = blk[off];
    blk.erase(blk.begin() + off);
    --n_;
    if (blk.empty()) {
      blocks_.erase(blocks_.begin() + b);
      starts_.erase(starts_.begin() + b);
      dirty_ = std::min(dirty_, b);
    } else {
      dirty_ = std::min(dirty_, b + 1);
    }
    return it;
  }
  // Takes every item out, in order (the caller owns them).
  std::vector<Item*> take() {
    std::vector<Item*> out;
    out.reserve(n_);
    for (auto& blk : blocks_) out.insert(out.end(), blk.begin(), blk.end());
    blocks_.clear();
    starts_.clear();
    n_ = 0;
    dirty_ = 0;
    return out;
  }
  // Replaces the contents by `items`, in order.
  void assign(const std::vector<Item*>& items) {
    blocks_.clear();
    starts_.clear();
    for (size_t k = 0; k < items.size(); k += kMax / 2) {
      size_t e = std::min(items.size(), k + kMax / 2);
      blocks_.emplace_back(items.begin() + k, items.begin() + e);
      starts_.push_back((int)k);
    }
    n_ = (int)items.size();
    dirty_ = blocks_.size();
  }
  void clear() {
    for (Item* it : take()) delete it;
  }

 private:
  static const int kMax = 2048;
  std::vector<std::vector<Item*>> blocks_;
  std::vector<int> starts_;  // index of each block's first item; valid below dirty_
  size_t dirty_ = 0;
  int n_ = 0;

  void locate(int i, size_t& b, int& off) {
    if (dirty_ < blocks_.size()) {
      for (size_t k = dirty_; k < blocks_.size(); ++k)
        starts_[k] = k == 0 ? 0 : starts_[k - 1] + (int)blocks_[k - 1].size();
    }
    dirty_ = blocks_.size();
    b = size_t(std::upper_bound(starts_.begin(), starts_.end(), i) - starts_.begin()) - 1;
    off = i - starts_[b];
  }
};

}  // namespace lv
}  // namespace ctl
