// The change notices a listener missed while it rested, kept until it
// answers again: one per record, in key order, so that the records written
// while a viewer was slow still reach it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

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

  void add(uint32_t key, int kind) {
    auto [at, added] = by_key.try_emplace(key, kind);
    // A record the viewer has not seen yet stays new when it changes again.
    if (!added && !(at->second == change_kind::added && kind == change_kind::changed)) at->second = kind;
    if (by_key.size() > max_missed_notices) by_key.erase(by_key.begin());
  }
  notice first() const { return empty() ? notice{} : notice{by_key.begin()->first, by_key.begin()->second}; }
  // Drops a notice once told, unless it changed meanwhile.
  void told(const notice& n) {
    auto at = by_key.find(n.key);
    if (at != by_key.end() && at->second == n.kind) by_key.erase(at);
  }

 private:
  std::map<uint32_t, int> by_key;
};
