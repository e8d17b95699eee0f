// The clipboard of the machine: formats and their data, shared by every
// process of the root.
#pragma once

#include "win/types.h"

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_RIFF 11
#define CF_WAVE 12
#define CF_UNICODETEXT 13
#define CF_ENHMETAFILE 14
#define CF_HDROP 15
#define CF_LOCALE 16
#define CF_DIBV5 17

WINBASEAPI BOOL WINAPI OpenClipboard(HWND owner);
WINBASEAPI BOOL WINAPI CloseClipboard(void);
WINBASEAPI BOOL WINAPI EmptyClipboard(void);
// Takes the global memory block over (it is freed when the clipboard is
// emptied); returns it, or NULL on failure.
WINBASEAPI HANDLE WINAPI SetClipboardData(UINT format, HANDLE data);
// A global memory block owned by the clipboard (valid until this process
// opens the clipboard again); NULL when the format is not there.
WINBASEAPI HANDLE WINAPI GetClipboardData(UINT format);
WINBASEAPI BOOL WINAPI IsClipboardFormatAvailable(UINT format);
WINBASEAPI int WINAPI CountClipboardFormats(void);
WINBASEAPI UINT WINAPI EnumClipboardFormats(UINT format);
WINBASEAPI HWND WINAPI GetOpenClipboardWindow(void);
WINBASEAPI UINT WINAPI RegisterClipboardFormatA(LPCSTR name);
