// The browser stand-in's DDE service "BANDHOST": the topic
// "WWW_GetWindowInfo" answers the item "0xFFFFFFFF" with the page's quoted
// address and title, as a browser tells other programs what its active
// window shows.
#include <ddeml.h>

#include <map>
#include <mutex>

#include "band_session.h"

namespace hb::host {
namespace {

constexpr char kService[] = "BANDHOST";
constexpr char kTopic[] = "WWW_GetWindowInfo";
constexpr char kActiveWindowItem[] = "0xFFFFFFFF";

// The session of each instance: the callback has only the instance.
std::mutex g_lock;
std::map<DWORD, band_session*>& sessions() {
  static auto* m = new std::map<DWORD, band_session*>;
  return *m;
}
thread_local DWORD t_instance = 0;  // the instance whose callback runs on this thread

std::string text_of(DWORD instance, HSZ hsz) {
  char buf[256] = {};
  DdeQueryStringA(instance, hsz, buf, sizeof buf, CP_WINANSI);
  return buf;
}

std::string quoted(const std::string& field) { return "\"" + field + "\""; }

HDDEDATA CALLBACK window_info(UINT type, UINT format, HCONV, HSZ hsz1, HSZ hsz2, HDDEDATA, ULONG_PTR, ULONG_PTR) {
  const DWORD instance = t_instance;
  if (type == XTYP_CONNECT)
    return reinterpret_cast<HDDEDATA>(_stricmp(text_of(instance, hsz1).c_str(), kTopic) == 0 ? 1 : 0);
  if (type != XTYP_REQUEST || format != CF_TEXT || _stricmp(text_of(instance, hsz1).c_str(), kTopic) != 0 ||
      _stricmp(text_of(instance, hsz2).c_str(), kActiveWindowItem) != 0)
    return nullptr;
  band_session* session;
  {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = sessions().find(instance);
    session = it == sessions().end() ? nullptr : it->second;
  }
  if (!session) return nullptr;
  std::string answer = quoted(session->location()) + "," + quoted(session->title()) + "," + quoted("");
  return DdeCreateDataHandle(instance, reinterpret_cast<LPBYTE>(answer.data()), static_cast<DWORD>(answer.size() + 1),
                             0, hsz2, CF_TEXT, 0);
}

}  // namespace

void band_session::serve_window_info() {
  DWORD instance = 0;
  if (DdeInitializeA(&instance, window_info, APPCLASS_STANDARD, 0) != DMLERR_NO_ERROR) return;
  HSZ service = DdeCreateStringHandleA(instance, kService, CP_WINANSI);
  if (!DdeNameService(instance, service, nullptr, DNS_REGISTER)) {
    DdeFreeStringHandle(instance, service);
    DdeUninitialize(instance);
    return;
  }
  DdeFreeStringHandle(instance, service);
  dde_instance_ = instance;
  t_instance = instance;
  std::lock_guard<std::mutex> g(g_lock);
  sessions()[instance] = this;
}

void band_session::stop_window_info() {
  if (!dde_instance_) return;
  {
    std::lock_guard<std::mutex> g(g_lock);
    sessions().erase(dde_instance_);
  }
  DdeUninitialize(dde_instance_);
  if (t_instance == dde_instance_) t_instance = 0;
  dde_instance_ = 0;
}

}  // namespace hb::host
