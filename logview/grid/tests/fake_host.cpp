// The test's host window and channel objects.
#include "fake_host.h"

#include <cstring>

#include "interfaces/engine_commands.h"
#include "interfaces/log_access_protocol.h"

namespace gridtest {

bool owned_section::create(const char* name, uint32_t bytes) {
  const std::string mutex_name = std::string("mutex_") + name;
  mutex = CreateMutexA(nullptr, FALSE, mutex_name.c_str());
  mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, bytes, name);
  if (mapping) view = static_cast<uint8_t*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, bytes));
  size = bytes;
  if (view) std::memset(view, 0, bytes);
  return mutex && view;
}

void owned_section::close() {
  if (view) UnmapViewOfFile(view);
  if (mapping) CloseHandle(mapping);
  if (mutex) CloseHandle(mutex);
  view = nullptr;
  mapping = mutex = nullptr;
}

namespace {

fake_host*& current() {
  static fake_host* host = nullptr;
  return host;
}

std::vector<uint8_t> copy_of(const owned_section& s) { return std::vector<uint8_t>(s.view, s.view + s.size); }

}  // namespace

fake_host::fake_host(const char* title) {
  current() = this;
  WNDCLASSA wc{};
  wc.lpfnWndProc = procedure;
  wc.lpszClassName = "gridtest_fake_host";
  RegisterClassA(&wc);
  window = CreateWindowExA(0, wc.lpszClassName, title, WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           nullptr);
  listener_message = RegisterWindowMessageA("gridtest listener");
  request_message = RegisterWindowMessageA("gridtest request");
  open_logs = RegisterWindowMessageA("gridtest open logs");
  close_logs = RegisterWindowMessageA("gridtest close logs");
  const char* names[] = {channel_names::listener_number, channel_names::request_number, published_names::open_logs,
                         published_names::close_logs};
  const UINT values[] = {listener_message, request_message, open_logs, close_logs};
  for (int i = 0; i < 4; ++i)
    if (numbers[i].create(names[i], number_layout::size)) std::memcpy(numbers[i].view, &values[i], 4);
  registration.create(channel_names::registration, registration_layout::size);
  request.create(channel_names::request, request_layout::size);
  change.create(channel_names::change, change_layout::size);
  reply.create(channel_names::reply, reply_layout::size);
}

fake_host::~fake_host() {
  if (window) DestroyWindow(window);
  for (owned_section& s : numbers) s.close();
  registration.close();
  request.close();
  change.close();
  reply.close();
  current() = nullptr;
}

LRESULT CALLBACK fake_host::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  fake_host* host = current();
  // An entry taken is marked so, as the engine does.
  if (host && message == host->listener_message && message) {
    host->registrations.push_back(copy_of(host->registration));
    std::memcpy(host->registration.view + registration_layout::window, &entry_taken, 4);
    return 1;
  }
  if (host && message == host->request_message && message) {
    host->requests.push_back(copy_of(host->request));
    std::memcpy(host->request.view + request_layout::window, &entry_taken, 4);
    return 1;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

void fake_host::send_change(HWND grid, uint32_t id, uint32_t kind, const std::string& table) {
  std::memcpy(change.view + change_layout::key, &id, 4);
  std::memcpy(change.view + change_layout::kind, &kind, 4);
  const auto length = static_cast<uint32_t>(table.size());
  std::memcpy(change.view + change_layout::name_length, &length, 4);
  std::memcpy(change.view + change_layout::name, table.c_str(), table.size() + 1);
  SendMessageA(grid, msg_record_changed, 0, 0);
}

void fake_host::send_reply(HWND grid, const std::vector<uint8_t>& bytes) {
  std::memset(reply.view, 0, reply.size);
  std::memcpy(reply.view, bytes.data(), std::min<size_t>(bytes.size(), reply.size));
  SendMessageA(grid, msg_reply_ready, 0, 0);
}

}  // namespace gridtest
