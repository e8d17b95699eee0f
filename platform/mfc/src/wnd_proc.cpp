// How window objects hold their windows: the window procedure, the
// creation hook, attaching, subclassing, and letting go when the window is
// destroyed or the object deleted.
#include <vector>

#include "wnd_internal.h"

namespace hb::mfc {
namespace {

struct create_hook_state {
  std::vector<CWnd*> pending;  // innermost creation last; NULL once taken over
  HHOOK hook = nullptr;
};

create_hook_state& creating() {
  thread_local create_hook_state s;
  return s;
}

LRESULT CALLBACK create_hook(int code, WPARAM wparam, LPARAM lparam) {
  create_hook_state& s = creating();
  auto* c = reinterpret_cast<CWPSTRUCT*>(lparam);
  if (code == HC_ACTION && c->message == WM_NCCREATE && !s.pending.empty() && s.pending.back()) {
    CWnd* wnd = s.pending.back();
    s.pending.back() = nullptr;
    attach_and_subclass(wnd, c->hwnd);
  }
  return CallNextHookEx(s.hook, code, wparam, lparam);
}

WNDPROC proc_of(HWND hwnd) { return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC)); }

// Puts the window's own procedure back when AfxWndProc still stands in front.
void restore_procedure(CWnd* wnd) {
  WNDPROC& super = wnd_access::super(wnd);
  if (super && wnd->m_hWnd && proc_of(wnd->m_hWnd) == AfxWndProc)
    SetWindowLongPtrA(wnd->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
  super = nullptr;
}

// The message being handled, restored on every way out.
class last_message_scope {
 public:
  last_message_scope(thread_state& t, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
      : thread_(t), saved_(t.last_msg) {
    MSG& m = t.last_msg;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wparam;
    m.lParam = lparam;
  }
  ~last_message_scope() { thread_.last_msg = saved_; }
  last_message_scope(const last_message_scope&) = delete;
  last_message_scope& operator=(const last_message_scope&) = delete;

 private:
  thread_state& thread_;
  MSG saved_;
};

}  // namespace

void hook_window_create(CWnd* wnd) {
  create_hook_state& s = creating();
  if (!s.hook) s.hook = SetWindowsHookExA(WH_CALLWNDPROC, create_hook, nullptr, GetCurrentThreadId());
  s.pending.push_back(wnd);
}

bool unhook_window_create() {
  create_hook_state& s = creating();
  bool taken = !s.pending.empty() && s.pending.back() == nullptr;
  if (!s.pending.empty()) s.pending.pop_back();
  if (s.pending.empty() && s.hook) {
    UnhookWindowsHookEx(s.hook);
    s.hook = nullptr;
  }
  return taken;
}

void attach_and_subclass(CWnd* wnd, HWND hwnd) {
  wnd->Attach(hwnd);
  WNDPROC old = proc_of(hwnd);
  if (old == AfxWndProc) return;
  wnd_access::super(wnd) = old;
  SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc));
}

void finish_nc_destroy(CWnd* wnd) {
  main_window_gone(wnd);
  restore_procedure(wnd);
  wnd->Detach();
  wnd_access::post_nc_destroy(wnd);  // may delete the object
}

LRESULT call_wnd_proc(CWnd* wnd, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return call_wnd_proc(this_thread(), wnd, hwnd, message, wparam, lparam);
}

LRESULT call_wnd_proc(thread_state& t, CWnd* wnd, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  state_scope state(t, wnd->m_pModuleState);
  last_message_scope last(t, hwnd, message, wparam, lparam);
  LRESULT result = 0;
  try {
    result = wnd->WindowProc(message, wparam, lparam);
  } catch (CException* e) {
    e->Delete();
    result = message == WM_CREATE ? -1 : 0;
  }
  // A WM_NCDESTROY handler that did not pass the message to CWnd's leaves
  // the object attached: let go of the window now.
  if (message == WM_NCDESTROY && permanent_window(t, hwnd) == wnd) finish_nc_destroy(wnd);
  return result;
}

}  // namespace hb::mfc

using namespace hb::mfc;

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  thread_state& t = this_thread();
  CWnd* wnd = permanent_window(t, hWnd);
  if (!wnd) return DefWindowProcA(hWnd, nMsg, wParam, lParam);
  return call_wnd_proc(t, wnd, hWnd, nMsg, wParam, lParam);
}

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

CWnd::CWnd() : m_hWnd(nullptr), m_nFlags(0), m_nModalResult(0), m_pfnSuper(nullptr) {}

CWnd::~CWnd() {
  if (!m_hWnd) return;
  HWND hwnd = m_hWnd;
  if (permanent_window(hwnd) != this) {
    m_hWnd = nullptr;
    return;
  }
  const MSG& current = this_thread().last_msg;
  if (current.hwnd == hwnd && current.message == WM_NCDESTROY) {
    // Deleted from its own WM_NCDESTROY handler: the window is going anyway.
    restore_procedure(this);
    Detach();
    return;
  }
  // The window's last messages reach what is left of the object: CWnd's map.
  ::DestroyWindow(hwnd);
  if (permanent_window(hwnd) == this) {
    restore_procedure(this);
    Detach();
  }
}

HWND CWnd::GetSafeHwnd() const { return is_null_object(this) ? nullptr : m_hWnd; }

CWnd* PASCAL CWnd::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  if (CWnd* wnd = permanent_window(hWnd)) return wnd;
  return temporary_window(hWnd);
}

CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd) { return hWnd ? permanent_window(hWnd) : nullptr; }

BOOL CWnd::Attach(HWND hWndNew) {
  if (!hWndNew || m_hWnd || permanent_window(hWndNew)) return FALSE;
  add_permanent_window(hWndNew, this);
  m_hWnd = hWndNew;
  m_pModuleState = AfxGetModuleState();
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hwnd = m_hWnd;
  if (hwnd && permanent_window(hwnd) == this) remove_permanent_window(hwnd);
  m_hWnd = nullptr;
  return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  // The object's map is the thread's: only a window of this thread.
  if (!hWnd || !::IsWindow(hWnd) || GetWindowThreadProcessId(hWnd, nullptr) != GetCurrentThreadId()) return FALSE;
  if (m_hWnd || permanent_window(hWnd)) return FALSE;
  attach_and_subclass(this, hWnd);
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  if (!pParent || !pParent->m_hWnd) return FALSE;
  return SubclassWindow(::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID)));
}

HWND CWnd::UnsubclassWindow() {
  if (!m_hWnd) return nullptr;
  restore_procedure(this);
  return Detach();
}

BOOL CWnd::DestroyWindow() {
  HWND hwnd = m_hWnd;
  if (!hwnd) return FALSE;
  bool permanent = permanent_window(hwnd) == this;
  BOOL ok = ::DestroyWindow(hwnd);
  // Only compared, never followed: a subclassed object may be gone by now.
  if (permanent && permanent_window(hwnd) == this) Detach();
  return ok;
}

void CWnd::PostNcDestroy() {}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
  const MSG& m = this_thread().last_msg;
  return DefWindowProc(m.message, m.wParam, m.lParam);
}
