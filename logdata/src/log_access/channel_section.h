// A named section of the log-access channel guarded by a named mutex ("mutex_" + its name), as
// both ends of the log-access channel hold it. The objects are private to
// the user (the platform creates every named object so).
#pragma once

#include <cstdint>

#include <windows.h>

class channel_section {
 public:
  channel_section() = default;
  ~channel_section() { close(); }
  channel_section(const channel_section&) = delete;
  channel_section& operator=(const channel_section&) = delete;

  // Server side: fails when the mutex or the mapping exists already.
  bool create(const char* name, uint32_t size);
  // Client side: opens what a server created.
  bool open(const char* name, uint32_t size, bool read_only);
  void close();
  bool lock(DWORD wait_ms);
  void unlock();
  uint8_t* data() const { return view; }
  uint32_t size() const { return bytes; }

 private:
  bool mutex_name(const char* name, char* out, size_t size) const;
  HANDLE mapping = nullptr;
  uint8_t* view = nullptr;
  uint32_t bytes = 0;
  HANDLE mutex = nullptr;
};

// The 4-byte number of a message-number section; -1 when missing or busy.
int64_t read_message_number(const char* name);
