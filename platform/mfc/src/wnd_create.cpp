// Creating windows for objects: the object owns its window from the
// window's first message (WM_NCCREATE) on.
#include "wnd_internal.h"

namespace hb::mfc {
namespace {

// The class of windows created without a class name.
LPCTSTR default_class() {
  static LPCTSTR name = [] {
    WNDCLASSA wc = {};
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = "AfxWnd";
    RegisterClassA(&wc);  // a failure shows as a failed creation
    return "AfxWnd";
  }();
  return name;
}

// Dialog procedure of the library's dialogs: the object's map sees every
// message first; what reaches here takes the dialog's defaults.
INT_PTR CALLBACK object_dialog_proc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

}  // namespace

HWND safe_owner(CWnd* parent) {
  HWND hwnd = parent ? hb::mfc::hwnd_of(parent) : nullptr;
  if (hwnd && (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)) hwnd = GetAncestor(hwnd, GA_ROOT);
  return hwnd;
}

DLGPROC dialog_proc() { return object_dialog_proc; }

}  // namespace hb::mfc

using namespace hb::mfc;

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  if (m_hWnd) return FALSE;
  frame f;
  if (!lpszClassName) lpszClassName = default_class();
  hook_window_create(this);
  HWND hwnd = CreateWindowExA(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent,
                              nIDorHMenu, AfxGetInstanceHandle(), lpParam);
  bool taken = unhook_window_create();
  // A failed creation has already let the object go (and it may be gone).
  if (!hwnd) return FALSE;
  if (!taken) attach_and_subclass(this, hwnd);
  return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext*) {
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, nullptr);
}

BOOL CWnd::CreateDlgIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst) {
  if (m_hWnd || !lpDialogTemplate) return FALSE;
  frame f;
  if (!hInst) hInst = AfxGetResourceHandle();
  hook_window_create(this);
  HWND hwnd = CreateDialogIndirectParamA(hInst, lpDialogTemplate, pParentWnd ? hb::mfc::hwnd_of(pParentWnd) : nullptr,
                                         dialog_proc(), 0);
  bool taken = unhook_window_create();
  if (!hwnd) return FALSE;
  if (!taken) attach_and_subclass(this, hwnd);
  return TRUE;
}
