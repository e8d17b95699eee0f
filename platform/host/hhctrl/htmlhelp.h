// The HTML Help stand-in ("hhctrl.ocx"): HtmlHelpA and its records as the
// system's modules use them, and the calls it remembers for tests. The
// system loads the library by name and looks HtmlHelpA up; tests look up
// HbHtmlHelpCount and HbHtmlHelpGet the same way.
#pragma once

#include "windows.h"

#define HH_DISPLAY_TOPIC 0x0000
#define HH_HELP_FINDER 0x0000
#define HH_DISPLAY_TOC 0x0001
#define HH_DISPLAY_INDEX 0x0002
#define HH_DISPLAY_SEARCH 0x0003
#define HH_DISPLAY_TEXT_POPUP 0x000E
#define HH_HELP_CONTEXT 0x000F
#define HH_CLOSE_ALL 0x0012

typedef struct tagHH_POPUP {
  int cbStruct;
  HINSTANCE hinst;
  UINT idString;
  LPCSTR pszText;
  POINT pt;
  COLORREF clrForeground;
  COLORREF clrBackground;
  RECT rcMargins;
  LPCSTR pszFont;
} HH_POPUP;

typedef HWND(WINAPI* HB_HTMLHELPA)(HWND caller, LPCSTR file, UINT command, DWORD_PTR data);

// One call as the stand-in saw it. For HH_DISPLAY_TEXT_POPUP the pop-up
// record's fields; for HH_DISPLAY_TOPIC the topic in text.
typedef struct HB_HTMLHELP_CALL {
  HWND caller;
  char file[1024];
  UINT command;
  UINT string_id;
  char text[1024];
  POINT pt;
  COLORREF foreground, background;
  RECT margins;
  char font[128];
  HWND window;  // the window shown, or 0
} HB_HTMLHELP_CALL;
typedef int(WINAPI* HB_HTMLHELPCOUNT)(void);
typedef BOOL(WINAPI* HB_HTMLHELPGET)(int index, HB_HTMLHELP_CALL* call);
