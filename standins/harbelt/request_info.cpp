// The host's request-information service: requests by identifier, each with its text.
#include "request_info.h"

#include "call_log.h"
#include "host_record.h"

void request_register::add(uint32_t request_id, const std::string& text) {
  std::lock_guard held(lock);
  auto& slot = requests[request_id];
  if (!slot) slot = std::make_unique<entry>();
  slot->text = text;
  slot->record.text = slot->text.c_str();
}

uintptr_t request_register::find(uint32_t request_id) {
  std::lock_guard held(lock);
  const auto found = requests.find(request_id);
  return found == requests.end() ? 0 : reinterpret_cast<uintptr_t>(found->second.get());
}

const request_info_record* request_register::record(uintptr_t handle) {
  std::lock_guard held(lock);
  for (const auto& [id, e] : requests)
    if (reinterpret_cast<uintptr_t>(e.get()) == handle) return &e->record;
  return nullptr;
}
