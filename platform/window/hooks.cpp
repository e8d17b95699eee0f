// Hook chains (WH_GETMESSAGE, WH_CALLWNDPROC, ...): per thread or, with
// thread id 0, for every thread of this process. The newest hook runs
// first and passes on with CallNextHookEx.
#include <algorithm>
#include <atomic>

#include "window/internal.h"

namespace hb::win {
namespace {

constexpr int kHookKinds = 16;  // WH_MSGFILTER (-1) .. WH_MOUSE_LL (14)

struct hook {
  HHOOK handle;
  int id;
  HOOKPROC fn;
  int32_t tid;  // 0: every thread
};

struct hook_table {
  std::mutex m;
  std::vector<hook> hooks;  // newest last
  uintptr_t next = 0x4800;
  std::atomic<int> count[kHookKinds] = {};
};
hook_table& hooks() {
  static auto* t = new hook_table;
  return *t;
}

std::atomic<int>& count_of(int id) { return hooks().count[id + 1]; }

// The chain for the calling thread after `after` (all of it when null).
HOOKPROC next_in_chain(int id, HHOOK after, HHOOK* which) {
  auto& t = hooks();
  std::lock_guard<std::mutex> g(t.m);
  bool past = after == nullptr;
  for (auto it = t.hooks.rbegin(); it != t.hooks.rend(); ++it) {
    if (it->id != id || (it->tid && it->tid != this_tid())) continue;
    if (!past) {
      past = it->handle == after;
      continue;
    }
    *which = it->handle;
    return it->fn;
  }
  return nullptr;
}

int hook_id_of(HHOOK h) {
  auto& t = hooks();
  std::lock_guard<std::mutex> g(t.m);
  for (auto& k : t.hooks)
    if (k.handle == h) return k.id;
  return -100;
}

thread_local bool t_in_hook[kHookKinds] = {};

}  // namespace

bool hooks_installed(int id) { return id >= -1 && id < kHookKinds - 1 && count_of(id).load() > 0; }

LRESULT call_hooks(int id, int code, WPARAM wparam, LPARAM lparam) {
  if (t_in_hook[id + 1]) return 0;  // a hook's own messages do not re-enter it
  HHOOK first = nullptr;
  HOOKPROC fn = next_in_chain(id, nullptr, &first);
  if (!fn) return 0;
  t_in_hook[id + 1] = true;
  LRESULT r = fn(code, wparam, lparam);
  t_in_hook[id + 1] = false;
  return r;
}

}  // namespace hb::win

using namespace hb;
using namespace hb::win;

HHOOK SetWindowsHookExA(int id, HOOKPROC fn, HINSTANCE module, DWORD thread_id) {
  if (!fn || id < -1 || id >= kHookKinds - 1) return fail(ERROR_INVALID_PARAMETER, nullptr);
  auto& t = hooks();
  std::lock_guard<std::mutex> g(t.m);
  HHOOK h = reinterpret_cast<HHOOK>(t.next++);
  t.hooks.push_back(hook{h, id, fn, static_cast<int32_t>(thread_id)});
  count_of(id)++;
  return h;
}

BOOL UnhookWindowsHookEx(HHOOK h) {
  auto& t = hooks();
  std::lock_guard<std::mutex> g(t.m);
  auto it = std::find_if(t.hooks.begin(), t.hooks.end(), [&](const hook& k) { return k.handle == h; });
  if (it == t.hooks.end()) return fail(ERROR_INVALID_HOOK_HANDLE, FALSE);
  count_of(it->id)--;
  t.hooks.erase(it);
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK h, int code, WPARAM wparam, LPARAM lparam) {
  int id = hook_id_of(h);
  if (id == -100) return 0;
  HHOOK which = nullptr;
  HOOKPROC fn = next_in_chain(id, h, &which);
  return fn ? fn(code, wparam, lparam) : 0;
}
