// The process's Internet session: opening it with the dial branches, the
// system proxy it finds, the configured proxy, and authorised requests.
#include "update/transfer/internet_session.h"

#include <afxwin.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "update/core/error_list.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"
#include "update/transfer/transfer_messages.h"

namespace {

HINTERNET g_session = nullptr;
detected_proxy g_detected;

const char* protocol_name() {
  switch (settings().protocol) {
    case protocol_ftp: return "ftp";
    case protocol_https: return "https";
    default: return "http";
  }
}

HWND main_window() {
  CWnd* main = AfxGetMainWnd();
  return main ? main->m_hWnd : nullptr;
}

// False when the machine has no connection and none may be dialled.
bool dial_if_needed() {
  if (GetVersion() & 0x80000000u) {
    report("Do not dial on Windows 9x machines");
    return true;
  }
  DWORD flags = 0;
  if (InternetGetConnectedState(&flags, 0)) return true;
  report("Connected stare: %08X, disconnected, dial it", static_cast<unsigned>(flags));
  if (!(flags & INTERNET_RAS_INSTALLED)) return true;
  if (current_run().no_dial) {
    report("[-] Internet connection not found, dialing is disabled");
    return false;
  }
  if (!InternetAutodial(INTERNET_AUTODIAL_FORCE_ONLINE, main_window())) {
    report("[-] Internet connection not found, dial fault %08X",
           static_cast<unsigned>(GetLastError()));
    return false;
  }
  report("[+] Dialing OK");
  return true;
}

void detect_system_proxy(const char* list) {
  report("Proxy string: %s", list);
  detected_proxy found;
  if (proxy_entry(list, protocol_name(), found.host, sizeof found.host, &found.port)) {
    found.found = true;
    g_detected = found;
    report("Detected proxy configutation %s:%d", g_detected.host, g_detected.port);
  } else {
    g_detected.found = false;
  }
}

// The request's status code, or 0.
DWORD status_of(HINTERNET request) {
  DWORD code = 0, size = sizeof code;
  if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code, &size,
                      nullptr))
    return 0;
  return code;
}

// A password is never written out, only whether one is set.
const char* masked(const std::string& password) {
  return password.empty() ? "" : "********";
}

void set_option_text(HINTERNET handle, DWORD option, const std::string& text) {
  InternetSetOptionA(handle, option, const_cast<char*>(text.c_str()),
                     static_cast<DWORD>(text.size()));
}

}  // namespace

HINTERNET internet_session() {
  return g_session;
}

const detected_proxy& system_proxy_found() {
  return g_detected;
}

bool proxy_entry(const char* list, const char* protocol, char* host, size_t host_size, int* port) {
  const std::string text = list ? list : "";
  std::string entry;
  if (text.find('=') == std::string::npos) {
    entry = text;
  } else {
    const std::string key = std::string(protocol) + "=";
    size_t at = 0;
    while (at < text.size() && entry.empty()) {
      size_t end = text.find_first_of("; ", at);
      if (end == std::string::npos) end = text.size();
      if (text.compare(at, key.size(), key) == 0 && end - at > key.size())
        entry = text.substr(at + key.size(), end - at - key.size());
      at = end + 1;
    }
  }
  const size_t colon = entry.rfind(':');
  if (colon != std::string::npos) {
    const char* digits = entry.c_str() + colon + 1;
    char* end = nullptr;
    const long number = std::strtol(digits, &end, 10);
    if (end != digits && *end == 0 && number > 0 && number <= 65535) {
      *port = static_cast<int>(number);
      entry.resize(colon);
    }
  }
  // A host the record cannot hold is no proxy, rather than a cut one.
  if (entry.empty() || entry.size() >= host_size) return false;
  std::memcpy(host, entry.c_str(), entry.size() + 1);
  return true;
}

bool open_internet() {
  if (g_session) return true;
  HTTP_VERSION_INFO version = {1, 0};
  InternetSetOptionA(nullptr, INTERNET_OPTION_HTTP_VERSION, &version, sizeof version);
  char agent[128];
  std::snprintf(agent, sizeof agent, "%s 2.7.%s.%s", "Quellor Update", "5421", "0807");
  g_session = InternetOpenA(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (!g_session) {
    report("WININET initializing fault %08X", static_cast<unsigned>(GetLastError()));
    return false;
  }
  InternetSetStatusCallback(g_session, transfer_status_callback);
  INTERNET_CONNECTED_INFO connected = {INTERNET_STATE_CONNECTED, 0};
  InternetSetOptionA(g_session, INTERNET_OPTION_CONNECTED_STATE, &connected, sizeof connected);
  if (!current_run().no_net_check && !dial_if_needed()) return false;
  alignas(INTERNET_PROXY_INFO) char buffer[4096];
  DWORD size = sizeof buffer;
  if (!InternetQueryOptionA(nullptr, INTERNET_OPTION_PROXY, buffer, &size)) {
    report("Getting proxy setting fault %08X", static_cast<unsigned>(GetLastError()));
    return false;
  }
  const auto* info = reinterpret_cast<const INTERNET_PROXY_INFO*>(buffer);
  if (info->dwAccessType != INTERNET_OPEN_TYPE_PROXY) {
    report("Connected, No proxy servers detected");
    return true;
  }
  detect_system_proxy(info->lpszProxy ? info->lpszProxy : "");
  return true;
}

bool apply_proxy_settings() {
  const engine_settings& s = settings();
  if (s.auto_proxy) return true;
  char proxy[300];
  std::snprintf(proxy, sizeof proxy, "%s:%d", s.proxy_server.c_str(), s.proxy_port);
  INTERNET_PROXY_INFO info = {};
  info.dwAccessType = s.use_proxy ? INTERNET_OPEN_TYPE_PROXY : INTERNET_OPEN_TYPE_DIRECT;
  info.lpszProxy = s.use_proxy ? proxy : nullptr;
  InternetSetOptionA(g_session, INTERNET_OPTION_PROXY, &info, sizeof info);
  if (s.use_proxy && s.proxy_authorization) {
    set_option_text(g_session, INTERNET_OPTION_PROXY_USERNAME, s.proxy_user);
    set_option_text(g_session, INTERNET_OPTION_PROXY_PASSWORD, s.proxy_password);
  }
  return true;
}

bool send_request(HINTERNET request, HWND window) {
  bool credentials_set = false;
  for (;;) {
    if (!HttpSendRequestA(request, nullptr, 0, nullptr, 0)) {
      report("[SEND_REQ_ERR] can't send request");
      return false;
    }
    const DWORD status = status_of(request);
    if (!status) {
      report("[SEND_REQ_ERR] can't get received status");
      return false;
    }
    report("[SEND_REQ] received status %08X", static_cast<unsigned>(status));
    // The proxy's credentials are for the proxy: an update server that asks
    // for its own never receives them.
    if (status == HTTP_STATUS_DENIED) {
      report("[SEND_REQ] HTTP_STATUS_DENIED");
      return false;
    }
    if (status == HTTP_STATUS_PROXY_AUTH_REQ && credentials_set) {
      report("[SEND_REQ] password was send, but rejected by server -  ask user");
      const LRESULT answer =
          SendMessageA(window, WM_TRANSFER_CREDENTIALS, status, reinterpret_cast<LPARAM>(request));
      if (answer == 2) {
        report("[SEND_REQ] user doesn't enter new password");
        return false;
      }
      if (answer == 0) {
        report("[SEND_REQ] notify window doesn't handle message");
        return false;
      }
    }
    if (status >= 200 && status <= 300) return true;
    if (status != HTTP_STATUS_PROXY_AUTH_REQ) return false;
    const engine_settings& s = settings();
    report("[SEND_REQ] HTTP_STATUS_PROXY_AUTH_REQ, set auth info %s/%s", s.proxy_user.c_str(),
           masked(s.proxy_password));
    set_option_text(request, INTERNET_OPTION_PROXY_USERNAME, s.proxy_user);
    set_option_text(request, INTERNET_OPTION_PROXY_PASSWORD, s.proxy_password);
    credentials_set = true;
  }
}
