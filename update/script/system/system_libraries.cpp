// The system object's calls into libraries: COM self-registration and a
// named export without arguments.
#include <string>

#include "update/core/error_list.h"
#include "update/script/system/inst_system.h"

namespace {

// Loads a library by path, calls one export that takes no arguments, and unloads the library
// again. OleRegister and OleUnRegister share call_registration and differ in the export's name;
// CallDllFunction takes the name from the script and logs its steps.
typedef HRESULT (*register_fn)();
typedef int (*export_fn)();

bool call_registration(const std::string& path, const char* export_name) {
  HMODULE library = LoadLibraryA(path.c_str());
  if (!library) return false;
  auto call =
      reinterpret_cast<register_fn>(reinterpret_cast<void*>(GetProcAddress(library, export_name)));
  // A missing export counts as failure, and so does a success code other than S_OK, such as
  // S_FALSE.
  const bool registered = call && call() == S_OK;
  FreeLibrary(library);
  return registered;
}

}  // namespace

bool inst_system::OleRegister(const std::string& path) {
  return call_registration(path, "DllRegisterServer");
}

bool inst_system::OleUnRegister(const std::string& path) {
  return call_registration(path, "DllUnregisterServer");
}

int32_t inst_system::CallDllFunction(const std::string& path, const std::string& function) {
  report("CallDllFunction %s, %s", path.c_str(), function.c_str());
  HMODULE library = LoadLibraryA(path.c_str());
  if (!library) {
    report("[CallDllFunction] Can't load library %s", path.c_str());
    return 0;
  }
  auto call = reinterpret_cast<export_fn>(
      reinterpret_cast<void*>(GetProcAddress(library, function.c_str())));
  if (!call) {
    report("[CallDllFunction] Can't get proc address %s / %s", path.c_str(), function.c_str());
    FreeLibrary(library);
    return 0;
  }
  // The export's own result goes to the script, so a 0 can also mean that nothing was called; the
  // log tells the cases apart.
  const int result = call();
  report("[CallDllFunction] %s returns %d", function.c_str(), result);
  FreeLibrary(library);
  return result;
}
