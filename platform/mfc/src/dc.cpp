// Device contexts: CDC over an HDC, and the paint and client contexts of a
// window.
#include "handle_maps.h"

using namespace hb::mfc;

// Drawing calls go from a CDC to the platform through the single HDC it holds. A handle still held
// at destruction is deleted, so CPaintDC and CClientDC give theirs back with EndPaint or ReleaseDC
// and detach before the base destructor runs. Selecting a drawing object returns the previous one
// as a temporary wrapper from the thread's handle maps, good only until those temporaries are
// freed.
IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)

CDC::CDC() : m_hDC(nullptr) {}

CDC::~CDC() {
  if (m_hDC) ::DeleteDC(Detach());
}

CDC* PASCAL CDC::FromHandle(HDC hDC) { return temporary_dc(hDC); }

HDC CDC::GetSafeHdc() const { return is_null_object(this) ? nullptr : m_hDC; }

BOOL CDC::Attach(HDC hDC) {
  // A second handle is refused, because overwriting the first would lose the only record of what
  // to release.
  if (!hDC || m_hDC) return FALSE;
  m_hDC = hDC;
  return TRUE;
}

HDC CDC::Detach() {
  HDC dc = m_hDC;
  m_hDC = nullptr;
  return dc;
}

namespace {

// With no handle to select, the context stays as it was and the null result becomes a null wrapper
// in the SelectObject overloads.
HGDIOBJ select(HDC dc, const CGdiObject* object) {
  HGDIOBJ handle = hb::mfc::handle_of(object);
  return handle ? ::SelectObject(dc, handle) : nullptr;
}

}  // namespace

CPen* CDC::SelectObject(CPen* pPen) { return CPen::FromHandle(static_cast<HPEN>(select(m_hDC, pPen))); }

CBrush* CDC::SelectObject(CBrush* pBrush) { return CBrush::FromHandle(static_cast<HBRUSH>(select(m_hDC, pBrush))); }

CFont* CDC::SelectObject(CFont* pFont) { return CFont::FromHandle(static_cast<HFONT>(select(m_hDC, pFont))); }

CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
  return CBitmap::FromHandle(static_cast<HBITMAP>(select(m_hDC, pBitmap)));
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject) { return CGdiObject::FromHandle(select(m_hDC, pObject)); }

// A region goes in as the clip region, so the result is the region's complexity and not a previous
// object; a null handle removes the clipping.
int CDC::SelectObject(CRgn* pRgn) { return ::SelectClipRgn(m_hDC, static_cast<HRGN>(hb::mfc::handle_of(pRgn))); }

CGdiObject* CDC::SelectStockObject(int nIndex) {
  HGDIOBJ stock = ::GetStockObject(nIndex);
  return stock ? CGdiObject::FromHandle(::SelectObject(m_hDC, stock)) : nullptr;
}

COLORREF CDC::SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }
COLORREF CDC::SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hDC); }
int CDC::SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hDC); }

int CDC::DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
  return ::DrawTextA(m_hDC, lpszString, nCount, lpRect, nFormat);
}

int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat) {
  return DrawText(str, str.GetLength(), lpRect, nFormat);
}

CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const {
  // Zeroed first so that a failed measurement yields an empty size.
  SIZE size = {0, 0};
  ::GetTextExtentPoint32A(m_hDC, lpszString, nCount, &size);
  return CSize(size);
}

CSize CDC::GetTextExtent(const CString& str) const { return GetTextExtent(str, str.GetLength()); }

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush) {
  ::FillRect(m_hDC, lpRect, static_cast<HBRUSH>(hb::mfc::handle_of(pBrush)));
}

// Painting no text with ETO_OPAQUE fills the rectangle in the background colour, which stays set
// to clr afterwards.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
  ::SetBkColor(m_hDC, clr);
  ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
  // Width and height become exclusive edges: x 10 with cx 30 gives right 40, and column 40 is not
  // painted.
  RECT rect = {x, y, x + cx, y + cy};
  FillSolidRect(&rect, clr);
}

void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush) {
  ::FrameRect(m_hDC, lpRect, static_cast<HBRUSH>(hb::mfc::handle_of(pBrush)));
}

void CDC::DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }

int CDC::GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }

CPaintDC::CPaintDC(CWnd* pWnd) : m_ps{}, m_hWnd(hb::mfc::hwnd_of(pWnd)) { Attach(::BeginPaint(m_hWnd, &m_ps)); }

CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  // EndPaint has already released the context; a handle left here would reach DeleteDC in the base
  // destructor.
  Detach();
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(hb::mfc::hwnd_of(pWnd)) { Attach(::GetDC(m_hWnd)); }

CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }
