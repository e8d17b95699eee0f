// The host's request-information service: the requests its web filter
// holds, each with its text (the requested address), as the feed's "web"
// lines register them. Read by plug-ins on the host's threads.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "interfaces/host_services.h"

class request_register : public request_info_service {
 public:
  // A request known again takes the new text.
  void add(uint32_t request_id, const std::string& text);
  const request_info_record* record(uintptr_t handle) override;
  uintptr_t find(uint32_t request_id) override;

 private:
  struct entry {
    std::string text;
    request_info_record record;
  };
  std::mutex lock;
  // Entries stay where they are while the host runs: a handle is one's address.
  std::map<uint32_t, std::unique_ptr<entry>> requests;
};
