// Help addresses from "hb_links.ini", opened through the host or the desktop.
#include "module/help_link.h"

#include "module/engine_testing.h"

#include <strings.h>

#include <cstring>
#include <string>

#include <windows.h>
#include <hb_platform_ext.h>

#include "base/ini.h"
#include "base/module_path.h"
#include "base/string.h"
#include "plugin_face/host_calls.h"

namespace {

// The shell hands the address to the desktop's opener as its one argument,
// never through a command interpreter. The opener's process is not kept.
bool shell_opener(const char* address) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpFile = address;
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExA(&info)) return false;
  if (info.hProcess) CloseHandle(info.hProcess);
  return true;
}

link_opener opener = shell_opener;
std::string links_file_override;

// "hb_links.ini" beside the executable (for the engine's tests, where they
// say).
_string links_file_path() {
  if (!links_file_override.empty()) return _string(links_file_override.c_str());
  _string path(module_folder(nullptr).c_str());
  path.append("hb_links.ini");
  return path;
}

_string read_back(const char* key, const char* def, const char* file) {
  char value[1024] = {};
  GetPrivateProfileStringA("HttpLinks", key, def ? def : "", value, sizeof value, file);
  WritePrivateProfileStringA("HttpLinks", key, value, file);
  return _string(value);
}

_string language_code() {
  _string code = reg_read_string(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\Language", "");
  char text[10] = {};
  snprintf_z(text, sizeof text, "%s", code.c_str());
  for (char* p = text; *p; ++p) *p = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
  return _string(text);
}

}  // namespace

void set_link_opener(link_opener o) { opener = o ? o : shell_opener; }

void set_links_file(const char* path) { links_file_override = path ? path : ""; }

bool is_web_address(const char* text) {
  if (!text) return false;
  bool web = strncasecmp(text, "http://", 7) == 0 || strncasecmp(text, "https://", 8) == 0;
  if (!web) return false;
  for (const char* p = text; *p; ++p)
    if (static_cast<unsigned char>(*p) <= ' ') return false;
  return true;
}

bool open_help_link(const char* key, const char* default_address) {
  if (!key) return false;
  _string file = links_file_path();
  _string address = read_back(key, default_address, file.c_str());
  _string language = language_code();
  if (!language.empty()) {
    char localized[512];
    snprintf_z(localized, sizeof localized, "%s_%s", key, language.c_str());
    address = read_back(localized, address.c_str(), file.c_str());
  }
  // Only web pages: an address from a settings file must not start a
  // program or open a local file.
  if (!is_web_address(address.c_str())) return false;
  if (harbelt_core* host = get_engine_host()) {
    host_query_input input;
    input.first = reinterpret_cast<uintptr_t>(address.c_str());
    host->query(host_query::open_help_link, &input, sizeof input, nullptr, 0);
    return true;
  }
  return opener(address.c_str());
}
