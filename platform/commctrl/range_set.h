// A set of item indexes kept as disjoint ranges, so that selecting all of
// ten million owner-data rows costs one entry, not ten million.
#pragma once

#include <cstdint>
#include <iterator>
#include <map>

namespace hb::lv {

class range_set {
 public:
  bool contains(int i) const {
    auto it = ranges_.upper_bound(i);
    if (it == ranges_.begin()) return false;
    --it;
    return i <= it->second;
  }
  int64_t count() const { return count_; }
  bool empty() const { return ranges_.empty(); }
  void clear() {
    ranges_.clear();
    count_ = 0;
  }

  // Adds [a, b].
  void add(int a, int b) {
    if (a > b) return;
    remove(a, b);
    auto it = ranges_.upper_bound(a);
    if (it != ranges_.begin()) {
      auto prev = std::prev(it);
      if (prev->second + 1 == a) {
        a = prev->first;
        count_ -= prev->second - prev->first + 1;
        ranges_.erase(prev);
      }
    }
    it = ranges_.find(b + 1);
    if (it != ranges_.end()) {
      b = it->second;
      count_ -= it->second - it->first + 1;
      ranges_.erase(it);
    }
    ranges_[a] = b;
    count_ += static_cast<int64_t>(b) - a + 1;
  }

  // Removes [a, b].
  void remove(int a, int b) {
    if (a > b || ranges_.empty()) return;
    auto it = ranges_.upper_bound(a);
    if (it != ranges_.begin()) --it;
    while (it != ranges_.end() && it->first <= b) {
      int s = it->first, e = it->second;
      if (e < a) {
        ++it;
        continue;
      }
      count_ -= static_cast<int64_t>(e) - s + 1;
      it = ranges_.erase(it);
      if (s < a) {
        ranges_[s] = a - 1;
        count_ += static_cast<int64_t>(a) - s;
      }
      if (e > b) {
        ranges_[b + 1] = e;
        count_ += static_cast<int64_t>(e) - b;
        break;
      }
    }
  }

  // First member after i (i may be -1); -1 when none.
  int next_after(int i) const {
    int want = i + 1;
    auto it = ranges_.upper_bound(want);
    if (it != ranges_.begin()) {
      auto prev = std::prev(it);
      if (want <= prev->second) return want;
    }
    return it == ranges_.end() ? -1 : it->first;
  }
  // Last member before i; -1 when none.
  int prev_before(int i) const {
    int want = i - 1;
    if (want < 0) return -1;
    auto it = ranges_.upper_bound(want);
    if (it == ranges_.begin()) return -1;
    --it;
    return want <= it->second ? want : it->second;
  }

  // An index inserted at i: members at or above i move up by one.
  void shift_insert(int i) { shift(i, +1); }
  // The index i removed: it leaves the set and members above move down.
  void shift_erase(int i) {
    remove(i, i);
    shift(i + 1, -1);
  }
  // Drops everything at or above n.
  void truncate(int n) { remove(n, INT32_MAX); }

  const std::map<int, int>& ranges() const { return ranges_; }

 private:
  void shift(int from, int by) {
    std::map<int, int> out;
    int64_t n = count_;
    for (auto [s, e] : ranges_) {
      if (e < from) {
        out[s] = e;
      } else if (s >= from) {
        out[s + by] = e + by;
      } else {
        // Straddles the point: split (insert) or keep joined (erase).
        if (by > 0) {
          out[s] = from - 1;
          out[from + by] = e + by;
        } else {
          out[s] = e + by;
        }
      }
    }
    ranges_.clear();
    count_ = 0;
    for (auto [s, e] : out) add(s, e);
    (void)n;
  }

  std::map<int, int> ranges_;
  int64_t count_ = 0;
};

}  // namespace hb::lv
