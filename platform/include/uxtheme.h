// The visual-style functions of "uxtheme.dll". This machine has the classic
// look: no theme is active, OpenThemeData gives NULL (which every caller
// takes as the classic look) and the drawing and query functions answer
// E_NOTIMPL or FALSE. Tests select a test visual style with HbSetTestTheme
// (<hb_testing.h>); it answers the flags and the current theme's names.
// <windows.h> does not include it.
#pragma once

#include <windows.h>

typedef HANDLE HTHEME;

// GetThemeAppProperties / SetThemeAppProperties.
#define STAP_ALLOW_NONCLIENT 0x00000001u
#define STAP_ALLOW_CONTROLS 0x00000002u
#define STAP_ALLOW_WEBCONTENT 0x00000004u

// EnableThemeDialogTexture.
#define ETDT_DISABLE 0x00000001u
#define ETDT_ENABLE 0x00000002u
#define ETDT_USETABTEXTURE 0x00000004u
#define ETDT_ENABLETAB (ETDT_ENABLE | ETDT_USETABTEXTURE)

typedef struct _MARGINS {
  int cxLeftWidth;
  int cxRightWidth;
  int cyTopHeight;
  int cyBottomHeight;
} MARGINS, *PMARGINS;

#define MAX_INTLIST_COUNT 10
typedef struct _INTLIST {
  int iValueCount;
  int iValues[MAX_INTLIST_COUNT];
} INTLIST, *PINTLIST;

typedef enum THEMESIZE { TS_MIN, TS_TRUE, TS_DRAW } THEMESIZE;
typedef enum PROPERTYORIGIN { PO_STATE, PO_PART, PO_CLASS, PO_GLOBAL, PO_NOTFOUND } PROPERTYORIGIN;

struct tagTEXTMETRICW;

WINBASEAPI HTHEME WINAPI OpenThemeData(HWND hwnd, LPCWSTR pszClassList);
WINBASEAPI HRESULT WINAPI CloseThemeData(HTHEME hTheme);
WINBASEAPI HRESULT WINAPI DrawThemeBackground(HTHEME hTheme, HDC hdc, int iPartId, int iStateId,
                                              const RECT* pRect, const RECT* pClipRect);
WINBASEAPI HRESULT WINAPI DrawThemeText(HTHEME hTheme, HDC hdc, int iPartId, int iStateId,
                                        LPCWSTR pszText, int iCharCount, DWORD dwTextFlags,
                                        DWORD dwTextFlags2, const RECT* pRect);
WINBASEAPI HRESULT WINAPI GetThemeBackgroundExtent(HTHEME hTheme, HDC hdc, int iPartId, int iStateId,
                                                   const RECT* pContentRect, RECT* pExtentRect);
WINBASEAPI HRESULT WINAPI GetThemePartSize(HTHEME hTheme, HDC hdc, int iPartId, int iStateId,
                                           const RECT* prc, THEMESIZE eSize, SIZE* psz);
WINBASEAPI HRESULT WINAPI GetThemeTextExtent(HTHEME hTheme, HDC hdc, int iPartId, int iStateId,
                                             LPCWSTR pszText, int iCharCount, DWORD dwTextFlags,
                                             const RECT* pBoundingRect, RECT* pExtentRect);
WINBASEAPI HRESULT WINAPI GetThemeTextMetrics(HTHEME hTheme, HDC hdc, int iPartId, int iStateId,
                                              struct tagTEXTMETRICW* ptm);
WINBASEAPI HRESULT WINAPI GetThemeBackgroundRegion(HTHEME hTheme, HDC hdc, int iPartId, int iStateId,
                                                   const RECT* pRect, HRGN* pRegion);
WINBASEAPI HRESULT WINAPI HitTestThemeBackground(HTHEME hTheme, HDC hdc, int iPartId, int iStateId,
                                                 DWORD dwOptions, const RECT* pRect, HRGN hrgn,
                                                 POINT ptTest, WORD* pwHitTestCode);
WINBASEAPI HRESULT WINAPI DrawThemeEdge(HTHEME hTheme, HDC hdc, int iPartId, int iStateId,
                                        const RECT* pDestRect, UINT uEdge, UINT uFlags,
                                        RECT* pContentRect);
WINBASEAPI HRESULT WINAPI DrawThemeIcon(HTHEME hTheme, HDC hdc, int iPartId, int iStateId,
                                        const RECT* pRect, HANDLE himl, int iImageIndex);
WINBASEAPI BOOL WINAPI IsThemePartDefined(HTHEME hTheme, int iPartId, int iStateId);
WINBASEAPI BOOL WINAPI IsThemeBackgroundPartiallyTransparent(HTHEME hTheme, int iPartId, int iStateId);
WINBASEAPI HRESULT WINAPI GetThemeColor(HTHEME hTheme, int iPartId, int iStateId, int iPropId,
                                        COLORREF* pColor);
WINBASEAPI HRESULT WINAPI GetThemeMetric(HTHEME hTheme, HDC hdc, int iPartId, int iStateId,
                                         int iPropId, int* piVal);
WINBASEAPI HRESULT WINAPI GetThemeString(HTHEME hTheme, int iPartId, int iStateId, int iPropId,
                                         LPWSTR pszBuff, int cchMaxBuffChars);
WINBASEAPI HRESULT WINAPI GetThemeBool(HTHEME hTheme, int iPartId, int iStateId, int iPropId,
                                       BOOL* pfVal);
WINBASEAPI HRESULT WINAPI GetThemeInt(HTHEME hTheme, int iPartId, int iStateId, int iPropId,
                                      int* piVal);
WINBASEAPI HRESULT WINAPI GetThemeEnumValue(HTHEME hTheme, int iPartId, int iStateId, int iPropId,
                                            int* piVal);
WINBASEAPI HRESULT WINAPI GetThemePosition(HTHEME hTheme, int iPartId, int iStateId, int iPropId,
                                           POINT* pPoint);
WINBASEAPI HRESULT WINAPI GetThemeFont(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, int iPropId,
                                       LOGFONTW* pFont);
WINBASEAPI HRESULT WINAPI GetThemeRect(HTHEME hTheme, int iPartId, int iStateId, int iPropId,
                                       RECT* pRect);
WINBASEAPI HRESULT WINAPI GetThemeMargins(HTHEME hTheme, HDC hdc, int iPartId, int iStateId,
                                          int iPropId, RECT* prc, MARGINS* pMargins);
WINBASEAPI HRESULT WINAPI GetThemeIntList(HTHEME hTheme, int iPartId, int iStateId, int iPropId,
                                          INTLIST* pIntList);
WINBASEAPI HRESULT WINAPI GetThemePropertyOrigin(HTHEME hTheme, int iPartId, int iStateId,
                                                 int iPropId, PROPERTYORIGIN* pOrigin);
WINBASEAPI HRESULT WINAPI SetWindowTheme(HWND hwnd, LPCWSTR pszSubAppName, LPCWSTR pszSubIdList);
WINBASEAPI HRESULT WINAPI GetThemeFilename(HTHEME hTheme, int iPartId, int iStateId, int iPropId,
                                           LPWSTR pszThemeFileName, int cchMaxBuffChars);
// Without a theme: the system's colour, brush and size.
WINBASEAPI COLORREF WINAPI GetThemeSysColor(HTHEME hTheme, int iColorId);
WINBASEAPI HBRUSH WINAPI GetThemeSysColorBrush(HTHEME hTheme, int iColorId);
WINBASEAPI BOOL WINAPI GetThemeSysBool(HTHEME hTheme, int iBoolId);
WINBASEAPI int WINAPI GetThemeSysSize(HTHEME hTheme, int iSizeId);
WINBASEAPI HRESULT WINAPI GetThemeSysFont(HTHEME hTheme, int iFontId, LOGFONTW* plf);
WINBASEAPI HRESULT WINAPI GetThemeSysString(HTHEME hTheme, int iStringId, LPWSTR pszStringBuff,
                                            int cchMaxStringChars);
WINBASEAPI HRESULT WINAPI GetThemeSysInt(HTHEME hTheme, int iIntId, int* piValue);
WINBASEAPI BOOL WINAPI IsThemeActive(void);
WINBASEAPI BOOL WINAPI IsAppThemed(void);
WINBASEAPI HTHEME WINAPI GetWindowTheme(HWND hwnd);
WINBASEAPI HRESULT WINAPI EnableThemeDialogTexture(HWND hwnd, DWORD dwFlags);
WINBASEAPI BOOL WINAPI IsThemeDialogTextureEnabled(HWND hwnd);
WINBASEAPI DWORD WINAPI GetThemeAppProperties(void);
WINBASEAPI void WINAPI SetThemeAppProperties(DWORD dwFlags);
// The theme file, colour scheme and size names; E_FAIL without a theme.
WINBASEAPI HRESULT WINAPI GetCurrentThemeName(LPWSTR pszThemeFileName, int cchMaxNameChars,
                                              LPWSTR pszColorBuff, int cchMaxColorChars,
                                              LPWSTR pszSizeBuff, int cchMaxSizeChars);
WINBASEAPI HRESULT WINAPI GetThemeDocumentationProperty(LPCWSTR pszThemeName, LPCWSTR pszPropertyName,
                                                        LPWSTR pszValueBuff, int cchMaxValChars);
WINBASEAPI HRESULT WINAPI DrawThemeParentBackground(HWND hwnd, HDC hdc, const RECT* prc);
WINBASEAPI HRESULT WINAPI EnableTheming(BOOL fEnable);
