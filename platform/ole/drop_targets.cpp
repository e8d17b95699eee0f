// RegisterDragDrop and RevokeDragDrop: one target per window of this
// process, held with a reference until revoked or until the window ends.
#include "ole/drop_targets.h"

#include <map>
#include <mutex>
#include <vector>

#include "com/apartment.h"
#include "window/window_events.h"

namespace hb::ole {
namespace {

struct registry {
  std::mutex m;
  std::map<HWND, IDropTarget*> targets;
  bool listening = false;
};

registry& reg() {
  static auto* r = new registry;
  return *r;
}

IDropTarget* take_entry(HWND hwnd) {
  registry& r = reg();
  std::lock_guard<std::mutex> g(r.m);
  auto it = r.targets.find(hwnd);
  if (it == r.targets.end()) return nullptr;
  IDropTarget* t = it->second;
  r.targets.erase(it);
  return t;
}

// A window that ends without RevokeDragDrop lets its target go.
void listen_for_ends_locked(registry& r) {
  if (r.listening) return;
  r.listening = true;
  hb::win::add_window_destroy_listener([](HWND hwnd) {
    if (IDropTarget* t = take_entry(hwnd)) t->Release();
  });
}

bool window_of_this_process(HWND hwnd) {
  DWORD pid = 0;
  return IsWindow(hwnd) && GetWindowThreadProcessId(hwnd, &pid) && pid == GetCurrentProcessId();
}

}  // namespace

IDropTarget* drop_target_at(HWND hwnd, HWND* owner) {
  // The chain is read before the registry's lock: the window manager's lock
  // is never taken inside it.
  std::vector<HWND> chain;
  for (HWND h = hwnd; h && chain.size() < 256; h = (GetWindowLongA(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr)
    chain.push_back(h);
  registry& r = reg();
  std::lock_guard<std::mutex> g(r.m);
  for (HWND h : chain) {
    auto it = r.targets.find(h);
    if (it == r.targets.end()) continue;
    it->second->AddRef();
    if (owner) *owner = h;
    return it->second;
  }
  return nullptr;
}

}  // namespace hb::ole

using namespace hb::ole;

HRESULT RegisterDragDrop(HWND hwnd, LPDROPTARGET pDropTarget) {
  if (!hb::com::ole_initialized_here()) return E_OUTOFMEMORY;
  if (!pDropTarget) return E_INVALIDARG;
  if (!window_of_this_process(hwnd)) return DRAGDROP_E_INVALIDHWND;
  registry& r = reg();
  std::lock_guard<std::mutex> g(r.m);
  if (r.targets.count(hwnd)) return DRAGDROP_E_ALREADYREGISTERED;
  listen_for_ends_locked(r);
  pDropTarget->AddRef();
  r.targets[hwnd] = pDropTarget;
  return S_OK;
}

HRESULT RevokeDragDrop(HWND hwnd) {
  if (!IsWindow(hwnd)) return DRAGDROP_E_INVALIDHWND;
  IDropTarget* t = take_entry(hwnd);
  if (!t) return DRAGDROP_E_NOTREGISTERED;
  t->Release();
  return S_OK;
}
