// A host's notify window and the engine's channel objects inside the test
// process: the message-number sections, the four data sections with their
// mutexes, and a window that writes down every registration and request
// the grids send and marks it taken.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gridtest {

// A named section with its mutex, as the engine creates it.
struct owned_section {
  HANDLE mapping = nullptr;
  HANDLE mutex = nullptr;
  uint8_t* view = nullptr;
  uint32_t size = 0;
  bool create(const char* name, uint32_t bytes);
  void close();
};

class fake_host {
 public:
  // title: the notify window's title.
  explicit fake_host(const char* title = "Harbelt Notify Window");
  ~fake_host();
  fake_host(const fake_host&) = delete;
  fake_host& operator=(const fake_host&) = delete;

  HWND window = nullptr;
  UINT listener_message = 0, request_message = 0, open_logs = 0, close_logs = 0;
  owned_section registration, request, change, reply;
  // Copies of the sections as the grids had written them when they sent.
  std::vector<std::vector<uint8_t>> registrations;
  std::vector<std::vector<uint8_t>> requests;

  // Writes a change notice into the change section and sends it to a grid.
  void send_change(HWND grid, uint32_t id, uint32_t kind, const std::string& table);
  // Writes a reply into the reply section and sends it to a grid.
  void send_reply(HWND grid, const std::vector<uint8_t>& bytes);

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  owned_section numbers[4];
};

}  // namespace gridtest
