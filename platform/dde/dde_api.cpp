// The DDE functions: instances, string and data handles, services,
// conversations and asynchronous requests.
#include <algorithm>
#include <atomic>
#include <cstring>

#include <hb_testing.h>  // the handle conversions

#include "dde/dde_parcel.h"
#include "dde/dde_window.h"
#include "window/shared_windows.h"

namespace hb::dde {
namespace {

constexpr size_t kMaxStringHandle = 255;  // as long as an atom's name

bool instance_exists(DWORD id) {
  std::lock_guard<std::mutex> g(lock());
  return find_instance_locked(id) != nullptr;
}

// The service windows of every process of the root with that name (every
// service when the name is empty).
std::vector<HWND> service_windows(const std::string& service) {
  std::vector<HWND> found;
  for (const auto& r : hb::win::shared_toplevel_windows(true))
    if (r.class_name == kServiceClass && (service.empty() || lower(r.text) == lower(service)))
      found.push_back(HbU32ToHwnd(r.handle));
  return found;
}

// Ends one conversation at this end and tells the partner's.
void end_conversation(uintptr_t id) {
  conversation c;
  {
    std::lock_guard<std::mutex> g(lock());
    auto it = conversations().find(id);
    if (it == conversations().end()) return;
    c = it->second;
    conversations().erase(it);
  }
  PostMessageA(c.partner_window, kDisconnect, c.partner_id, 0);
}

HWND owned_window(DWORD id, const std::string& service) {
  std::lock_guard<std::mutex> g(lock());
  instance* in = find_instance_locked(id);
  if (!in) return nullptr;
  if (service.empty()) return in->window;
  auto it = in->services.find(lower(service));
  return it == in->services.end() ? nullptr : it->second;
}

HDDEDATA register_service(DWORD id, const std::string& name) {
  DWORD flags;
  {
    std::lock_guard<std::mutex> g(lock());
    instance* in = find_instance_locked(id);
    if (!in) return nullptr;
    flags = in->flags;
  }
  if (flags & APPCMD_CLIENTONLY) {
    set_error(id, DMLERR_DLL_USAGE);
    return nullptr;
  }
  if (owned_window(id, name)) return reinterpret_cast<HDDEDATA>(1);
  HWND w = create_dde_window(kServiceClass, name, id);
  if (!w) {
    set_error(id, DMLERR_SYS_ERROR);
    return nullptr;
  }
  std::lock_guard<std::mutex> g(lock());
  find_instance_locked(id)->services[lower(name)] = w;
  return reinterpret_cast<HDDEDATA>(1);
}

HDDEDATA unregister_service(DWORD id, const std::string& name) {
  std::vector<HWND> gone;
  {
    std::lock_guard<std::mutex> g(lock());
    instance* in = find_instance_locked(id);
    if (!in) return nullptr;
    for (auto it = in->services.begin(); it != in->services.end();) {
      if (name.empty() || it->first == lower(name)) {
        gone.push_back(it->second);
        it = in->services.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (HWND w : gone) DestroyWindow(w);
  return reinterpret_cast<HDDEDATA>(1);
}

// Asks one service window for the conversation; the client's end is
// entered first so that an early disconnect finds it.
HCONV connect_to(HWND server, DWORD id, const std::string& service, const std::string& topic,
                 const CONVCONTEXT* cc) {
  conversation c;
  c.id = next_id();
  c.instance = id;
  c.client = true;
  c.partner_window = server;
  c.service = service;
  c.topic = topic;
  HWND mine = owned_window(id, "");
  {
    std::lock_guard<std::mutex> g(lock());
    conversations()[c.id] = c;
  }
  parcel_writer p;
  p.u64(HbHwndToU32(mine)).u64(c.id).text(service).text(topic);
  p.bytes(cc, cc ? sizeof *cc : 0);
  LRESULT server_conv = 0;
  bool sent = send_parcel(server, kConnect, p, &server_conv);
  std::lock_guard<std::mutex> g(lock());
  auto it = conversations().find(c.id);
  if (!sent || !server_conv || it == conversations().end()) {
    if (it != conversations().end()) conversations().erase(it);
    return nullptr;
  }
  it->second.partner_id = static_cast<uintptr_t>(server_conv);
  return reinterpret_cast<HCONV>(c.id);
}

bool text_of(HSZ hsz, std::string* out) {
  out->clear();
  return !hsz || string_text(hsz, out);
}

}  // namespace
}  // namespace hb::dde

using namespace hb::dde;

UINT DdeInitializeA(LPDWORD pidInst, PFNCALLBACK pfnCallback, DWORD afCmd, DWORD ulRes) {
  // Re-initialising an instance (to change its filters) is not offered.
  if (!pidInst || *pidInst || !pfnCallback || ulRes) return DMLERR_INVALIDPARAMETER;
  static std::atomic<DWORD> next{0x1000};
  DWORD id = ++next;
  {
    std::lock_guard<std::mutex> g(lock());
    instance& in = instances()[id];
    in.id = id;
    in.callback = pfnCallback;
    in.flags = afCmd;
    in.tid = GetCurrentThreadId();
  }
  HWND w = create_dde_window(kInstanceClass, "", id);
  std::lock_guard<std::mutex> g(lock());
  if (!w) {
    instances().erase(id);
    return DMLERR_SYS_ERROR;
  }
  instances()[id].window = w;
  *pidInst = id;
  return DMLERR_NO_ERROR;
}

BOOL DdeUninitialize(DWORD idInst) {
  std::vector<uintptr_t> convs;
  HWND window;
  {
    std::lock_guard<std::mutex> g(lock());
    instance* in = find_instance_locked(idInst);
    if (!in) return FALSE;
    window = in->window;
    for (const auto& [id, c] : conversations())
      if (c.instance == idInst) convs.push_back(id);
  }
  for (uintptr_t id : convs) end_conversation(id);
  unregister_service(idInst, "");
  {
    std::lock_guard<std::mutex> g(lock());
    instances().erase(idInst);
  }
  if (window) DestroyWindow(window);
  drop_parked(idInst);
  return TRUE;
}

UINT DdeGetLastError(DWORD idInst) {
  std::lock_guard<std::mutex> g(lock());
  instance* in = find_instance_locked(idInst);
  if (!in) return DMLERR_INVALIDPARAMETER;
  UINT e = in->last_error;
  in->last_error = DMLERR_NO_ERROR;
  return e;
}

HSZ DdeCreateStringHandleA(DWORD idInst, LPCSTR psz, int iCodePage) {
  if (!instance_exists(idInst)) return nullptr;
  if (!psz || (iCodePage != 0 && iCodePage != CP_WINANSI) || strlen(psz) > kMaxStringHandle) {
    set_error(idInst, DMLERR_INVALIDPARAMETER);
    return nullptr;
  }
  return string_handle(psz);
}

BOOL DdeFreeStringHandle(DWORD idInst, HSZ hsz) {
  if (!instance_exists(idInst)) return FALSE;
  return release_string(hsz) ? TRUE : FALSE;
}

DWORD DdeQueryStringA(DWORD idInst, HSZ hsz, LPSTR psz, DWORD cchMax, int iCodePage) {
  std::string text;
  if (!instance_exists(idInst) || (iCodePage != 0 && iCodePage != CP_WINANSI) || !string_text(hsz, &text)) return 0;
  if (!psz) return static_cast<DWORD>(text.size());
  if (cchMax == 0) return 0;
  size_t n = std::min<size_t>(text.size(), cchMax - 1);
  memcpy(psz, text.data(), n);
  psz[n] = '\0';
  return static_cast<DWORD>(n);
}

HDDEDATA DdeNameService(DWORD idInst, HSZ hsz1, HSZ hsz2, UINT afCmd) {
  std::string name;
  if (!instance_exists(idInst)) return nullptr;
  if (!text_of(hsz1, &name) || ((afCmd & DNS_REGISTER) && name.empty())) {
    set_error(idInst, DMLERR_INVALIDPARAMETER);
    return nullptr;
  }
  if (afCmd & DNS_REGISTER) return register_service(idInst, name);
  if (afCmd & DNS_UNREGISTER) return unregister_service(idInst, name);
  return reinterpret_cast<HDDEDATA>(1);
}

HCONV DdeConnect(DWORD idInst, HSZ hszService, HSZ hszTopic, PCONVCONTEXT pCC) {
  if (!instance_exists(idInst)) return nullptr;
  std::string service, topic;
  if ((pCC && pCC->cb != sizeof(CONVCONTEXT)) || !text_of(hszService, &service) || !text_of(hszTopic, &topic)) {
    set_error(idInst, DMLERR_INVALIDPARAMETER);
    return nullptr;
  }
  for (HWND server : service_windows(service)) {
    if (HCONV conv = connect_to(server, idInst, service, topic, pCC)) return conv;
  }
  set_error(idInst, DMLERR_NO_CONV_ESTABLISHED);
  return nullptr;
}

BOOL DdeDisconnect(HCONV hConv) {
  {
    std::lock_guard<std::mutex> g(lock());
    if (!conversations().count(reinterpret_cast<uintptr_t>(hConv))) return FALSE;
  }
  end_conversation(reinterpret_cast<uintptr_t>(hConv));
  return TRUE;
}

HDDEDATA DdeClientTransaction(LPBYTE pData, DWORD cbData, HCONV hConv, HSZ hszItem, UINT wFmt, UINT wType,
                              DWORD dwTimeout, LPDWORD pdwResult) {
  conversation c;
  {
    std::lock_guard<std::mutex> g(lock());
    auto it = conversations().find(reinterpret_cast<uintptr_t>(hConv));
    if (it == conversations().end() || !it->second.client) return nullptr;
    c = it->second;
  }
  std::string item;
  if (wType != XTYP_REQUEST || dwTimeout != TIMEOUT_ASYNC || pData || cbData || !hszItem ||
      !string_text(hszItem, &item)) {
    set_error(c.instance, DMLERR_INVALIDPARAMETER);
    return nullptr;
  }
  static std::atomic<uint32_t> transactions{0};
  uint32_t transaction = ++transactions;
  parcel_writer p;
  p.u64(c.partner_id).u64(transaction).u64(wFmt).text(item);
  LRESULT queued = 0;
  if (!send_parcel(c.partner_window, kRequest, p, &queued) || !queued) {
    // The server is gone or no longer knows the conversation: it ends here
    // too, and the client hears of it from its loop.
    HWND mine = owned_window(c.instance, "");
    PostMessageA(mine, kDisconnect, c.id, 0);
    set_error(c.instance, DMLERR_NO_CONV_ESTABLISHED);
    return nullptr;
  }
  if (pdwResult) *pdwResult = transaction;
  return reinterpret_cast<HDDEDATA>(1);
}

HDDEDATA DdeCreateDataHandle(DWORD idInst, LPBYTE pSrc, DWORD cb, DWORD cbOff, HSZ hszItem, UINT wFmt, UINT afCmd) {
  if (!instance_exists(idInst)) return nullptr;
  data_block block;
  if (hszItem && !string_text(hszItem, &block.item)) {
    set_error(idInst, DMLERR_INVALIDPARAMETER);
    return nullptr;
  }
  block.bytes.assign(cb, 0);
  if (pSrc && cb) memcpy(block.bytes.data(), pSrc + cbOff, cb);
  block.format = wFmt;
  block.app_owned = (afCmd & HDATA_APPOWNED) != 0;
  return data_handle(std::move(block));
}

DWORD DdeGetData(HDDEDATA hData, LPBYTE pDst, DWORD cbMax, DWORD cbOff) {
  data_block block;
  if (!data_get(hData, &block) || cbOff > block.bytes.size()) return 0;
  DWORD left = static_cast<DWORD>(block.bytes.size() - cbOff);
  if (!pDst) return left;
  DWORD n = std::min(left, cbMax);
  if (n) memcpy(pDst, block.bytes.data() + cbOff, n);
  return n;
}

BOOL DdeFreeDataHandle(HDDEDATA hData) { return release_data(hData) ? TRUE : FALSE; }
