// The "IPAddr" window class: a control named in a template, or made with
// CreateWindowEx, is taken over by a CIPAddrCtl at its WM_NCCREATE.
#include <afxwin.h>

#include "ipaddr/ipaddr_ctrl.h"

namespace {

LRESULT CALLBACK ipaddr_class_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_NCCREATE || CWnd::FromHandlePermanent(hwnd))
    return ::DefWindowProcA(hwnd, message, wparam, lparam);
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lparam);
  void* given = create ? create->lpCreateParams : nullptr;
  auto* control = CIPAddrCtl::IsControl(given) ? static_cast<CIPAddrCtl*>(given) : nullptr;
  if (!control) {
    // The window owns an object it was given none of: it goes with the window.
    control = new CIPAddrCtl;
    control->m_ownedByWindow = true;
  }
  if (!control->SubclassWindow(hwnd)) {
    if (control->m_ownedByWindow) delete control;
    return FALSE;
  }
  return AfxWndProc(hwnd, message, wparam, lparam);
}

}  // namespace

void register_ipaddr_class(HINSTANCE instance) {
  unregister_ipaddr_class(instance);
  WNDCLASSA wc{};
  wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ipaddr_class_proc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorA(nullptr, IDC_IBEAM);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kIpAddrClass;
  ::RegisterClassA(&wc);
}

void unregister_ipaddr_class(HINSTANCE instance) {
  ::UnregisterClassA(kIpAddrClass, instance);
}
