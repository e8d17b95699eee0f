// ReleaseStgMedium: frees what a storage medium holds, or lets the object
// named to release it do so.
#include <windows.h>

void WINAPI ReleaseStgMedium(LPSTGMEDIUM pmedium) {
  if (!pmedium) return;
  // The owner named for release keeps the data; only interfaces are released.
  bool owned = pmedium->pUnkForRelease == nullptr;
  switch (pmedium->tymed) {
    case TYMED_HGLOBAL:
      if (owned && pmedium->hGlobal) GlobalFree(pmedium->hGlobal);
      break;
    case TYMED_ISTREAM:
      if (pmedium->pstm) pmedium->pstm->Release();
      break;
    case TYMED_ISTORAGE:
      if (pmedium->pstg) reinterpret_cast<IUnknown*>(pmedium->pstg)->Release();
      break;
    case TYMED_FILE:
      // The name is the medium's own; the file itself is not deleted here.
      CoTaskMemFree(pmedium->lpszFileName);
      break;
    case TYMED_GDI:
      if (owned && pmedium->hBitmap) DeleteObject(pmedium->hBitmap);
      break;
    default:
      break;
  }
  if (pmedium->pUnkForRelease) pmedium->pUnkForRelease->Release();
  pmedium->tymed = TYMED_NULL;
  pmedium->hGlobal = nullptr;
  pmedium->pUnkForRelease = nullptr;
}
