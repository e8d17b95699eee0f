// Small modules for the loader tests. MODULE_TAG names each build; every
// DllMain call is written to the debugger output as "<tag>:<reason>;", with
// a "!" after the reason when the reserved argument is set.
#include <string>

#include <windows.h>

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
