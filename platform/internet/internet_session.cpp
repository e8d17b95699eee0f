// InternetOpenA, InternetConnectA, the options, the status callback and the
// connected state (answered from the test hooks).
#include <hb_testing.h>

#include <cstring>

#include "core/last_error.h"
#include "internet/internet_objects.h"

namespace hb::inet {
namespace {

// Opens sessions and connections, applies options to them and answers for the connected state,
// which is simulated here without asking a network. InternetOpenA makes a session,
// InternetConnectA a connection that shares ownership of it, and requests reach the session
// through that connection. Options are checked, then stored in the object or the process-wide
// settings, where the set-up of later transfers reads them. The session's lock guards its proxy,
// credentials and callback; a separate lock guards the simulated connection state.
std::mutex g_state_lock;
DWORD g_connection_flags = INTERNET_CONNECTION_LAN;
bool g_online = true;
bool g_dial_result = true;

// A text option's value: an explicit length or up to the terminator.
std::string option_text(const void* buffer, DWORD length) {
  const char* p = static_cast<const char*>(buffer);
  return length ? std::string(p, strnlen(p, length)) : std::string(p);
}

// The certificate switches that the layer never turns off.
constexpr DWORD kIgnoreFlags =
    INTERNET_FLAG_IGNORE_CERT_CN_INVALID | INTERNET_FLAG_IGNORE_CERT_DATE_INVALID;

// A session takes only the proxy pair, a request takes all four values, and a connection takes
// none. prepare_http prefers a request's user name to the connection's, and set_proxy in the
// transfer code prefers a request's proxy user to the session's; each password follows the user
// name it belongs to.
BOOL set_credential(object& obj, DWORD option, const std::string& value) {
  if (obj.kind == object_kind::session) {
    auto& s = static_cast<session&>(obj);
    std::lock_guard<std::mutex> g(s.lock);
    if (option == INTERNET_OPTION_PROXY_USERNAME)
      s.proxy_user = value;
    else if (option == INTERNET_OPTION_PROXY_PASSWORD)
      s.proxy_password = value;
    else
      return fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE, FALSE);
    return TRUE;
  }
  if (obj.kind != object_kind::request) return fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE, FALSE);
  auto& r = static_cast<request&>(obj);
  if (option == INTERNET_OPTION_USERNAME)
    r.user = value;
  else if (option == INTERNET_OPTION_PASSWORD)
    r.password = value;
  else if (option == INTERNET_OPTION_PROXY_USERNAME)
    r.proxy_user = value;
  else
    r.proxy_password = value;
  return TRUE;
}

// The length is tested before the record is read. The texts are copied into the session, so the
// caller may free them afterwards; a null text is stored as an empty one.
BOOL set_proxy(object* obj, const INTERNET_PROXY_INFO* info, DWORD length) {
  if (!info || length < sizeof(INTERNET_PROXY_INFO))
    return fail(ERROR_INTERNET_BAD_OPTION_LENGTH, FALSE);
  if (!obj || obj->kind != object_kind::session)
    return fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE, FALSE);
  auto& s = static_cast<session&>(*obj);
  std::lock_guard<std::mutex> g(s.lock);
  s.access = info->dwAccessType;
  s.proxy = info->lpszProxy ? info->lpszProxy : "";
  s.bypass = info->lpszProxyBypass ? info->lpszProxyBypass : "";
  return TRUE;
}

}  // namespace

std::string proxy_for(const std::string& list, const std::string& scheme) {
  // Without any "=" the list is one proxy for every scheme, and its first entry is taken.
  if (list.find('=') == std::string::npos) {
    size_t end = list.find_first_of("; ");
    return list.substr(0, end);
  }
  size_t at = 0;
  while (at < list.size()) {
    size_t end = list.find_first_of("; ", at);
    if (end == std::string::npos) end = list.size();
    std::string entry = list.substr(at, end - at);
    size_t eq = entry.find('=');
    // The whole name before "=" must match, case included. For "https" in "http=a:80;https=b:443",
    // the first entry ends at 9 and "http" differs; the search goes on at 10 and returns "b:443".
    // An entry without "=" in such a list is passed over.
    if (eq != std::string::npos && entry.compare(0, eq, scheme) == 0) return entry.substr(eq + 1);
    at = end + 1;
  }
  return {};
}

}  // namespace hb::inet

using namespace hb;
using namespace hb::inet;

void HbInternetSetConnectedState(DWORD dwFlags, BOOL fOnline) {
  std::lock_guard<std::mutex> g(g_state_lock);
  g_connection_flags = dwFlags;
  g_online = fOnline;
}

void HbInternetSetAutodialResult(BOOL fConnects) {
  std::lock_guard<std::mutex> g(g_state_lock);
  g_dial_result = fConnects;
}

BOOL WINAPI InternetGetConnectedState(LPDWORD lpdwFlags, DWORD) {
  std::lock_guard<std::mutex> g(g_state_lock);
  // The flags are written even when the answer is FALSE, so an offline caller still learns the
  // kind of connection.
  if (lpdwFlags) *lpdwFlags = g_connection_flags | (g_online ? 0 : INTERNET_CONNECTION_OFFLINE);
  return g_online ? TRUE : FALSE;
}

BOOL WINAPI InternetAutodial(DWORD, HWND) {
  std::lock_guard<std::mutex> g(g_state_lock);
  // The configured dial result is tested first, so a failure leaves the connected state as it was.
  if (!g_dial_result) return fail(ERROR_INTERNET_CANNOT_CONNECT, FALSE);
  g_online = true;
  // Other bits are kept: from the initial LAN state the result is LAN and modem together.
  g_connection_flags =
      (g_connection_flags & ~INTERNET_CONNECTION_OFFLINE) | INTERNET_CONNECTION_MODEM;
  return TRUE;
}

HINTERNET WINAPI InternetOpenA(LPCSTR lpszAgent, DWORD dwAccessType, LPCSTR lpszProxy,
                               LPCSTR lpszProxyBypass, DWORD dwFlags) {
  if (dwAccessType != INTERNET_OPEN_TYPE_PRECONFIG && dwAccessType != INTERNET_OPEN_TYPE_DIRECT &&
      dwAccessType != INTERNET_OPEN_TYPE_PROXY)
    return fail(ERROR_INVALID_PARAMETER, HINTERNET(nullptr));
  if (dwAccessType == INTERNET_OPEN_TYPE_PROXY && (!lpszProxy || !*lpszProxy))
    return fail(ERROR_INVALID_PARAMETER, HINTERNET(nullptr));
  // Calls here block their caller until they finish, so an asynchronous session is refused rather
  // than silently run as a blocking one.
  if (dwFlags & INTERNET_FLAG_ASYNC) return fail(ERROR_INVALID_PARAMETER, HINTERNET(nullptr));
  // Runs before the first session exists, so that every later easy or multi handle finds libcurl
  // set up.
  curl_ready();
  auto s = std::make_shared<session>();
  s->agent = lpszAgent ? lpszAgent : "";
  s->access = dwAccessType;
  if (dwAccessType == INTERNET_OPEN_TYPE_PROXY) {
    s->proxy = lpszProxy;
    s->bypass = lpszProxyBypass ? lpszProxyBypass : "";
  }
  return add(s);
}

HINTERNET WINAPI InternetConnectA(HINTERNET hInternet, LPCSTR lpszServerName,
                                  INTERNET_PORT nServerPort, LPCSTR lpszUserName,
                                  LPCSTR lpszPassword, DWORD dwService, DWORD dwFlags,
                                  DWORD_PTR dwContext) {
  auto s = get_as<session>(hInternet, object_kind::session);
  if (!s) return fail(ERROR_INVALID_HANDLE, HINTERNET(nullptr));
  if (!lpszServerName || !*lpszServerName ||
      (dwService != INTERNET_SERVICE_HTTP && dwService != INTERNET_SERVICE_FTP))
    return fail(ERROR_INVALID_PARAMETER, HINTERNET(nullptr));
  // Refused outright, because prepare_common always has certificates and host names checked.
  if (dwFlags & kIgnoreFlags) return fail(ERROR_INVALID_PARAMETER, HINTERNET(nullptr));
  auto c = std::make_shared<connection>();
  // Keeps the session alive for its settings even after the session's own handle is closed.
  c->owner = s;
  c->host = lpszServerName;
  c->service = dwService;
  // Port 0 means the service's default, 21 for FTP and 80 for HTTP.
  c->port = nServerPort ? nServerPort
                        : (dwService == INTERNET_SERVICE_FTP ? INTERNET_DEFAULT_FTP_PORT
                                                             : INTERNET_DEFAULT_HTTP_PORT);
  // Only a null name becomes "anonymous"; an empty one is kept as given.
  c->user = lpszUserName ? lpszUserName : (dwService == INTERNET_SERVICE_FTP ? "anonymous" : "");
  c->password = lpszPassword ? lpszPassword : "";
  c->context = dwContext;
  // Copied once: a time-out set on the session later does not reach this connection.
  c->receive_timeout_ms = s->receive_timeout_ms.load();
  return add(c);
}

BOOL WINAPI InternetSetOptionA(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer,
                               DWORD dwBufferLength) {
  std::shared_ptr<object> obj = hInternet ? get(hInternet) : nullptr;
  // A null handle goes on to the switch, since some options belong to the process; a handle that
  // is given must be live whatever the option.
  if (hInternet && !obj) return fail(ERROR_INVALID_HANDLE, FALSE);
  switch (dwOption) {
    case INTERNET_OPTION_HTTP_VERSION: {
      if (!lpBuffer || dwBufferLength < sizeof(HTTP_VERSION_INFO))
        return fail(ERROR_INTERNET_BAD_OPTION_LENGTH, FALSE);
      auto* v = static_cast<HTTP_VERSION_INFO*>(lpBuffer);
      // Applies to the whole process whichever handle was given. 1.0 turns it on and any other
      // version turns it off; prepare_http reads it, so a transfer already set up keeps its
      // version.
      set_http_1_0(v->dwMajorVersion == 1 && v->dwMinorVersion == 0);
      return TRUE;
    }
    case INTERNET_OPTION_CONNECTED_STATE: {
      if (!lpBuffer || dwBufferLength < sizeof(INTERNET_CONNECTED_INFO))
        return fail(ERROR_INTERNET_BAD_OPTION_LENGTH, FALSE);
      // Going offline is not simulated: a connected state is accepted as it is.
      auto* info = static_cast<INTERNET_CONNECTED_INFO*>(lpBuffer);
      // Other bits beside the connected one are ignored, and nothing is stored.
      if (!(info->dwConnectedState & INTERNET_STATE_CONNECTED))
        return fail(ERROR_INVALID_PARAMETER, FALSE);
      return TRUE;
    }
    case INTERNET_OPTION_PROXY:
      return set_proxy(obj.get(), static_cast<INTERNET_PROXY_INFO*>(lpBuffer), dwBufferLength);
    case INTERNET_OPTION_USERNAME:
    case INTERNET_OPTION_PASSWORD:
    case INTERNET_OPTION_PROXY_USERNAME:
    case INTERNET_OPTION_PROXY_PASSWORD:
      if (!obj || !lpBuffer) return fail(ERROR_INVALID_PARAMETER, FALSE);
      return set_credential(*obj, dwOption, option_text(lpBuffer, dwBufferLength));
    case INTERNET_OPTION_SECURITY_FLAGS:
      return fail(ERROR_INVALID_PARAMETER, FALSE);  // certificate checks stay on
    case INTERNET_OPTION_RECEIVE_TIMEOUT: {
      if (!lpBuffer || dwBufferLength < sizeof(DWORD))
        return fail(ERROR_INTERNET_BAD_OPTION_LENGTH, FALSE);
      DWORD ms = 0;
      // Copied bytewise because the caller's buffer need not be aligned for a DWORD.
      std::memcpy(&ms, lpBuffer, sizeof ms);
      // Every wait for a server stays bounded: no time-out of none.
      if (!obj || ms == 0) return fail(ERROR_INVALID_PARAMETER, FALSE);
      // prepare_common copies this into the transfer, so on a request it takes effect at the next
      // set-up, not in a transfer already running.
      obj->receive_timeout_ms = ms;
      return TRUE;
    }
    default: return fail(ERROR_INTERNET_INVALID_OPTION, FALSE);
  }
}

BOOL WINAPI InternetQueryOptionA(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer,
                                 LPDWORD lpdwBufferLength) {
  if (!lpdwBufferLength) return fail(ERROR_INVALID_PARAMETER, FALSE);
  if (dwOption != INTERNET_OPTION_PROXY) return fail(ERROR_INTERNET_INVALID_OPTION, FALSE);
  DWORD access = INTERNET_OPEN_TYPE_DIRECT;
  std::string proxy, bypass;
  if (hInternet) {
    auto s = get_as<session>(hInternet, object_kind::session);
    if (!s) return fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE, FALSE);
    // Access type and both texts are copied under one lock, so they belong to the same setting
    // even if another thread changes the proxy meanwhile.
    std::lock_guard<std::mutex> g(s->lock);
    access = s->access;
    proxy = s->proxy;
    bypass = s->bypass;
  }
  // A null handle asks for the system's setting, which a preconfigured session follows too. Only
  // an enabled proxy with a server counts as one; otherwise the answer is direct access with two
  // empty texts.
  if (!hInternet || access == INTERNET_OPEN_TYPE_PRECONFIG) {
    system_proxy sp = read_system_proxy();
    access =
        sp.enabled && !sp.server.empty() ? INTERNET_OPEN_TYPE_PROXY : INTERNET_OPEN_TYPE_DIRECT;
    proxy = access == INTERNET_OPEN_TYPE_PROXY ? sp.server : "";
    bypass = access == INTERNET_OPEN_TYPE_PROXY ? sp.override_list : "";
  }
  // The record, then its two texts behind it in the same buffer.
  DWORD need =
      static_cast<DWORD>(sizeof(INTERNET_PROXY_INFO) + proxy.size() + 1 + bypass.size() + 1);
  // A null buffer is the way to ask for the size. With proxy "p:80" and no bypass that is the
  // record plus 5 and 1 bytes.
  if (!lpBuffer || *lpdwBufferLength < need) {
    *lpdwBufferLength = need;
    return fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  }
  auto* info = static_cast<INTERNET_PROXY_INFO*>(lpBuffer);
  // The first byte after the record, where the proxy text starts; the bypass text follows its
  // terminator.
  char* text = reinterpret_cast<char*>(info + 1);
  std::memcpy(text, proxy.c_str(), proxy.size() + 1);
  std::memcpy(text + proxy.size() + 1, bypass.c_str(), bypass.size() + 1);
  info->dwAccessType = access;
  // Both pointers lead into the caller's own buffer, so they hold only while it stays in place; a
  // copy of the record still points at the old one.
  info->lpszProxy = text;
  info->lpszProxyBypass = text + proxy.size() + 1;
  *lpdwBufferLength = need;
  return TRUE;
}

INTERNET_STATUS_CALLBACK WINAPI
InternetSetStatusCallback(HINTERNET hInternet, INTERNET_STATUS_CALLBACK lpfnInternetCallback) {
  auto obj = get(hInternet);
  // The error has a value of its own because null is a valid answer: no callback was set before.
  if (!obj) return fail(ERROR_INVALID_HANDLE, INTERNET_INVALID_STATUS_CALLBACK);
  std::shared_ptr<session> s;
  if (obj->kind == object_kind::session)
    s = std::static_pointer_cast<session>(obj);
  else if (obj->kind == object_kind::connection)
    s = std::static_pointer_cast<connection>(obj)->owner;
  else
    s = std::static_pointer_cast<request>(obj)->owner->owner;
  std::lock_guard<std::mutex> g(s->lock);
  INTERNET_STATUS_CALLBACK old = s->callback;
  // Null switches the notices off. A notice already under way may still call the old function, as
  // notify_status copies the pointer before calling it.
  s->callback = lpfnInternetCallback;
  return old;
}
