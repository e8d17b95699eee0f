// Small modules for the loader tests. MODULE_TAG names each build; every
// DllMain call is written to the debugger output as "<tag>:<reason>;", with
// a "!" after the reason when the reserved argument is set.
#include <string>

#include <windows.h>

#include "hb_helper_waits.h"

HB_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  std::string line = std::string(MODULE_TAG) + ":" + std::to_string(reason) + (reserved ? "!" : "") + ";";
  OutputDebugStringA(line.c_str());
  return TRUE;
}

HB_EXPORT const char* module_tag() { return MODULE_TAG; }

// Loads a module by bare name from inside this module (the caller's folder
// comes first in the search). Not a tail call: the loader tells its caller
// by the return address.
HB_EXPORT HMODULE load_from_module(const char* name) {
  HMODULE volatile m = LoadLibraryA(name);
  return m;
}

namespace {

// Writes its line when the thread's unwind passes its frame.
struct unwind_note {
  ~unwind_note() { OutputDebugStringA(MODULE_TAG ":unwound;"); }
};

}  // namespace

// A thread routine that holds the module for itself, sets the first of the
// two events param points to and waits for the second, and ends by letting
// go of the module: the unwind passes this frame, whose cleanup is the
// module's code.
HB_EXPORT DWORD WINAPI thread_freeing_module(LPVOID param) {
  HANDLE* events = static_cast<HANDLE*>(param);
  HMODULE self = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCSTR>(&thread_freeing_module), &self))
    return 1;
  unwind_note note;
  SetEvent(events[0]);
  if (!hbtest::signalled_within(events[1])) return 2;
  FreeLibraryAndExitThread(self, 7);
}
