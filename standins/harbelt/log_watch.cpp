// harbelt --watch: registers as a log viewer with the running host's engine and prints each change notice.
#include "log_watch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <windows.h>
#include <hb_testing.h>

#include "connection_log.h"
#include "interfaces/engine_commands.h"
#include "interfaces/log_access_protocol.h"
#include "interfaces/window_names.h"

namespace {

// One of the engine's sections, as a client opens it.
class section {
 public:
  ~section() {
    if (view) UnmapViewOfFile(view);
    if (mapping) CloseHandle(mapping);
    if (mutex) CloseHandle(mutex);
  }
  bool open(const char* name, uint32_t size) {
    const std::string mutex_name = std::string("mutex_") + name;
    mutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, mutex_name.c_str());
    mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name);
    if (mutex && mapping) view = static_cast<uint8_t*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, size));
    bytes = size;
    return view != nullptr;
  }
  bool lock(DWORD wait) const {
    const DWORD rc = WaitForSingleObject(mutex, wait);
    return rc == WAIT_OBJECT_0 || rc == WAIT_ABANDONED;
  }
  void unlock() const { ReleaseMutex(mutex); }
  uint32_t u32(uint32_t at) const {
    uint32_t value = 0;
    std::memcpy(&value, view + at, sizeof value);
    return value;
  }
  void put(uint32_t at, uint32_t value) { std::memcpy(view + at, &value, sizeof value); }

  HANDLE mutex = nullptr;
  HANDLE mapping = nullptr;
  uint8_t* view = nullptr;
  uint32_t bytes = 0;
};

section* changes = nullptr;
UINT close_logs_message = 0;
UINT open_logs_message = 0;
uint32_t heard = 0;
uint32_t wanted = 0;  // 0: every notice until stopped

const char* kind_text(uint32_t kind) {
  switch (static_cast<int>(kind)) {
    case change_kind::added: return "added";
    case change_kind::changed: return "changed";
    case change_kind::deleted: return "deleted";
  }
  return "touched";
}

LRESULT CALLBACK watch_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message && (message == close_logs_message || message == open_logs_message)) {
    std::printf("[watch %lu] logs %s\n", static_cast<unsigned long>(GetCurrentProcessId()),
                message == close_logs_message ? "closed" : "opened");
    std::fflush(stdout);
    return 0;
  }
  if (message != msg_record_changed) return DefWindowProcA(hwnd, message, wparam, lparam);
  // The engine waits for this answer before it writes the next change. Sent
  // notices arrive inside any wait, so more may come once the count is heard.
  if (wanted != 0 && heard >= wanted) return 0;
  if (changes && changes->lock(100)) {
    const uint32_t key = changes->u32(change_layout::key);
    const uint32_t kind = changes->u32(change_layout::kind);
    const uint32_t length = changes->u32(change_layout::name_length);
    char table[64] = {};
    std::memcpy(table, changes->view + change_layout::name, std::min<uint32_t>(length, sizeof table - 1));
    changes->unlock();
    ++heard;
    std::printf("[watch %lu] record %u %s in %s\n", static_cast<unsigned long>(GetCurrentProcessId()), key,
                kind_text(kind), table);
    std::fflush(stdout);
  }
  return 0;
}

// Takes the registration section's mutex once the entry in it was taken by
// the engine or is this window's own, or after entry_wait_ms: another
// viewer's entry is not replaced before the engine read it. The mutex is
// let go while it waits, and notices sent meanwhile are handled.
bool lock_taken(section& registration, uint32_t own) {
  const DWORD start = GetTickCount();
  bool told = false;
  for (;;) {
    if (!registration.lock(100)) return false;
    const uint32_t there = registration.u32(registration_layout::window);
    const DWORD waited = GetTickCount() - start;
    if (there == entry_taken || there == own || waited >= entry_wait_ms) return true;
    registration.unlock();
    if (!told) {
      std::printf("[watch %lu] waiting for the host to take the registration before this one\n",
                  static_cast<unsigned long>(GetCurrentProcessId()));
      std::fflush(stdout);
      told = true;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(10, entry_wait_ms - waited), QS_SENDMESSAGE);
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // handles what was sent
  }
}

// Writes the registration (or its withdrawal) and hands it to the host.
bool send_registration(section& registration, HWND notify, UINT number, HWND self, bool registering) {
  if (!lock_taken(registration, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(self)))) return false;
  const size_t length = std::strlen(connection_table);
  std::memset(registration.view, 0, registration.bytes);
  registration.put(registration_layout::window, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(self)));
  registration.put(registration_layout::flags, listener_flag::log_grid);
  registration.view[registration_layout::registering] = registering ? 1 : 0;
  registration.put(registration_layout::name_length, static_cast<uint32_t>(length));
  std::memcpy(registration.view + registration_layout::name, connection_table, length + 1);
  registration.unlock();
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(notify, number, 0, 0, SMTO_NORMAL, 1500, &result) != 0;
}

}  // namespace

UINT published_message(const char* name) {
  section published;
  if (!published.open(name, number_layout::size) || !published.lock(100)) return 0;
  const uint32_t number = published.u32(number_layout::number);
  published.unlock();
  return number == 0xFFFFFFFF ? 0 : number;
}

int run_log_watch(uint32_t count) {
  HWND notify = FindWindowA(nullptr, notify_window_title);
  section number, registration, change;
  if (!notify || !number.open(channel_names::listener_number, number_layout::size) || !number.lock(0) ||
      !registration.open(channel_names::registration, registration_layout::size) ||
      !change.open(channel_names::change, change_layout::size)) {
    std::printf("[watch] no engine serves: start harbelt first\n");
    return 1;
  }
  const UINT message = number.u32(number_layout::number);
  number.unlock();
  changes = &change;
  close_logs_message = published_message(published_names::close_logs);
  open_logs_message = published_message(published_names::open_logs);
  wanted = count;

  WNDCLASSA window_class{};
  window_class.lpfnWndProc = watch_proc;
  window_class.lpszClassName = "harbelt_watch";
  RegisterClassA(&window_class);
  // Titled as the viewer's grid, so the engine's messages to views reach it.
  HWND self = CreateWindowExA(0, "harbelt_watch", log_data_grid_title, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                              nullptr);
  if (!self || !send_registration(registration, notify, message, self, true)) {
    std::printf("[watch] the host did not take the registration\n");
    return 1;
  }
  std::printf("[watch %lu] registered for the changes of %s\n", static_cast<unsigned long>(GetCurrentProcessId()),
              connection_table);
  std::fflush(stdout);
  while (!HbQuitSignal() && (count == 0 || heard < count) && IsWindow(notify)) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 250, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  if (IsWindow(notify)) send_registration(registration, notify, message, self, false);
  std::printf("[watch %lu] %s after %u notices\n", static_cast<unsigned long>(GetCurrentProcessId()),
              IsWindow(notify) ? "stopped" : "the host is gone", heard);
  std::fflush(stdout);
  changes = nullptr;
  DestroyWindow(self);
  return 0;
}
