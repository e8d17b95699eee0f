// The window manager: classes, windows, message queues, timers, focus,
// the update region, input state, hooks and system metrics. Drawing
// (device contexts, BeginPaint/EndPaint, PAINTSTRUCT) lives in win/gdi.h.
#pragma once

#include "win/types.h"
#include "win/errors.h"
#include "win/user_msgs.h"
#include "win/user_consts.h"
#include "win/user_clipboard.h"
#include "win/gdi_types.h"

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
typedef DWORD_PTR* PDWORD_PTR;
typedef void(CALLBACK* SENDASYNCPROC)(HWND, UINT, ULONG_PTR, LRESULT);

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *PMSG, *LPMSG;

typedef struct tagWNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
} WNDCLASSA, *PWNDCLASSA, *LPWNDCLASSA;

typedef struct tagWNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXA, *PWNDCLASSEXA, *LPWNDCLASSEXA;

typedef struct tagCREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;

typedef struct tagMINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
} MINMAXINFO, *PMINMAXINFO, *LPMINMAXINFO;

typedef struct tagWINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;

typedef struct tagNCCALCSIZE_PARAMS {
  RECT rgrc[3];
  PWINDOWPOS lppos;
} NCCALCSIZE_PARAMS, *LPNCCALCSIZE_PARAMS;

typedef struct tagSTYLESTRUCT {
  DWORD styleOld;
  DWORD styleNew;
} STYLESTRUCT, *LPSTYLESTRUCT;

typedef struct tagSCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
} SCROLLINFO, *LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

typedef struct tagNMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
} NMHDR, *LPNMHDR;

typedef struct tagCWPSTRUCT {
  LPARAM lParam;
  WPARAM wParam;
  UINT message;
  HWND hwnd;
} CWPSTRUCT, *PCWPSTRUCT, *LPCWPSTRUCT;

typedef struct tagHELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
} HELPINFO, *LPHELPINFO;

typedef struct tagWINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
} WINDOWPLACEMENT, *PWINDOWPLACEMENT, *LPWINDOWPLACEMENT;

typedef struct tagTRACKMOUSEEVENT {
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
} TRACKMOUSEEVENT, *LPTRACKMOUSEEVENT;

typedef struct tagCOPYDATASTRUCT {
  ULONG_PTR dwData;
  DWORD cbData;
  PVOID lpData;
} COPYDATASTRUCT, *PCOPYDATASTRUCT;

typedef struct tagNONCLIENTMETRICSA {
  UINT cbSize;
  int iBorderWidth;
  int iScrollWidth;
  int iScrollHeight;
  int iCaptionWidth;
  int iCaptionHeight;
  LOGFONTA lfCaptionFont;
  int iSmCaptionWidth;
  int iSmCaptionHeight;
  LOGFONTA lfSmCaptionFont;
  int iMenuWidth;
  int iMenuHeight;
  LOGFONTA lfMenuFont;
  LOGFONTA lfStatusFont;
  LOGFONTA lfMessageFont;
} NONCLIENTMETRICSA, *PNONCLIENTMETRICSA, *LPNONCLIENTMETRICSA;

// Classes.
WINBASEAPI ATOM WINAPI RegisterClassA(const WNDCLASSA* wc);
WINBASEAPI ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc);
WINBASEAPI BOOL WINAPI UnregisterClassA(LPCSTR class_name, HINSTANCE instance);
WINBASEAPI BOOL WINAPI GetClassInfoA(HINSTANCE instance, LPCSTR class_name, LPWNDCLASSA wc);
WINBASEAPI BOOL WINAPI GetClassInfoExA(HINSTANCE instance, LPCSTR class_name, LPWNDCLASSEXA wc);
WINBASEAPI int WINAPI GetClassNameA(HWND hwnd, LPSTR buffer, int size);
WINBASEAPI DWORD WINAPI GetClassLongA(HWND hwnd, int index);
WINBASEAPI ULONG_PTR WINAPI GetClassLongPtrA(HWND hwnd, int index);
WINBASEAPI ULONG_PTR WINAPI SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value);

// Windows.
WINBASEAPI HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name,
                                       DWORD style, int x, int y, int width, int height,
                                       HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
#define CreateWindowA(cls, name, style, x, y, w, h, parent, menu, inst, param) \
  CreateWindowExA(0, cls, name, style, x, y, w, h, parent, menu, inst, param)
WINBASEAPI BOOL WINAPI DestroyWindow(HWND hwnd);
WINBASEAPI BOOL WINAPI IsWindow(HWND hwnd);
WINBASEAPI BOOL WINAPI IsWindowVisible(HWND hwnd);
WINBASEAPI BOOL WINAPI IsWindowEnabled(HWND hwnd);
WINBASEAPI BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable);
WINBASEAPI BOOL WINAPI IsIconic(HWND hwnd);
WINBASEAPI BOOL WINAPI IsZoomed(HWND hwnd);
WINBASEAPI BOOL WINAPI IsChild(HWND parent, HWND hwnd);
WINBASEAPI BOOL WINAPI ShowWindow(HWND hwnd, int cmd);
WINBASEAPI BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
WINBASEAPI BOOL WINAPI SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
WINBASEAPI BOOL WINAPI BringWindowToTop(HWND hwnd);
WINBASEAPI BOOL WINAPI GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
WINBASEAPI BOOL WINAPI SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);
WINBASEAPI BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect);
WINBASEAPI BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect);
WINBASEAPI BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
WINBASEAPI BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style);
WINBASEAPI BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point);
WINBASEAPI BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point);
WINBASEAPI int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
WINBASEAPI HWND WINAPI WindowFromPoint(POINT point);
WINBASEAPI HWND WINAPI ChildWindowFromPoint(HWND parent, POINT point);
WINBASEAPI HWND WINAPI GetWindow(HWND hwnd, UINT cmd);
WINBASEAPI HWND WINAPI GetTopWindow(HWND hwnd);
WINBASEAPI HWND WINAPI GetParent(HWND hwnd);
WINBASEAPI HWND WINAPI SetParent(HWND hwnd, HWND new_parent);
WINBASEAPI HWND WINAPI GetAncestor(HWND hwnd, UINT flags);
WINBASEAPI HWND WINAPI GetDesktopWindow(void);
WINBASEAPI HWND WINAPI GetDlgItem(HWND dialog, int id);
WINBASEAPI int WINAPI GetDlgCtrlID(HWND hwnd);
WINBASEAPI BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM param);
WINBASEAPI BOOL WINAPI EnumWindows(WNDENUMPROC fn, LPARAM param);
WINBASEAPI BOOL WINAPI EnumThreadWindows(DWORD thread_id, WNDENUMPROC fn, LPARAM param);
WINBASEAPI HWND WINAPI FindWindowA(LPCSTR class_name, LPCSTR window_name);
WINBASEAPI HWND WINAPI FindWindowExA(HWND parent, HWND child_after, LPCSTR class_name, LPCSTR window_name);
WINBASEAPI int WINAPI GetWindowTextA(HWND hwnd, LPSTR buffer, int size);
WINBASEAPI int WINAPI GetWindowTextLengthA(HWND hwnd);
WINBASEAPI BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text);
WINBASEAPI DWORD WINAPI GetWindowThreadProcessId(HWND hwnd, LPDWORD process_id);
WINBASEAPI LONG WINAPI GetWindowLongA(HWND hwnd, int index);
WINBASEAPI LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value);
WINBASEAPI LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index);
WINBASEAPI LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
WINBASEAPI LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
WINBASEAPI LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
WINBASEAPI BOOL WINAPI SetPropA(HWND hwnd, LPCSTR name, HANDLE data);
WINBASEAPI HANDLE WINAPI GetPropA(HWND hwnd, LPCSTR name);
WINBASEAPI HANDLE WINAPI RemovePropA(HWND hwnd, LPCSTR name);

// Messages and queues.
WINBASEAPI BOOL WINAPI PostMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
WINBASEAPI BOOL WINAPI PostThreadMessageA(DWORD thread_id, UINT msg, WPARAM wparam, LPARAM lparam);
WINBASEAPI LRESULT WINAPI SendMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
WINBASEAPI LRESULT WINAPI SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam,
                                              UINT flags, UINT timeout_ms, PDWORD_PTR result);
WINBASEAPI BOOL WINAPI SendNotifyMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
WINBASEAPI BOOL WINAPI GetMessageA(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max);
WINBASEAPI BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove);
WINBASEAPI BOOL WINAPI WaitMessage(void);
WINBASEAPI BOOL WINAPI TranslateMessage(const MSG* msg);
WINBASEAPI LRESULT WINAPI DispatchMessageA(const MSG* msg);
WINBASEAPI void WINAPI PostQuitMessage(int exit_code);
WINBASEAPI DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all,
                                                  DWORD timeout_ms, DWORD wake_mask);
WINBASEAPI DWORD WINAPI MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD timeout_ms,
                                                    DWORD wake_mask, DWORD flags);
WINBASEAPI DWORD WINAPI GetQueueStatus(UINT flags);
WINBASEAPI BOOL WINAPI InSendMessage(void);
WINBASEAPI DWORD WINAPI InSendMessageEx(LPVOID reserved);
WINBASEAPI BOOL WINAPI ReplyMessage(LRESULT result);
WINBASEAPI DWORD WINAPI GetMessagePos(void);
WINBASEAPI LONG WINAPI GetMessageTime(void);
WINBASEAPI UINT WINAPI RegisterWindowMessageA(LPCSTR name);

// Timers.
WINBASEAPI UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC fn);
WINBASEAPI BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id);

// Focus, activation, capture.
WINBASEAPI HWND WINAPI SetFocus(HWND hwnd);
WINBASEAPI HWND WINAPI GetFocus(void);
WINBASEAPI HWND WINAPI SetActiveWindow(HWND hwnd);
WINBASEAPI HWND WINAPI GetActiveWindow(void);
// Another process's top-level window is activated by its own thread.
WINBASEAPI BOOL WINAPI SetForegroundWindow(HWND hwnd);
// The pop-up owned by a top-level window that was active last (itself when
// none shows); for another process's window, that process answers.
WINBASEAPI HWND WINAPI GetLastActivePopup(HWND hwnd);
WINBASEAPI HWND WINAPI GetForegroundWindow(void);
WINBASEAPI HWND WINAPI SetCapture(HWND hwnd);
WINBASEAPI BOOL WINAPI ReleaseCapture(void);
WINBASEAPI HWND WINAPI GetCapture(void);
WINBASEAPI BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT track);

// The update region and the paint cycle (BeginPaint/EndPaint are in win/gdi.h).
WINBASEAPI BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
WINBASEAPI BOOL WINAPI InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
WINBASEAPI BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect);
WINBASEAPI BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
WINBASEAPI BOOL WINAPI UpdateWindow(HWND hwnd);
WINBASEAPI BOOL WINAPI RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);

// Scroll bars of a window.
WINBASEAPI int WINAPI SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw);
WINBASEAPI BOOL WINAPI GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info);
WINBASEAPI BOOL WINAPI SetScrollRange(HWND hwnd, int bar, int min_pos, int max_pos, BOOL redraw);
WINBASEAPI BOOL WINAPI GetScrollRange(HWND hwnd, int bar, LPINT min_pos, LPINT max_pos);
WINBASEAPI int WINAPI SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
WINBASEAPI int WINAPI GetScrollPos(HWND hwnd, int bar);
WINBASEAPI BOOL WINAPI ShowScrollBar(HWND hwnd, int bar, BOOL show);
WINBASEAPI BOOL WINAPI EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);

// Keyboard and mouse state, cursors.
WINBASEAPI SHORT WINAPI GetKeyState(int vkey);
WINBASEAPI SHORT WINAPI GetAsyncKeyState(int vkey);
WINBASEAPI BOOL WINAPI GetKeyboardState(PBYTE state);
WINBASEAPI HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
WINBASEAPI HCURSOR WINAPI SetCursor(HCURSOR cursor);
WINBASEAPI HCURSOR WINAPI GetCursor(void);
WINBASEAPI BOOL WINAPI GetCursorPos(LPPOINT point);
WINBASEAPI BOOL WINAPI SetCursorPos(int x, int y);
WINBASEAPI int WINAPI ShowCursor(BOOL show);
WINBASEAPI BOOL WINAPI DestroyCursor(HCURSOR cursor);
WINBASEAPI UINT WINAPI GetDoubleClickTime(void);

// Hooks.
WINBASEAPI HHOOK WINAPI SetWindowsHookExA(int id, HOOKPROC fn, HINSTANCE module, DWORD thread_id);
WINBASEAPI BOOL WINAPI UnhookWindowsHookEx(HHOOK hook);
WINBASEAPI LRESULT WINAPI CallNextHookEx(HHOOK hook, int code, WPARAM wparam, LPARAM lparam);

// System metrics.
WINBASEAPI int WINAPI GetSystemMetrics(int index);
WINBASEAPI BOOL WINAPI SystemParametersInfoA(UINT action, UINT uparam, PVOID pvparam, UINT winini);

// Rectangle helpers.
WINBASEAPI BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom);
WINBASEAPI BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy);
WINBASEAPI BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy);
WINBASEAPI BOOL WINAPI PtInRect(const RECT* rect, POINT point);
WINBASEAPI BOOL WINAPI IntersectRect(LPRECT out, const RECT* a, const RECT* b);
WINBASEAPI BOOL WINAPI IsRectEmpty(const RECT* rect);
