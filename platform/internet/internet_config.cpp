// What the machine configures for the Internet functions: the system proxy in
// the registry, and the connect table that sends named hosts to local ports.
#include <hb_testing.h>

#include <fstream>

#include "core/root.h"
#include "internet/internet_objects.h"

namespace hb::inet {
namespace {

std::mutex g_table_lock;
std::vector<std::string> g_test_entries;  // "host:port:127.0.0.1:port"

std::string read_sz(HKEY key, const char* name) {
  char buf[1024];
  // One byte is held back so that the terminator written after the query fits; a value longer than
  // 1023 bytes fails the query and reads as empty.
  DWORD type = 0, size = sizeof buf - 1;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) !=
          ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return {};
  // Registry text may be stored without its terminator.
  buf[size] = 0;
  return buf;
}

// "host:port 127.0.0.1:port" as libcurl's connect-to entry; "" when malformed.
std::string connect_entry(const std::string& from, const std::string& to) {
  if (from.find(':') == std::string::npos || to.find(':') == std::string::npos) return {};
  if (from.find_first_of(" \t\r\n") != std::string::npos ||
      to.find_first_of(" \t\r\n") != std::string::npos)
    return {};
  return from + ":" + to;
}

}  // namespace

system_proxy read_system_proxy() {
  system_proxy sp;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER,
                    "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0, KEY_READ,
                    &key) != ERROR_SUCCESS)
    return sp;
  DWORD enable = 0, type = 0, size = sizeof enable;
  if (RegQueryValueExA(key, "ProxyEnable", nullptr, &type, reinterpret_cast<BYTE*>(&enable),
                       &size) == ERROR_SUCCESS &&
      type == REG_DWORD)
    sp.enabled = enable != 0;
  // Both texts are filled in even when the proxy is switched off, so callers must test enabled
  // first.
  sp.server = read_sz(key, "ProxyServer");
  sp.override_list = read_sz(key, "ProxyOverride");
  RegCloseKey(key);
  return sp;
}

// The caller owns the list, which transfer::reset frees after the easy handle; it is null when
// there are no entries.
curl_slist* connect_table() {
  curl_slist* list = nullptr;
  std::ifstream in(windows_dir() + "/connect.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t space = line.find(' ');
    if (line.empty() || line[0] == '#' || space == std::string::npos) continue;
    std::string entry =
        connect_entry(line.substr(0, space), line.substr(line.find_first_not_of(' ', space)));
    if (!entry.empty()) list = curl_slist_append(list, entry.c_str());
  }
  std::lock_guard<std::mutex> g(g_table_lock);
  for (const auto& e : g_test_entries) list = curl_slist_append(list, e.c_str());
  return list;
}

}  // namespace hb::inet

using namespace hb::inet;

BOOL HbInternetConnectTo(LPCSTR lpszHostPort, LPCSTR lpszTarget) {
  std::lock_guard<std::mutex> g(g_table_lock);
  if (!lpszHostPort) {
    g_test_entries.clear();
    return TRUE;
  }
  // A null target becomes "", which has no colon and is refused.
  std::string entry = connect_entry(lpszHostPort, lpszTarget ? lpszTarget : "");
  if (entry.empty()) return FALSE;
  g_test_entries.push_back(entry);
  return TRUE;
}
