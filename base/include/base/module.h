// The module object: one per deliverable (each carries its own copy of the
// base library), reached through its process-wide pointer.
#pragma once

#include <windows.h>

#include "base/compare.h"

class module : public _static_pointer_t<module*> {
 public:
  // Becomes the process-wide module; both instances = instance.
  explicit module(HINSTANCE instance = nullptr);
  virtual ~module();
  virtual bool init(HINSTANCE instance);
  // Clears the window instance.
  virtual bool term();
  // The message loop of programs: until WM_QUIT, then term's result.
  virtual int run();

  // Registers window classes and creates windows.
  HINSTANCE window_instance = nullptr;
  // Dialog templates, RT_DLGINIT lists, strings and bitmaps come from here.
  HINSTANCE resource_instance = nullptr;
  // The file name of the process's executable (after the last separator).
  char executable_name[MAX_PATH] = {};

 private:
  void setup(HINSTANCE instance);
};

// The module object of this deliverable (created at static initialisation).
// Written with "::": in C++20 a line that opens with the word module and
// ends with ";" declares a module, and clang reads it so.
::module* get_module();

// A named shared-memory section guarded by a named mutex. Creating,
// opening and closing belong to the sections' users.
struct shared_section {
  HANDLE mapping = nullptr;
  void* view = nullptr;
  DWORD size = 0;
  HANDLE mutex = nullptr;

  // The view once the mutex is held (also when its last owner died without
  // releasing it); null on time-out, without a mutex or without a view (a
  // failed section is never locked).
  void* lock(DWORD milliseconds);
  bool unlock();
  // The server's side: closes first, then creates the mutex "mutex_<name>"
  // and a paging-file mapping of size bytes with a writable view. False
  // when the name is missing or too long, when the mutex or the mapping
  // exists already (another server holds the channel; the handles found
  // stay held until close) or when a step fails.
  bool create(const char* name, DWORD size);
  // A client's open of a section that its server created (a client never
  // creates one): the mutex "mutex_<name>" with SYNCHRONIZE when read-only,
  // else MUTEX_ALL_ACCESS, and a view over size bytes. Closes first; false
  // when the name is missing or too long or any part cannot be opened.
  bool open(const char* name, DWORD size, bool read_only);
  // Unmaps the view, closes the mapping and the mutex; size 0.
  void close();
};

// "mutex_<name>" into buffer; false without a name or buffer, or when size
// is smaller than the name's length + 10.
bool make_mutex_name(const char* name, char* buffer, size_t size);
