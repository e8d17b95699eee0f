// Modules: LoadLibraryA over dlopen, with the platform's search order,
// DllMain calls and reference counts; an HMODULE is the module's load base.
#include <dlfcn.h>
#include <link.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include "core/file.h"
#include "core/handles.h"
#include "core/path.h"
#include "core/process_end.h"
#include "core/root.h"
#include "core/text.h"

namespace hb {
namespace {

typedef BOOL(WINAPI* dll_main_fn)(HINSTANCE, DWORD, LPVOID);

struct loaded_module {
  void* dl = nullptr;
  std::string path;
  int refs = 0;
  bool pinned = false;  // stays loaded to the end of the process
  dll_main_fn dll_main = nullptr;
  uint64_t attached = 0;  // the order of attach
  int image_slot = -1;    // the file held as a mapped image
};

// The loader lock: held through DllMain, which may load more modules.
std::recursive_mutex& loader_lock() {
  static auto* m = new std::recursive_mutex;
  return *m;
}
std::map<uintptr_t, loaded_module>& modules() {
  static auto* m = new std::map<uintptr_t, loaded_module>;
  return *m;
}
uint64_t g_attach_count = 0;  // under the loader lock
// Set once the process has begun its end: modules are then neither
// detached again nor unmapped.
std::atomic<bool> g_process_ending{false};

std::mutex& stops_lock() {
  static auto* m = new std::mutex;
  return *m;
}
std::vector<void (*)()>& stops() {
  static auto* v = new std::vector<void (*)()>;
  return *v;
}

void run_detach_at_exit() { detach_modules_at_process_end(); }

// The platform's own module names, served by this library.
const char* const kPlatformModules[] = {
    "kernel32.dll", "user32.dll",   "gdi32.dll",    "advapi32.dll", "comctl32.dll", "ole32.dll",
    "oleaut32.dll", "msimg32.dll",  "shell32.dll",  "shlwapi.dll",  "uxtheme.dll",  "version.dll",
    "wininet.dll",  "ws2_32.dll",   "wsock32.dll",  "iphlpapi.dll", "setupapi.dll", "comdlg32.dll",
    "winmm.dll",    "ntdll.dll",    "rpcrt4.dll",   "imm32.dll",    "winspool.drv",
    "psapi.dll",    "userenv.dll",  "crypt32.dll",  "urlmon.dll",   "mpr.dll",      "netapi32.dll",
    "msvcrt.dll",   "dnsapi.dll",   "wtsapi32.dll", "secur32.dll",  "oledlg.dll",   "olepro32.dll",
};

// Exports of the platform's libraries whose symbols here carry another name
// (the C library has functions of the same names with other records).
const std::pair<const char*, const char*> kRenamedExports[] = {
    {"gethostbyname", "HbWinsockGetHostByName"},
    // Windows Sockets' calls that share a name with the C library's.
    {"socket", "HbWinsockSocket"},
    {"connect", "HbWinsockConnect"},
    {"send", "HbWinsockSend"},
    {"recv", "HbWinsockRecv"},
    {"shutdown", "HbWinsockShutdown"},
    {"select", "HbWinsockSelect"},
    {"setsockopt", "HbWinsockSetSockOpt"},
    {"getsockopt", "HbWinsockGetSockOpt"},
    {"htons", "HbWinsockHtons"},
    {"ntohs", "HbWinsockNtohs"},
    {"htonl", "HbWinsockHtonl"},
    {"ntohl", "HbWinsockNtohl"},
    {"inet_addr", "HbWinsockInetAddr"},
    {"inet_ntoa", "HbWinsockInetNtoa"},
};

// Platform libraries with a Linux counterpart.
const std::pair<const char*, const char*> kAliases[] = {
    {"odbc32.dll", "libodbc.so.2"},
    {"odbccp32.dll", "libodbcinst.so.2"},
};

// The program's file, read once: it is the same for the life of the process.
// Never destroyed: a thread still running while the process exits (one
// that frees its module on the way out) reads it after the exit handlers.
const std::string& program_path() {
  static const std::string& path = *new std::string([] {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  }());
  return path;
}

struct phdr_module {
  uintptr_t base;
  std::string path;
};

// The name after the last separator.
std::string_view base_of(std::string_view path) {
  const size_t i = path.find_last_of("/\\");
  return i == std::string_view::npos ? path : path.substr(i + 1);
}

bool iequals_view(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Visits every module mapped in the process, the program first under its
// path, until visit(base, path, index) returns true; names are looked at
// where the dynamic linker keeps them, so a question about one module makes
// no list of them all.
template <class Visit>
void visit_modules(Visit&& visit) {
  struct context {
    Visit* visit;
    size_t index = 0;
  } ctx{&visit};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto& c = *static_cast<context*>(data);
        uintptr_t lowest = UINTPTR_MAX;
        for (int i = 0; i < info->dlpi_phnum; ++i)
          if (info->dlpi_phdr[i].p_type == PT_LOAD)
            lowest = std::min<uintptr_t>(lowest, info->dlpi_phdr[i].p_vaddr);
        if (lowest == UINTPTR_MAX) return 0;
        uintptr_t page = static_cast<uintptr_t>(::getpagesize());
        uintptr_t base = (info->dlpi_addr + lowest) & ~(page - 1);
        std::string_view name = info->dlpi_name ? info->dlpi_name : "";
        if (c.index == 0 && name.empty()) name = program_path();
        if (name.empty() || name.find("linux-vdso") != std::string_view::npos) return 0;
        return (*c.visit)(base, name, c.index++) ? 1 : 0;
      },
      &ctx);
}

// Every module mapped in the process; the program first, with its path.
std::vector<phdr_module> mapped_modules() {
  std::vector<phdr_module> out;
  visit_modules([&](uintptr_t base, std::string_view path, size_t) {
    out.push_back({base, std::string(path)});
    return false;
  });
  return out;
}

// The start of the mapped object holding addr, as dladdr reports it, found
// without dladdr's walk over the object's symbols (thousands in this library).
uintptr_t base_of_address(const void* addr) {
  dl_find_object found{};
  if (_dl_find_object(const_cast<void*>(addr), &found) != 0) return 0;
  return reinterpret_cast<uintptr_t>(found.dlfo_map_start);
}

uintptr_t platform_base() {
  static uintptr_t base = base_of_address(reinterpret_cast<const void*>(&LoadLibraryA));
  return base;
}

uintptr_t program_base() {
  uintptr_t first = 0;
  visit_modules([&](uintptr_t base, std::string_view, size_t) {
    first = base;
    return true;
  });
  return first;
}

bool is_platform_name(const std::string& lower_base) {
  for (const char* n : kPlatformModules)
    if (lower_base == n) return true;
  return false;
}

const char* alias_of(const std::string& lower_base) {
  for (auto& [win, linux_name] : kAliases)
    if (lower_base == win) return linux_name;
  return nullptr;
}

// "name" without an extension means "name.dll"; a trailing dot means none.
std::string with_default_extension(std::string base) {
  if (!base.empty() && base.back() == '.') {
    base.pop_back();
    return base;
  }
  if (base.find('.') == std::string::npos) base += ".dll";
  return base;
}

std::string system_folder() { return windows_dir() + "/system32"; }

bool in_system_folder(const std::string& path) {
  std::string dir = dir_name(path);
  return !dir.empty() && iequals(dir, system_folder());
}

std::string folder_of_address(const void* addr) {
  Dl_info info{};
  if (!dladdr(addr, &info) || !info.dli_fname || !*info.dli_fname) return {};
  std::string f = info.dli_fname;
  if (base_of_address(addr) == program_base() || f.find('/') == std::string::npos) f = program_path();
  return dir_name(f);
}

std::string resolve_link(const std::string& path) {
  char real[4096];
  return ::realpath(path.c_str(), real) ? std::string(real) : path;
}

// A module's handle as dlopen knows it (for dlsym); null when not loaded.
void* dl_handle_for(uintptr_t base, bool& must_close) {
  must_close = false;
  auto it = modules().find(base);
  if (it != modules().end()) return it->second.dl;
  if (base == program_base()) return dlopen(nullptr, RTLD_NOW);
  for (auto& m : mapped_modules())
    if (m.base == base) {
      void* h = dlopen(m.path.c_str(), RTLD_NOW | RTLD_NOLOAD);
      must_close = h != nullptr;
      return h;
    }
  return nullptr;
}

HMODULE load(const char* name, DWORD flags, const void* caller) {
  if (!name) return fail(ERROR_INVALID_PARAMETER, HMODULE(nullptr));
  if (!*name) return fail(ERROR_MOD_NOT_FOUND, HMODULE(nullptr));
  if (std::strlen(name) >= MAX_PATH) return fail(ERROR_FILENAME_EXCED_RANGE, HMODULE(nullptr));
  std::string path = backslashes_to_slashes(name);
  std::string base = with_default_extension(base_name(path));
  std::string lower = ascii_lower(base);
  bool bare = path.find('/') == std::string::npos;

  if (bare || in_system_folder(path)) {
    if (is_platform_name(lower)) return reinterpret_cast<HMODULE>(platform_base());
    if (const char* linux_name = alias_of(lower)) {
      path = linux_name;
      system_library_loading();
    }
  }
  std::string dl_path;
  if (path.find('/') == std::string::npos && alias_of(lower)) {
    dl_path = path;  // a system library: the dynamic linker finds it
  } else if (!path.empty() && path[0] == '/') {
    dl_path = path;
    if (bare || base_name(dl_path) != base) dl_path = dir_name(path) + "/" + base;
    dl_path = resolve_case(dl_path);
    if (::access(dl_path.c_str(), F_OK) != 0) return fail(ERROR_MOD_NOT_FOUND, HMODULE(nullptr));
  } else {
    std::string relative = dir_name(path).empty() ? base : dir_name(path) + "/" + base;
    for (const std::string& dir : {folder_of_address(caller), dir_name(program_path())}) {
      if (dir.empty()) continue;
      std::string candidate = resolve_case(dir + "/" + relative);
      if (::access(candidate.c_str(), F_OK) == 0) {
        dl_path = candidate;
        break;
      }
    }
    if (dl_path.empty()) return fail(ERROR_MOD_NOT_FOUND, HMODULE(nullptr));
  }

  std::lock_guard<std::recursive_mutex> g(loader_lock());
  if (dl_path[0] == '/') {
    std::string real = resolve_link(dl_path);
    for (auto& [b, m] : modules())
      if (m.path == real) {
        ++m.refs;
        return reinterpret_cast<HMODULE>(b);
      }
    dl_path = real;
  }
  void* dl = dlopen(dl_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    const char* why = dlerror();
    std::string msg = std::string("LoadLibrary: ") + (why ? why : dl_path) + "\n";
    OutputDebugStringA(msg.c_str());
    bool missing_dependency = why && std::strstr(why, "cannot open shared object file");
    return fail(missing_dependency ? ERROR_MOD_NOT_FOUND : ERROR_BAD_EXE_FORMAT, HMODULE(nullptr));
  }
  link_map* lm = nullptr;
  uintptr_t module_base = 0;
  if (dlinfo(dl, RTLD_DI_LINKMAP, &lm) == 0 && lm) module_base = base_of_address(lm->l_ld);
  if (!module_base) {
    dlclose(dl);
    return fail(ERROR_BAD_EXE_FORMAT, HMODULE(nullptr));
  }
  auto it = modules().find(module_base);
  if (it != modules().end()) {  // the same file reached by another path
    dlclose(dl);
    ++it->second.refs;
    return reinterpret_cast<HMODULE>(module_base);
  }
  if (module_base == platform_base()) {
    dlclose(dl);
    return reinterpret_cast<HMODULE>(module_base);
  }
  loaded_module m;
  m.dl = dl;
  m.path = dl_path;
  m.refs = 1;
  // Only the module's own DllMain: dlsym also searches its dependencies.
  void* sym = dlsym(dl, "DllMain");
  if (sym && base_of_address(sym) == module_base) m.dll_main = reinterpret_cast<dll_main_fn>(sym);
  bool call_main = !(flags & (LOAD_LIBRARY_AS_DATAFILE | DONT_RESOLVE_DLL_REFERENCES));
  if (!call_main) m.dll_main = nullptr;
  m.attached = ++g_attach_count;
  m.image_slot = image_hold_enter(dl_path);
  dll_main_fn dll_main = m.dll_main;
  modules()[module_base] = m;
  auto hinst = reinterpret_cast<HINSTANCE>(module_base);
  if (dll_main && !dll_main(hinst, DLL_PROCESS_ATTACH, nullptr)) {
    dll_main(hinst, DLL_PROCESS_DETACH, nullptr);
    image_hold_release(modules()[module_base].image_slot);
    modules().erase(module_base);
    dlclose(dl);
    return fail(ERROR_DLL_INIT_FAILED, HMODULE(nullptr));
  }
  // Handlers run the last registered first: this one comes before the
  // destructors of the statics the module has just made.
  if (dll_main) std::atexit(run_detach_at_exit);
  SetLastError(ERROR_SUCCESS);
  return hinst;
}

}  // namespace
}  // namespace hb

using namespace hb;

void hb::stop_at_process_end(void (*stop)()) {
  std::lock_guard<std::mutex> g(stops_lock());
  stops().push_back(stop);
}

void hb::detach_modules_at_process_end() {
  if (g_process_ending.exchange(true)) return;
  std::vector<void (*)()> layer_stops;
  {
    std::lock_guard<std::mutex> g(stops_lock());
    layer_stops = stops();
  }
  for (auto stop : layer_stops) stop();
  std::lock_guard<std::recursive_mutex> g(loader_lock());
  std::vector<std::pair<uint64_t, uintptr_t>> order;
  for (auto& [base, m] : modules())
    if (m.dll_main) order.emplace_back(m.attached, base);
  std::sort(order.rbegin(), order.rend());
  // The reserved argument tells each module that the process ends: it
  // waits on no thread of its own.
  static int ending = 1;
  for (auto& [attached, base] : order) {
    auto it = modules().find(base);
    if (it == modules().end() || !it->second.dll_main) continue;
    dll_main_fn dll_main = it->second.dll_main;
    it->second.dll_main = nullptr;  // once
    dll_main(reinterpret_cast<HINSTANCE>(base), DLL_PROCESS_DETACH, &ending);
  }
}

HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
  return load(lpLibFileName, 0, __builtin_extract_return_addr(__builtin_return_address(0)));
}

HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
  if (hFile) return fail(ERROR_INVALID_PARAMETER, HMODULE(nullptr));
  return load(lpLibFileName, dwFlags, __builtin_extract_return_addr(__builtin_return_address(0)));
}

HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) {
  if (!lpLibFileName) return fail(ERROR_INVALID_PARAMETER, HMODULE(nullptr));
  std::string name = narrow(lpLibFileName);
  return load(name.c_str(), 0, __builtin_extract_return_addr(__builtin_return_address(0)));
}

HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
  if (!lpLibFileName || hFile) return fail(ERROR_INVALID_PARAMETER, HMODULE(nullptr));
  std::string name = narrow(lpLibFileName);
  return load(name.c_str(), dwFlags, __builtin_extract_return_addr(__builtin_return_address(0)));
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
  auto base = reinterpret_cast<uintptr_t>(hLibModule);
  if (!base) return fail(ERROR_INVALID_HANDLE, FALSE);
  if (base == platform_base()) return TRUE;
  std::lock_guard<std::recursive_mutex> g(loader_lock());
  auto it = modules().find(base);
  if (it == modules().end()) {
    for (auto& m : mapped_modules())
      if (m.base == base) return TRUE;  // loaded with the program: stays
    return fail(ERROR_MOD_NOT_FOUND, FALSE);
  }
  if (--it->second.refs > 0 || it->second.pinned) return TRUE;
  // At the end of the process a module stays mapped: it has been detached.
  if (g_process_ending) return TRUE;
  loaded_module m = it->second;
  if (m.dll_main) m.dll_main(hLibModule, DLL_PROCESS_DETACH, nullptr);
  modules().erase(base);
  dlclose(m.dl);
  image_hold_release(m.image_slot);
  return TRUE;
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  if (!lpProcName) return fail(ERROR_INVALID_PARAMETER, FARPROC(nullptr));
  if (IS_INTRESOURCE(lpProcName)) return fail(ERROR_PROC_NOT_FOUND, FARPROC(nullptr));  // no ordinals here
  uintptr_t base = hModule ? reinterpret_cast<uintptr_t>(hModule) : program_base();
  if (base == platform_base())
    for (auto& [name, symbol] : kRenamedExports)
      if (std::strcmp(lpProcName, name) == 0) lpProcName = symbol;
  std::lock_guard<std::recursive_mutex> g(loader_lock());
  bool must_close = false;
  void* dl = dl_handle_for(base, must_close);
  if (!dl) return fail(ERROR_MOD_NOT_FOUND, FARPROC(nullptr));
  void* sym = dlsym(dl, lpProcName);
  if (must_close) dlclose(dl);
  if (!sym || base_of_address(sym) != base) return fail(ERROR_PROC_NOT_FOUND, FARPROC(nullptr));
  return reinterpret_cast<FARPROC>(sym);
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
  if (!lpModuleName) return reinterpret_cast<HMODULE>(program_base());
  if (std::strlen(lpModuleName) >= MAX_PATH) return fail(ERROR_FILENAME_EXCED_RANGE, HMODULE(nullptr));
  std::string path = backslashes_to_slashes(lpModuleName);
  std::string base = with_default_extension(base_name(path));
  std::string lower = ascii_lower(base);
  if (is_platform_name(lower)) return reinterpret_cast<HMODULE>(platform_base());
  std::string wanted = base;
  if (const char* linux_name = alias_of(lower)) wanted = linux_name;
  const bool exe = lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".exe") == 0;
  uintptr_t found = 0;
  visit_modules([&](uintptr_t module_base, std::string_view path, size_t index) {
    const std::string_view have = base_of(path);
    // Programs carry no ".exe" here: "x.exe" names the program "x".
    if (iequals_view(have, wanted) ||
        (index == 0 && exe && iequals_view(have, std::string_view(wanted).substr(0, wanted.size() - 4))))
      found = module_base;
    return found != 0;
  });
  if (found) return reinterpret_cast<HMODULE>(found);
  return fail(ERROR_MOD_NOT_FOUND, HMODULE(nullptr));
}

BOOL WINAPI GetModuleHandleExA(DWORD dwFlags, LPCSTR lpModuleName, HMODULE* phModule) {
  if (!phModule) return fail(ERROR_INVALID_PARAMETER, FALSE);
  *phModule = nullptr;
  constexpr DWORD kKnown = GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT |
                           GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS;
  if ((dwFlags & ~kKnown) ||
      ((dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN) && (dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT)))
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  uintptr_t base = 0;
  if (dwFlags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
    // Any address inside a mapped module: the loader knows its module.
    base = base_of_address(lpModuleName);
    if (!base) return fail(ERROR_MOD_NOT_FOUND, FALSE);
  } else {
    base = reinterpret_cast<uintptr_t>(GetModuleHandleA(lpModuleName));
    if (!base) return FALSE;
  }
  if (!(dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT)) {
    std::lock_guard<std::recursive_mutex> g(loader_lock());
    auto it = modules().find(base);
    if (it != modules().end()) {  // modules loaded with the program stay anyway
      if (dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN) it->second.pinned = true;
      else ++it->second.refs;
    }
  }
  *phModule = reinterpret_cast<HMODULE>(base);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  std::string path;
  if (!hModule) {
    path = program_path();
  } else {
    auto base = reinterpret_cast<uintptr_t>(hModule);
    visit_modules([&](uintptr_t module_base, std::string_view module_path, size_t) {
      if (module_base == base) path = module_path;
      return module_base == base;
    });
    if (path.empty()) return fail(ERROR_MOD_NOT_FOUND, DWORD(0));
  }
  if (!lpFilename || nSize == 0) return fail(ERROR_INSUFFICIENT_BUFFER, DWORD(0));
  if (path.size() >= nSize) {
    // Cut to fit, terminated, as the platform does since Vista.
    std::memcpy(lpFilename, path.data(), nSize - 1);
    lpFilename[nSize - 1] = 0;
    return fail(ERROR_INSUFFICIENT_BUFFER, nSize);
  }
  std::memcpy(lpFilename, path.c_str(), path.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}

BOOL WINAPI DisableThreadLibraryCalls(HMODULE) { return TRUE; }

BOOL WINAPI FlushInstructionCache(HANDLE, LPCVOID lpBaseAddress, SIZE_T dwSize) {
  if (lpBaseAddress && dwSize)
    __builtin___clear_cache(static_cast<char*>(const_cast<void*>(lpBaseAddress)),
                            static_cast<char*>(const_cast<void*>(lpBaseAddress)) + dwSize);
  return TRUE;
}
