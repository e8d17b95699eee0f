// The change notices a listener missed while it rested, kept until it
// answers again: one per record, in key order, so that the records written
// while a viewer was slow still reach it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "interfaces/log_access_protocol.h"

// A viewer that never answers again must not hold the writer's memory:
// beyond this many records the oldest notices go.
constexpr size_t max_missed_notices = 10000;

class missed_notices {
 public:
  struct notice {
    uint32_t key = 0;
    int kind = 0;
  };

  bool empty() const { return by_key.empty(); }
  size_t size() const { return by_key.size(); }

  // Records come mostly in key order: a new key is one step at the end, on
  // the writer's path while a viewer hangs.
  void add(uint32_t key, int kind) {
    if (by_key.empty() || by_key.back().key < key) {
      by_key.push_back(notice{key, kind});
    } else if (auto at = find(key); at != by_key.end() && at->key == key) {
      // A record the viewer has not seen yet stays new when it changes again.
      if (!(at->kind == change_kind::added && kind == change_kind::changed)) at->kind = kind;
    } else {
      by_key.insert(at, notice{key, kind});
    }
    if (by_key.size() > max_missed_notices) by_key.pop_front();
  }
  notice first() const { return empty() ? notice{} : by_key.front(); }
  // Drops a notice once told, unless it changed meanwhile.
  void told(const notice& n) {
    auto at = find(n.key);
    if (at != by_key.end() && at->key == n.key && at->kind == n.kind) by_key.erase(at);
  }

 private:
  // The first notice whose key is not below key.
  std::deque<notice>::iterator find(uint32_t key) {
    return std::lower_bound(by_key.begin(), by_key.end(), key,
                            [](const notice& n, uint32_t k) { return n.key < k; });
  }
  std::deque<notice> by_key;  // in key order
};
