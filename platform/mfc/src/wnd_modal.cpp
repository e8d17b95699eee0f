// Modal loops of window objects and the pre-translation of input: in the
// object's own loop (RunModalLoop) and inside the platform's dialog boxes.
#include "modal_filter.h"
#include "wnd_internal.h"

#ifndef MSGF_DIALOGBOX
#define MSGF_DIALOGBOX 0
#endif

namespace hb::mfc {
namespace {

// Offers the message to the objects from its window up to stop (included).
BOOL walk_pre_translate_tree(HWND stop, MSG* msg) {
  for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
    if (CWnd* wnd = permanent_window(hwnd)) {
      state_scope state(wnd->m_pModuleState);
      if (wnd->PreTranslateMessage(msg)) return TRUE;
    }
    if (hwnd == stop) break;
  }
  return FALSE;
}

// A flag set for a scope and put back afterwards.
class flag_scope {
 public:
  flag_scope(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
  ~flag_scope() { flag_ = saved_; }
  flag_scope(const flag_scope&) = delete;
  flag_scope& operator=(const flag_scope&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace

BOOL pre_translate_for_loop(MSG* msg) { return walk_pre_translate_tree(nullptr, msg); }

void filter_in_platform_modal_loop(MSG* msg, HWND dialog) {
  flag_scope filtering(this_thread().platform_filter, true);
  if (walk_pre_translate_tree(dialog, msg)) {
    msg->message = WM_NULL;
    msg->hwnd = nullptr;
  }
}

}  // namespace hb::mfc

using namespace hb::mfc;

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }

void CWnd::EndModalLoop(int nResult) {
  m_nModalResult = nResult;
  if (m_nFlags & WF_CONTINUEMODAL) {
    m_nFlags &= ~WF_CONTINUEMODAL;
    PostMessage(WM_NULL);  // wakes the loop
  }
}

int CWnd::RunModalLoop(DWORD dwFlags) {
  frame f;
  flag_scope own_loop(this_thread().own_modal_loop, true);
  HWND self = m_hWnd;
  HWND parent = ::GetParent(self);
  bool show_when_idle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
  m_nFlags |= WF_MODALLOOP | WF_CONTINUEMODAL;
  bool idle = true;
  // A window that goes away ends its loop too.
  auto running = [&] { return ContinueModal() && m_hWnd == self && ::IsWindow(self); };
  MSG msg;
  while (running()) {
    if (idle && !::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      // Once per idle spell: the owner hears that the loop waits.
      if (show_when_idle) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
        show_when_idle = false;
      }
      if (!(dwFlags & MLF_NOIDLEMSG) && parent)
        ::SendMessageA(parent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(self));
      idle = false;
      continue;
    }
    BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // WM_QUIT ends the loop and goes on to the caller's own loop.
      if (got == 0) ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!walk_pre_translate_tree(self, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    if (msg.message != WM_PAINT && msg.message != WM_TIMER && msg.message != WM_NULL) idle = true;
  }
  m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
  return m_nModalResult;
}
