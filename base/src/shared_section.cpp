// A section shared between processes, created by its server, opened by its
// clients and locked through its named mutex.
#include "base/module.h"

#include <cstdio>
#include <cstring>

void* shared_section::lock(DWORD milliseconds) {
  if (!mutex || !view) return nullptr;
  switch (WaitForSingleObject(mutex, milliseconds)) {
    case WAIT_OBJECT_0:
    // The owner died holding it: the wait made this thread the owner, and
    // refusing the view would keep the channel locked for good.
    case WAIT_ABANDONED:
      return view;
    default:
      return nullptr;
  }
}

bool shared_section::unlock() {
  if (!mutex) return false;
  ReleaseMutex(mutex);
  return true;
}

bool make_mutex_name(const char* name, char* buffer, size_t size) {
  if (!name || !buffer || size < std::strlen(name) + 10) return false;
  std::snprintf(buffer, size, "mutex_%s", name);
  return true;
}

namespace {

// The section's mutex name; false without a name or for one too long.
bool section_mutex_name(const char* name, char (&mutex_name)[256]) {
  return name && std::strlen(name) + 10 <= 255 && make_mutex_name(name, mutex_name, sizeof mutex_name);
}

}  // namespace

bool shared_section::open(const char* name, DWORD bytes, bool read_only) {
  close();
  char mutex_name[256] = {};
  if (!section_mutex_name(name, mutex_name)) return false;
  mutex = OpenMutexA(read_only ? SYNCHRONIZE : MUTEX_ALL_ACCESS, FALSE, mutex_name);
  if (mutex) mapping = OpenFileMappingA(read_only ? FILE_MAP_READ : FILE_MAP_ALL_ACCESS, FALSE, name);
  if (mapping) view = MapViewOfFile(mapping, read_only ? FILE_MAP_READ : FILE_MAP_WRITE, 0, 0, bytes);
  if (!view) {
    close();
    return false;
  }
  size = bytes;
  return true;
}

bool shared_section::create(const char* name, DWORD bytes) {
  close();
  char mutex_name[256] = {};
  if (!section_mutex_name(name, mutex_name)) return false;
  mutex = CreateMutexA(nullptr, FALSE, mutex_name);
  if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) return false;
  mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, bytes, name);
  if (!mapping || GetLastError() == ERROR_ALREADY_EXISTS) return false;
  view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, bytes);
  if (!view) return false;
  size = bytes;
  return true;
}

void shared_section::close() {
  if (view) UnmapViewOfFile(view);
  if (mapping) CloseHandle(mapping);
  if (mutex) CloseHandle(mutex);
  view = nullptr;
  mapping = nullptr;
  mutex = nullptr;
  size = 0;
}
