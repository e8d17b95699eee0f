// Property sheets and wizards: the sheet and page records, their flags, the
// sheet's messages and the pages' notifications. Included by <commctrl.h>;
// used by the modules that show option sheets and wizards.
#pragma once

#include <windows.h>

#define PSH_DEFAULT 0x00000000
#define PSH_PROPTITLE 0x00000001
#define PSH_USEHICON 0x00000002
#define PSH_USEICONID 0x00000004
#define PSH_PROPSHEETPAGE 0x00000008
#define PSH_WIZARDHASFINISH 0x00000010
#define PSH_WIZARD 0x00000020
#define PSH_USEPSTARTPAGE 0x00000040
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_USECALLBACK 0x00000100
#define PSH_HASHELP 0x00000200
#define PSH_MODELESS 0x00000400

#define PSP_DEFAULT 0x00000000
#define PSP_DLGINDIRECT 0x00000001
#define PSP_USEHICON 0x00000002
#define PSP_USEICONID 0x00000004
#define PSP_USETITLE 0x00000008
#define PSP_RTLREADING 0x00000010
#define PSP_HASHELP 0x00000020
#define PSP_USEREFPARENT 0x00000040
#define PSP_USECALLBACK 0x00000080

#define PSCB_INITIALIZED 1
#define PSCB_PRECREATE 2

struct _PROPSHEETPAGEA;
typedef UINT(CALLBACK* LPFNPSPCALLBACKA)(HWND hwnd, UINT msg, struct _PROPSHEETPAGEA* page);
typedef int(CALLBACK* PFNPROPSHEETCALLBACK)(HWND hwnd, UINT msg, LPARAM lparam);
typedef struct _PSP* HPROPSHEETPAGE;

typedef struct _PROPSHEETPAGEA {
  DWORD dwSize;  // sizeof(PROPSHEETPAGEA)
  DWORD dwFlags;
  HINSTANCE hInstance;
  union {
    LPCSTR pszTemplate;
    LPCDLGTEMPLATEA pResource;  // with PSP_DLGINDIRECT
  };
  union {
    HICON hIcon;
    LPCSTR pszIcon;
  };
  LPCSTR pszTitle;  // text or string id, with PSP_USETITLE
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  LPFNPSPCALLBACKA pfnCallback;
  UINT* pcRefParent;
  LPCSTR pszHeaderTitle;
  LPCSTR pszHeaderSubTitle;
} PROPSHEETPAGEA, *LPPROPSHEETPAGEA;
typedef const PROPSHEETPAGEA* LPCPROPSHEETPAGEA;
typedef PROPSHEETPAGEA PROPSHEETPAGE;
typedef LPPROPSHEETPAGEA LPPROPSHEETPAGE;
typedef LPCPROPSHEETPAGEA LPCPROPSHEETPAGE;

typedef struct _PROPSHEETHEADERA {
  DWORD dwSize;  // sizeof(PROPSHEETHEADERA)
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  union {
    HICON hIcon;
    LPCSTR pszIcon;
  };
  LPCSTR pszCaption;  // text or string id
  UINT nPages;
  union {
    UINT nStartPage;
    LPCSTR pStartPage;
  };
  union {
    LPCPROPSHEETPAGEA ppsp;  // with PSH_PROPSHEETPAGE
    HPROPSHEETPAGE* phpage;
  };
  PFNPROPSHEETCALLBACK pfnCallback;
  HBITMAP hbmWatermark;
  HPALETTE hplWatermark;
  HBITMAP hbmHeader;
} PROPSHEETHEADERA, *LPPROPSHEETHEADERA;
typedef const PROPSHEETHEADERA* LPCPROPSHEETHEADERA;
typedef PROPSHEETHEADERA PROPSHEETHEADER;
typedef LPPROPSHEETHEADERA LPPROPSHEETHEADER;
typedef LPCPROPSHEETHEADERA LPCPROPSHEETHEADER;

// Shows a modal sheet; its result is 1 after OK or Finish (or EndDialog's
// value), 0 after Cancel, -1 when it could not be shown.
WINBASEAPI INT_PTR WINAPI PropertySheetA(LPCPROPSHEETHEADERA header);
#define PropertySheet PropertySheetA

// Notifications to the pages (WM_NOTIFY with a PSHNOTIFY; answers in
// DWLP_MSGRESULT). PSN_WIZBACK and PSN_WIZNEXT answer 0 (the adjacent
// page), -1 (stay) or the page's template: its resource id, or the address
// of a template in memory.
#define PSN_FIRST (0U - 200U)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_WIZBACK (PSN_FIRST - 6)
#define PSN_WIZNEXT (PSN_FIRST - 7)
#define PSN_WIZFINISH (PSN_FIRST - 8)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)

#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2

typedef struct _PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
} PSHNOTIFY, *LPPSHNOTIFY;

// The sheet's messages.
#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_SETWIZBUTTONS (WM_USER + 112)
#define PSM_PRESSBUTTON (WM_USER + 113)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)

#define PSWIZB_BACK 0x00000001
#define PSWIZB_NEXT 0x00000002
#define PSWIZB_FINISH 0x00000004
#define PSWIZB_DISABLEDFINISH 0x00000008

#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6

// The sheet's own controls.
#define IDD_PROPSHEET_TAB 12320
#define IDD_PROPSHEET_APPLY 12321
#define IDD_PROPSHEET_BACK 12323
#define IDD_PROPSHEET_NEXT 12324
#define IDD_PROPSHEET_FINISH 12325

#define HB_PS_SEND(h, m, w, l) SendMessageA((h), (m), (WPARAM)(w), (LPARAM)(l))
#define PropSheet_SetCurSel(h, page, index) (BOOL) HB_PS_SEND(h, PSM_SETCURSEL, index, page)
#define PropSheet_Changed(h, page) (BOOL) HB_PS_SEND(h, PSM_CHANGED, page, 0)
#define PropSheet_UnChanged(h, page) (void)HB_PS_SEND(h, PSM_UNCHANGED, page, 0)
#define PropSheet_SetWizButtons(h, flags) (void)PostMessageA(h, PSM_SETWIZBUTTONS, 0, (LPARAM)(flags))
#define PropSheet_PressButton(h, button) (void)PostMessageA(h, PSM_PRESSBUTTON, (WPARAM)(button), 0)
#define PropSheet_GetTabControl(h) (HWND) HB_PS_SEND(h, PSM_GETTABCONTROL, 0, 0)
#define PropSheet_GetCurrentPageHwnd(h) (HWND) HB_PS_SEND(h, PSM_GETCURRENTPAGEHWND, 0, 0)
