// CImageList: an image list object over the platform's image lists.
#include "handle_maps.h"

using namespace hb::mfc;

// Wraps one platform image list per object and owns it: Attach and both forms of Create fill an
// empty object, Detach gives the handle back to the caller, and the destructor destroys what is
// still held. The form of Create that takes a bitmap builds on the other one and on Add.
IMPLEMENT_DYNAMIC(CImageList, CObject)

CImageList::CImageList() : m_hImageList(nullptr) {}

CImageList::~CImageList() { DeleteImageList(); }

CImageList* PASCAL CImageList::FromHandle(HIMAGELIST hImageList) { return temporary_image_list(hImageList); }

HIMAGELIST CImageList::GetSafeHandle() const { return is_null_object(this) ? nullptr : m_hImageList; }

BOOL CImageList::Attach(HIMAGELIST hImageList) {
  // Refusing a null handle lets Create pass on a failed ImageList_Create as FALSE; refusing a
  // second handle keeps the held list from being lost.
  if (!hImageList || m_hImageList) return FALSE;
  m_hImageList = hImageList;
  return TRUE;
}

HIMAGELIST CImageList::Detach() {
  HIMAGELIST list = m_hImageList;
  m_hImageList = nullptr;
  return list;
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  // Detach clears the member first, so the object is empty whatever ImageList_Destroy answers, and
  // a second call returns FALSE.
  return ImageList_Destroy(Detach());
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
  if (m_hImageList) return FALSE;
  return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
  if (m_hImageList || cx <= 0) return FALSE;
  CBitmap bitmap;
  if (!bitmap.LoadBitmap(nBitmapID)) return FALSE;
  BITMAP info = {};
  // A width of at least cx makes the division below give one image or more: 100 pixels at cx 16
  // give 6.
  if (!::GetObjectA(bitmap.m_hObject, sizeof info, &info) || info.bmWidth < cx || info.bmHeight <= 0) return FALSE;
  // As many images as fit across the bitmap, as high as the bitmap.
  if (!Create(cx, info.bmHeight, ILC_COLOR32 | ILC_MASK, info.bmWidth / cx, nGrow)) return FALSE;
  if (Add(&bitmap, crMask) < 0) {
    // Back to an empty object, so that a later Create or Attach is not refused.
    DeleteImageList();
    return FALSE;
  }
  return TRUE;
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
  if (!m_hImageList || !pbmImage) return -1;
  return ImageList_AddMasked(m_hImageList, static_cast<HBITMAP>(hb::mfc::handle_of(pbmImage)), crMask);
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
  if (!m_hImageList || !pDC) return FALSE;
  return ImageList_Draw(m_hImageList, nImage, hb::mfc::hdc_of(pDC), pt.x, pt.y, nStyle);
}
