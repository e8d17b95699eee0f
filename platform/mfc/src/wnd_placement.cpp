// CWnd's icons, minimised state and centring.
#include <algorithm>

#include "wnd_internal.h"

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
  return reinterpret_cast<HICON>(::SendMessageA(
      m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const {
  return reinterpret_cast<HICON>(
      ::SendMessageA(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}

BOOL CWnd::IsIconic() const {
  return ::IsIconic(m_hWnd);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  DWORD style = GetStyle();
  bool child = (style & WS_CHILD) != 0;
  HWND center_on = pAlternateOwner ? pAlternateOwner->m_hWnd : nullptr;
  if (!center_on) center_on = child ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
  // A hidden or minimised owner is no place to centre on: the screen is.
  if (center_on && !child && (!::IsWindowVisible(center_on) || ::IsIconic(center_on)))
    center_on = nullptr;
  RECT self{}, area{}, bounds{};
  ::GetWindowRect(m_hWnd, &self);
  if (child) {
    ::GetClientRect(center_on, &area);
    bounds = area;
    ::MapWindowPoints(center_on, nullptr, reinterpret_cast<POINT*>(&area), 2);
  } else {
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &bounds, 0);
    if (center_on)
      ::GetWindowRect(center_on, &area);
    else
      area = bounds;
  }
  int w = self.right - self.left, h = self.bottom - self.top;
  int x = (area.left + area.right - w) / 2, y = (area.top + area.bottom - h) / 2;
  if (child) {
    // Client coordinates of the parent; the screen's centre was only a measure.
    POINT at{x, y};
    ::ScreenToClient(center_on, &at);
    x = at.x;
    y = at.y;
  } else {
    // Kept on the work area as far as it fits.
    x = std::max<int>(bounds.left, std::min<int>(x, bounds.right - w));
    y = std::max<int>(bounds.top, std::min<int>(y, bounds.bottom - h));
  }
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
