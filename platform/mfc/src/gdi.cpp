// Drawing objects: the common base and its pens, brushes, fonts, bitmaps
// and regions.
#include "handle_maps.h"

using namespace hb::mfc;

// Each drawing object holds at most one GDI handle, kept in the common base, which deletes it on
// destruction. The create and load methods pass a new handle to Attach, and FromHandle looks up or
// makes a wrapper in the thread's temporary map. Such wrappers lose their handle before they are
// deleted, so the platform object outlives them.
IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

namespace {

// Passed as a plain function pointer, so the handle maps can create the right class without
// knowing T.
template <class T>
CGdiObject* make() {
  return new T;
}

template <class T>
T* temporary_of(HGDIOBJ object) {
  return static_cast<T*>(temporary_gdi_object(object, make<T>));
}

}  // namespace

CGdiObject::CGdiObject() : m_hObject(nullptr) {}

CGdiObject::~CGdiObject() { DeleteObject(); }

HGDIOBJ CGdiObject::GetSafeHandle() const { return is_null_object(this) ? nullptr : m_hObject; }

CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ hObject) { return temporary_of<CGdiObject>(hObject); }

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
  if (!hObject || m_hObject) return FALSE;
  m_hObject = hObject;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ object = m_hObject;
  m_hObject = nullptr;
  return object;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Detach empties the wrapper first, so it holds nothing afterwards even if the platform refuses
  // to delete the object.
  return ::DeleteObject(Detach());
}

// A failure shows only as a null handle, since a constructor has no result to return.
CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }

CPen* PASCAL CPen::FromHandle(HPEN hPen) { return temporary_of<CPen>(hPen); }

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
  return Attach(::CreatePen(nPenStyle, nWidth, crColor));
}

CBrush::CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }

CBrush* PASCAL CBrush::FromHandle(HBRUSH hBrush) { return temporary_of<CBrush>(hBrush); }

BOOL CBrush::CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }

CFont* PASCAL CFont::FromHandle(HFONT hFont) { return temporary_of<CFont>(hFont); }

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont) { return Attach(::CreateFontIndirectA(lpLogFont)); }

int CFont::GetLogFont(LOGFONT* pLogFont) { return ::GetObjectA(m_hObject, sizeof(LOGFONT), pLogFont); }

CBitmap* PASCAL CBitmap::FromHandle(HBITMAP hBitmap) { return temporary_of<CBitmap>(hBitmap); }

BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName) {
  return Attach(::LoadBitmapA(AfxFindResourceHandle(lpszResourceName, RT_BITMAP), lpszResourceName));
}

BOOL CBitmap::LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCEA(nIDResource)); }

CRgn* PASCAL CRgn::FromHandle(HRGN hRgn) { return temporary_of<CRgn>(hRgn); }

// Right and bottom edges lie outside the region: 0, 0, 10, 10 contains the point 9, 9 but not 10,
// 10.
BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }

// This object must already hold a region, whose contents are replaced; it may also be one of the
// sources.
int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode) {
  return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(hb::mfc::handle_of(pRgn1)),
                      static_cast<HRGN>(hb::mfc::handle_of(pRgn2)), nCombineMode);
}

BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(static_cast<HRGN>(m_hObject), x, y); }

BOOL CRgn::PtInRegion(POINT point) const { return PtInRegion(point.x, point.y); }
