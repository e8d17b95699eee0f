// A named section of the log-access channel and its guarding mutex, as both ends hold it.
#include "log_access/channel_section.h"

#include <cstring>

#include "base/string.h"
#include "interfaces/log_access_protocol.h"

bool channel_section::mutex_name(const char* name, char* out, size_t size) const {
  if (!name || std::strlen(name) > 245) return false;
  snprintf_z(out, size, "mutex_%s", name);
  return true;
}

bool channel_section::create(const char* name, uint32_t size) {
  close();
  char mname[256];
  if (!mutex_name(name, mname, sizeof mname)) return false;
  mutex = CreateMutexA(nullptr, FALSE, mname);
  if (!mutex) return false;
  if (GetLastError() == ERROR_ALREADY_EXISTS) return false;
  mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
  if (!mapping || GetLastError() == ERROR_ALREADY_EXISTS) return false;
  view = static_cast<uint8_t*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, size));
  if (!view) return false;
  bytes = size;
  return true;
}

bool channel_section::open(const char* name, uint32_t size, bool read_only) {
  close();
  char mname[256];
  if (!mutex_name(name, mname, sizeof mname)) return false;
  mutex = OpenMutexA(read_only ? SYNCHRONIZE : MUTEX_ALL_ACCESS, FALSE, mname);
  if (!mutex) return false;
  mapping = OpenFileMappingA(read_only ? FILE_MAP_READ : FILE_MAP_ALL_ACCESS, FALSE, name);
  if (!mapping) return false;
  view = static_cast<uint8_t*>(MapViewOfFile(mapping, read_only ? FILE_MAP_READ : FILE_MAP_ALL_ACCESS, 0, 0, size));
  if (!view) return false;
  bytes = size;
  return true;
}

void channel_section::close() {
  if (view) UnmapViewOfFile(view);
  if (mapping) CloseHandle(mapping);
  if (mutex) CloseHandle(mutex);
  view = nullptr;
  mapping = nullptr;
  mutex = nullptr;
  bytes = 0;
}

bool channel_section::lock(DWORD wait_ms) {
  if (!mutex || !view) return false;
  DWORD rc = WaitForSingleObject(mutex, wait_ms);
  return rc == WAIT_OBJECT_0 || rc == WAIT_ABANDONED;
}

void channel_section::unlock() {
  if (mutex) ReleaseMutex(mutex);
}

int64_t read_message_number(const char* name) {
  channel_section section;
  if (!section.open(name, number_layout::size, false) || !section.lock(0)) return -1;
  uint32_t number = 0;
  std::memcpy(&number, section.data() + number_layout::number, sizeof number);
  section.unlock();
  return number;
}
