// The process-wide page history of the wizard.
#include "update/wizard/page_history.h"

#include <mutex>
#include <vector>

namespace {

struct history {
  std::mutex lock;
  std::vector<uint32_t> ids;
};

// The engine's own: it goes when the engine is unloaded, and nothing uses
// it at the end of the process.
history& the_history() {
  static history h;
  return h;
}

}  // namespace

void history_push(uint32_t page_id) {
  std::lock_guard<std::mutex> g(the_history().lock);
  the_history().ids.push_back(page_id);
}

bool history_empty() {
  std::lock_guard<std::mutex> g(the_history().lock);
  return the_history().ids.empty();
}

uint32_t history_pop() {
  std::lock_guard<std::mutex> g(the_history().lock);
  auto& ids = the_history().ids;
  if (ids.empty()) return 0;
  const uint32_t top = ids.back();
  ids.pop_back();
  return top;
}

void history_clear() {
  std::lock_guard<std::mutex> g(the_history().lock);
  the_history().ids.clear();
}
