// In-process servers: HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32 names the
// module, LoadLibraryA maps it, its DllGetClassObject gives the class object;
// CoFreeUnusedLibraries unloads the servers whose DllCanUnloadNow agrees.
#include <mutex>
#include <string>
#include <vector>

#include "com/apartment.h"
#include "com/layer_classes.h"
#include "core/utf.h"
#include "win/com.h"
#include "win/kernel.h"
#include "win/registry.h"

namespace {

// Exports are looked up as FARPROC and called with their own signature.
template <class F>
F export_as(FARPROC p) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

struct server {
  HMODULE module = nullptr;
  LPFNGETCLASSOBJECT get_class_object = nullptr;
  LPFNCANUNLOADNOW can_unload_now = nullptr;
  int busy = 0;  // calls into the server under way: it must stay mapped
};

struct server_list {
  std::mutex mu;
  std::vector<server> servers;
};

server_list& the_servers() {
  static server_list* s = new server_list;
  return *s;
}

HRESULT server_path(REFCLSID clsid, std::string& path) {
  OLECHAR wide[39];
  StringFromGUID2(clsid, wide, 39);
  std::string key_path = "CLSID\\" + hb::narrow(wide) + "\\InprocServer32";
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key_path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return REGDB_E_CLASSNOTREG;
  DWORD type = 0, size = 0;
  LSTATUS rc = RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size);
  std::string value(size, '\0');
  if (rc == ERROR_SUCCESS)
    rc = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return REGDB_E_CLASSNOTREG;
  value.resize(value.find('\0') == std::string::npos ? size : value.find('\0'));
  if (value.empty()) return REGDB_E_CLASSNOTREG;
  path = value;
  return S_OK;
}

// Loads the server (once per process) and marks it busy; the caller calls
// release_server when its call into the server is done.
HRESULT acquire_server(REFCLSID clsid, const std::string& path, LPFNGETCLASSOBJECT& get, HMODULE& module) {
  HMODULE loaded = LoadLibraryA(path.c_str());
  if (!loaded) return CO_E_DLLNOTFOUND;
  if (loaded == GetModuleHandleA("ole32.dll") && hb::com::layer_serves(clsid)) {
    // A system library that is the layer itself: its own classes serve.
    FreeLibrary(loaded);
    get = hb::com::layer_class_object;
    module = nullptr;
    return S_OK;
  }
  server_list& list = the_servers();
  std::lock_guard<std::mutex> guard(list.mu);
  for (server& s : list.servers) {
    if (s.module != loaded) continue;
    FreeLibrary(loaded);  // the list holds one reference already
    ++s.busy;
    get = s.get_class_object;
    module = loaded;
    return S_OK;
  }
  auto entry = export_as<LPFNGETCLASSOBJECT>(GetProcAddress(loaded, "DllGetClassObject"));
  if (!entry) {
    FreeLibrary(loaded);
    return CO_E_ERRORINDLL;
  }
  server s;
  s.module = loaded;
  s.get_class_object = entry;
  s.can_unload_now = export_as<LPFNCANUNLOADNOW>(GetProcAddress(loaded, "DllCanUnloadNow"));
  s.busy = 1;
  list.servers.push_back(s);
  get = entry;
  module = loaded;
  return S_OK;
}

void release_server(HMODULE module) {
  server_list& list = the_servers();
  std::lock_guard<std::mutex> guard(list.mu);
  for (server& s : list.servers)
    if (s.module == module) --s.busy;
}

}  // namespace

namespace hb::com {

void free_unused_servers() {
  std::vector<HMODULE> unload;
  {
    server_list& list = the_servers();
    std::lock_guard<std::mutex> guard(list.mu);
    for (auto it = list.servers.begin(); it != list.servers.end();) {
      // A server without DllCanUnloadNow stays, as on the platform.
      if (it->busy == 0 && it->can_unload_now && it->can_unload_now() == S_OK) {
        unload.push_back(it->module);
        it = list.servers.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (HMODULE m : unload) FreeLibrary(m);
}

}  // namespace hb::com

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_INVALIDARG;
  *ppv = nullptr;
  if (!hb::com::initialized_anywhere()) return CO_E_NOTINITIALIZED;
  if (!(dwClsContext & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER))) return REGDB_E_CLASSNOTREG;
  std::string path;
  HRESULT hr = server_path(rclsid, path);
  if (FAILED(hr)) return hr;
  LPFNGETCLASSOBJECT get = nullptr;
  HMODULE module = nullptr;
  hr = acquire_server(rclsid, path, get, module);
  if (FAILED(hr)) return hr;
  hr = get(rclsid, riid, ppv);
  release_server(module);
  if (FAILED(hr)) *ppv = nullptr;
  return hr;
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  hr = factory->CreateInstance(pUnkOuter, riid, ppv);
  factory->Release();
  if (FAILED(hr)) *ppv = nullptr;
  return hr;
}

void CoFreeUnusedLibraries(void) { hb::com::free_unused_servers(); }
