// A window object's messages: the map entries and their handlers' calls,
// commands and notifications, reflection to child objects, and the default
// handlers that pass a message on.
#include "wnd_internal.h"

namespace hb::mfc {
namespace {

// Recovers the real type of a handler from the one generic pointer type the map entry stores.
// Nothing checks FN here, so it must be the exact signature the handler was stored with; a call
// through any other type is undefined.
template <class FN>
FN as(AFX_PMSG pfn) {
  return hb::mfc::from_pmsg<FN>(pfn);
}

// Calls a window-message handler with the message's parameters unpacked as
// its signature says; the message's result.
LRESULT call_window_handler(CWnd* w, const AFX_MSGMAP_ENTRY& e, WPARAM wparam, LPARAM lparam) {
  // The entry's nSig is the only record of the handler's real signature, so each case must unpack
  // exactly the types its cast names. Handlers returning void answer 0 for the message; the
  // others' return value becomes the message's result.
  switch (e.nSig) {
    case AfxSig_l_w_l:
      return (w->*as<LRESULT (CWnd::*)(WPARAM, LPARAM)>(e.pfn))(wparam, lparam);
    case AfxSig_i_CREATESTRUCT:
      return (w->*as<int (CWnd::*)(LPCREATESTRUCT)>(e.pfn))(reinterpret_cast<LPCREATESTRUCT>(lparam));
    case AfxSig_v_v:
      (w->*as<void (CWnd::*)()>(e.pfn))();
      return 0;
    case AfxSig_v_u_i_i:
      (w->*as<void (CWnd::*)(UINT, int, int)>(e.pfn))(static_cast<UINT>(wparam), LOWORD(lparam), HIWORD(lparam));
      return 0;
    case AfxSig_b_DC:
      return (w->*as<BOOL (CWnd::*)(CDC*)>(e.pfn))(CDC::FromHandle(reinterpret_cast<HDC>(wparam)));
    case AfxSig_v_b:
      (w->*as<void (CWnd::*)(BOOL)>(e.pfn))(static_cast<BOOL>(wparam));
      return 0;
    case AfxSig_v_W:
      (w->*as<void (CWnd::*)(CWnd*)>(e.pfn))(CWnd::FromHandle(reinterpret_cast<HWND>(wparam)));
      return 0;
    case AfxSig_v_u_u_u:
      (w->*as<void (CWnd::*)(UINT, UINT, UINT)>(e.pfn))(static_cast<UINT>(wparam), LOWORD(lparam), HIWORD(lparam));
      return 0;
    case AfxSig_v_u_p:
      (w->*as<void (CWnd::*)(UINT, CPoint)>(e.pfn))(static_cast<UINT>(wparam), CPoint(lparam));
      return 0;
    case AfxSig_b_W_u_u:
      return (w->*as<BOOL (CWnd::*)(CWnd*, UINT, UINT)>(e.pfn))(CWnd::FromHandle(reinterpret_cast<HWND>(wparam)),
                                                                LOWORD(lparam), HIWORD(lparam));
    case AfxSig_b_HELPINFO:
      return (w->*as<BOOL (CWnd::*)(HELPINFO*)>(e.pfn))(reinterpret_cast<HELPINFO*>(lparam));
    default:
      return 0;
  }
}

// The child control an owner-drawn item message is about, or NULL (menus).
HWND owner_draw_child(HWND parent, UINT message, LPARAM lparam) {
  // A null lparam carries no item structure, so it must be turned away before the casts below read
  // through it.
  if (!lparam) return nullptr;
  switch (message) {
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lparam);
      return d->CtlType == ODT_MENU ? nullptr : d->hwndItem;
    }
    case WM_MEASUREITEM: {
      // This structure carries a control ID but no window handle, so the child has to be looked up
      // in the parent.
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
      return m->CtlType == ODT_MENU ? nullptr : ::GetDlgItem(parent, static_cast<int>(m->CtlID));
    }
    case WM_COMPAREITEM:
      return reinterpret_cast<COMPAREITEMSTRUCT*>(lparam)->hwndItem;
    default:
      return nullptr;
  }
}

}  // namespace

// FALSE leaves the message to the caller. The child's own module state is in force while its
// handler runs, since the child may belong to another module than the parent. A caller without a
// result pointer gets a scratch one, so OnChildNotify is handed a valid pointer either way.
BOOL reflect_to_child(HWND child, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  CWnd* wnd = child ? permanent_window(child) : nullptr;
  if (!wnd) return FALSE;
  LRESULT ignored = 0;
  state_scope state(wnd->m_pModuleState);
  return wnd->OnChildNotify(message, wparam, lparam, result ? result : &ignored);
}

}  // namespace hb::mfc

using namespace hb::mfc;

// FALSE means nobody handled the message, and WindowProc then passes it to DefWindowProc. Commands
// and notifications leave through their own branches and so are not looked up as window messages;
// the map comes next, and reflection of owner-drawn items is tried only when the map has no entry.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT ignored = 0;
  if (!pResult) pResult = &ignored;
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    *pResult = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // A local result keeps the caller's value untouched when the notification turns out to be
    // unhandled.
    LRESULT result = 0;
    if (!header || !header->hwndFrom || !OnNotify(wParam, lParam, &result)) return FALSE;
    *pResult = result;
    return TRUE;
  }
  if (const AFX_MSGMAP_ENTRY* e = FindWindowMessageEntry(message)) {
    *pResult = call_window_handler(this, *e, wParam, lParam);
    return TRUE;
  }
  // Owner-drawn controls draw, measure and compare their own items.
  if (HWND child = owner_draw_child(m_hWnd, message, lParam)) {
    // Only WM_COMPAREITEM has an answer that matters, the sort order, so the child's value is
    // passed on for it alone; a handled draw or measure reports TRUE.
    LRESULT result = TRUE;
    if (!reflect_to_child(child, message, wParam, lParam, &result)) return FALSE;
    *pResult = message == WM_COMPAREITEM ? result : TRUE;
    return TRUE;
  }
  return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  // A control's message has its window in lParam and its notification code in the high word.
  // Without a control that word only tells a menu (0) from an accelerator (1), so it is dropped
  // and both arrive as CN_COMMAND.
  int code = lParam ? HIWORD(wParam) : CN_COMMAND;  // menus and accelerators are commands
  return OnCmdMsg(id, code, nullptr, nullptr);
}

// The child that sent the notification gets it first; this window's own map sees it only if the
// child declines. The header is read unchecked, because OnWndMsg has already turned away a null
// one.
BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (reflect_to_child(header->hwndFrom, WM_NOTIFY, wParam, lParam, pResult)) return TRUE;
  AFX_NOTIFY notify{pResult, header};
  // Code and message share one int: code -2 gives the low word 0xFFFE and WM_NOTIFY (0x4E) the
  // high word, together 0x004EFFFE.
  return OnCmdMsg(static_cast<UINT>(header->idFrom), MAKELONG(header->code, WM_NOTIFY), &notify, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Looks the notification up in the child's own map, under ID 0 because a control does not need its
// ID to find itself. WM_REFLECT_BASE in the high word keeps these entries apart from those for
// notifications sent by the control's children. Other messages return FALSE, so an owner-drawn
// control must override OnChildNotify to get its items.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_NOTIFY || !lParam) return FALSE;
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  AFX_NOTIFY notify{pResult, header};
  return OnCmdMsg(0, MAKELONG(header->code, WM_REFLECT_BASE + WM_NOTIFY), &notify, nullptr);
}

// Reflects the message this thread is handling at the moment, so it makes sense only during a
// handler. The values are copied into the arguments, and nested messages that change last_msg do
// not disturb the call.
BOOL PASCAL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
  const MSG& m = this_thread().last_msg;
  return reflect_to_child(hWndChild, m.message, m.wParam, m.lParam, pResult);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult) {
  const MSG& m = this_thread().last_msg;
  LRESULT ignored = 0;
  return OnChildNotify(m.message, m.wParam, m.lParam, pResult ? pResult : &ignored);
}

// These handlers ignore their parameters: Default() resends the message recorded in last_msg, so
// an override that passes changed arguments to the base class does not change what the window's
// procedure receives.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() {
  // Must come first: finish_nc_destroy() clears the saved procedure, detaches the window and may
  // delete the object, so nothing may touch the object after it.
  Default();
  finish_nc_destroy(this);
}
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
BOOL CWnd::OnHelpInfo(HELPINFO*) { return static_cast<BOOL>(Default()); }
