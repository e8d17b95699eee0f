// The attachment quarantine module: its application object, whose start-up
// prepares the module's resources and binds the host runtime, and the
// module's entry get_harbelt_plugin.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <afxwin.h>
#include <commctrl.h>

#include "base/module.h"
#include "base/resources/module_resources.h"
#include "base/trace_log.h"
#include "file_protect.h"
#include "interfaces/engine_runtime.h"
#include "plugin_fw/module/module_path.h"
#include "plugin_fw/util/host_runtime.h"

namespace {

// The file name's start: after the last separator of either kind.
const char* after_last_separator(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') name = p + 1;
  return name;
}

constexpr char kProductName[] = "Quellor Harbelt Firewall";
constexpr char kMacroFile[] = "rc_macro.lst";
constexpr char kLanguageKey[] = "Software\\Quellor\\Harbelt Firewall\\Language";

// The folder of a loaded module or of the executable (null), with its
// trailing backslash; empty when it cannot be named.
std::string folder_of(HMODULE module) {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(module, path, sizeof path);
  if (length == 0 || length >= sizeof path) return {};
  return std::string(path, static_cast<size_t>(after_last_separator(path) - path));
}

// "rc_macro.lst" beside this module, else beside the hosting executable.
std::string macro_file(HINSTANCE instance) {
  std::string here = folder_of(instance) + kMacroFile;
  if (GetFileAttributesA(here.c_str()) != INVALID_FILE_ATTRIBUTES) return here;
  return folder_of(nullptr) + kMacroFile;
}

// The language value read into 10 bytes and lower-cased; only a code of
// 1-9 characters of a-z, 0-9, '_' and '-' is used (it names a file).
std::string language_code() {
  char value[10] = {};
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kLanguageKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  DWORD size = sizeof value;
  const LSTATUS read = RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS) return {};
  value[sizeof value - 1] = '\0';
  for (char* c = value; *c; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  return is_valid_language_code(value) ? std::string(value) : std::string();
}

void bind_engine_runtime() {
  HMODULE engine = GetModuleHandleA("engine.dll");
  if (!engine) return;
  auto get_runtime = reinterpret_cast<engine_runtime* (*)()>(
      reinterpret_cast<void (*)()>(GetProcAddress(engine, "GetRuntime")));
  if (get_runtime) set_host_runtime(get_runtime());
}

void keep_executable_name() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length >= sizeof path) return;
  const char* name = after_last_separator(path);
  std::memcpy(get_module()->executable_name, name, std::strlen(name) + 1);  // shorter than path
}

class CAttachguardApp : public CWinApp {
 public:
  CAttachguardApp() : CWinApp(nullptr) {}
  BOOL InitInstance() override;
};

BOOL CAttachguardApp::InitInstance() {
  trace_log::bind_host(false);
  bind_engine_runtime();
  get_module()->init(m_hInstance);
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES | ICC_COOL_CLASSES};
  InitCommonControlsEx(&controls);
  keep_executable_name();
  _resource_set& resources = module_resource_set();
  const std::string language = language_code();
  resources.set_property("build", "492");
  resources.load_macros(macro_file(m_hInstance).c_str(), language.c_str());
  resources.load(m_hInstance, language.c_str());
  // The texts now live in the module's rebuilt resource directory.
  resources.clear();
  if (m_pszAppName) {
    free(const_cast<char*>(m_pszAppName));
    m_pszAppName = strdup(kProductName);
  }
  register_module_path(m_hInstance);
  return CWinApp::InitInstance();
}

CAttachguardApp theApp;

}  // namespace

HB_EXPORT harbelt_plugin* get_harbelt_plugin() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CFileProtect* plugin = new (std::nothrow) CFileProtect;
  set_current_plugin(plugin);
  return plugin;
}
