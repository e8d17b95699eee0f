// The requests that wait for the log-access server, queued per sending
// process and taken in turn, one process after the other, so that however
// many viewers flood, another's request waits for no more than one request
// of each other process. Used by the engine's log access.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>

template <typename Task>
class request_turns {
 public:
  // in_all is the queue's whole, which the processes that wait share, up
  // to per_process each.
  request_turns(size_t per_process, size_t in_all) : per_process(per_process), in_all(in_all) {}

  // False when the process already has its share queued: the task is left
  // as it was, and the request is answered busy instead. A process with
  // nothing queued always gets a place, however many wait, so the whole may
  // grow by one for each process that comes while it is full; the shares
  // shrink meanwhile.
  bool push(uint32_t process, Task&& task) {
    auto own = queued.find(process);
    if (own != queued.end() && own->second.size() >= share()) return false;
    if (own == queued.end()) {
      own = queued.emplace(process, std::deque<Task>()).first;
      // A process with nothing queued takes its place at the end of the
      // turns; the one served last takes its own at the next take, behind
      // those that came while it was served.
      if (process == last) last_waits = true;
      else turns.push_back(process);
    }
    own->second.push_back(std::move(task));
    ++count;
    return true;
  }

  // The next process's oldest request; false when none waits.
  bool take(Task& out) {
    if (last_waits) turns.push_back(last);
    last_waits = false;
    if (turns.empty()) return false;
    const uint32_t process = turns.front();
    turns.pop_front();
    auto own = queued.find(process);
    out = std::move(own->second.front());
    own->second.pop_front();
    --count;
    last = process;
    last_waits = !own->second.empty();
    if (!last_waits) queued.erase(own);
    return true;
  }

  bool empty() const { return count == 0; }
  size_t size() const { return count; }
  void clear() {
    queued.clear();
    turns.clear();
    last_waits = false;
    last = no_process;
    count = 0;
  }

 private:
  // What each process that waits may have queued: the whole divided among
  // them, at most per_process and at least one.
  size_t share() const {
    const size_t even = in_all / std::max<size_t>(queued.size(), 1);
    return std::clamp<size_t>(even, 1, std::max<size_t>(per_process, 1));
  }

  size_t per_process, in_all;
  std::map<uint32_t, std::deque<Task>> queued;
  std::deque<uint32_t> turns;  // processes with requests, next first
  // The process served last, and whether it has requests waiting.
  static constexpr uint32_t no_process = 0xFFFFFFFF;
  uint32_t last = no_process;
  bool last_waits = false;
  size_t count = 0;
};
