// The requests that wait for the log-access server, queued per sending
// process and taken in turn, one process after the other, so that one
// viewer's flood never holds up another's request for longer than the one
// request being served.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>

template <typename Task>
class request_turns {
 public:
  request_turns(size_t per_process, size_t in_all) : per_process(per_process), in_all(in_all) {}

  // False when the process has its share queued already or the queue is
  // full: the request is then answered at once instead.
  bool push(uint32_t process, Task&& task) {
    if (count >= in_all) return false;
    auto& own = queued[process];
    if (own.size() >= per_process) return false;
    // A process with nothing queued takes its place at the end of the
    // turns; the one served last takes its own at the next take, behind
    // those that came while it was served.
    if (own.empty()) {
      if (process == last) last_waits = true;
      else turns.push_back(process);
    }
    own.push_back(std::move(task));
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
  void clear() {
    queued.clear();
    turns.clear();
    last_waits = false;
    last = no_process;
    count = 0;
  }

 private:
  size_t per_process, in_all;
  std::map<uint32_t, std::deque<Task>> queued;
  std::deque<uint32_t> turns;  // processes with requests, next first
  // The process served last, and whether it has requests waiting.
  static constexpr uint32_t no_process = 0xFFFFFFFF;
  uint32_t last = no_process;
  bool last_waits = false;
  size_t count = 0;
};
