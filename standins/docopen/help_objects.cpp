// The help program's named objects, as the plug-ins' help launcher expects
// them, and the reading of its requests.
#include "help_objects.h"

#include <cstring>

#include <hb_testing.h>

#include "interfaces/help_program.h"

namespace hb::host {
namespace {

// Milliseconds publish_window waits for the window mutex before it gives up.
constexpr DWORD kPublishWait = 1000;

std::string mutex_name(const char* section) {
  return std::string(help_section_mutex_prefix) + section;
}

}  // namespace

help_objects::~help_objects() {
  // Members still null were never created, or were given back by take_alive_mutex. The named
  // objects vanish once their last handle closes.
  for (HANDLE h : {window_section_, window_mutex_, alive_})
    if (h) CloseHandle(h);
}

bool help_objects::take_alive_mutex() {
  alive_ = CreateMutexA(nullptr, FALSE, help_alive_mutex);
  // CreateMutexA also succeeds when the name exists, returning a handle to the existing mutex, so
  // only the last error tells the two apart. That handle is closed at once: kept open, it would
  // hold the name alive after the first program ends.
  if (alive_ && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(alive_);
    alive_ = nullptr;
  }
  return alive_ != nullptr;
}

// The view is needed only for the write, but the section and mutex handles stay open in the
// object, so others can open them by name for as long as it lives. After a failure the destructor
// closes whatever was created.
bool help_objects::publish_window(HWND window) {
  window_mutex_ = CreateMutexA(nullptr, FALSE, mutex_name(help_window_section).c_str());
  window_section_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                       help_window_section_size, help_window_section);
  if (!window_mutex_ || !window_section_) return false;
  void* view = MapViewOfFile(window_section_, FILE_MAP_WRITE, 0, 0, help_window_section_size);
  if (!view) return false;
  bool written = WaitForSingleObject(window_mutex_, kPublishWait) == WAIT_OBJECT_0;
  if (written) {
    // Window handles fit in 32 bits on Windows, so programs of either bitness can read the value.
    uint32_t handle = HbHwndToU32(window);
    std::memcpy(view, &handle, sizeof handle);
    ReleaseMutex(window_mutex_);
  }
  UnmapViewOfFile(view);
  return written;
}

// Opens the objects and never creates them, so a missing mutex or section gives nothing. An empty
// text in the section still counts as a request, with an empty address.
std::optional<std::string> read_help_request() {
  std::optional<std::string> address;
  HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, mutex_name(help_request_section).c_str());
  HANDLE section = OpenFileMappingA(FILE_MAP_READ, FALSE, help_request_section);
  const char* view = section ? static_cast<const char*>(MapViewOfFile(section, FILE_MAP_READ, 0, 0,
                                                                      help_request_section_size))
                             : nullptr;
  if (mutex && view && WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0) {
    // The launcher terminates the text; a section that does not is cut.
    address = std::string(view, strnlen(view, help_request_section_size));
    ReleaseMutex(mutex);
  }
  if (view) UnmapViewOfFile(view);
  if (section) CloseHandle(section);
  if (mutex) CloseHandle(mutex);
  return address;
}

}  // namespace hb::host
