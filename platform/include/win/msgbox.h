// Message boxes. Headless here: a handler that tests (or, later, a real
// dialog) set answers each box; without one the box answers its default
// button. Every box shown is recorded.
#pragma once

#include "win/types.h"
#include "win/errors.h"

#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_CANCELTRYCONTINUE 0x00000006u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_USERICON 0x00000080u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONMASK 0x000000F0u
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFBUTTON4 0x00000300u
#define MB_DEFMASK 0x00000F00u
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_HELP 0x00004000u
#define MB_NOFOCUS 0x00008000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000u
#define MB_TOPMOST 0x00040000u
#define MB_RIGHT 0x00080000u
#define MB_RTLREADING 0x00100000u
#define MB_SERVICE_NOTIFICATION 0x00200000u

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11

WINBASEAPI int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
WINBASEAPI int WINAPI MessageBoxExA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType, WORD wLanguageId);
WINBASEAPI BOOL WINAPI MessageBeep(UINT uType);

// Answers a box with a button id (IDOK, IDYES, ...). Called on the thread
// that shows the box; text and caption are never NULL.
typedef int (*HB_MSGBOX_HANDLER)(void* ctx, HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// NULL restores the default answer (the MB_DEFBUTTONn button of the type).
WINBASEAPI void HbSetMessageBoxHandler(HB_MSGBOX_HANDLER handler, void* ctx);
// The default button's id for a box type.
WINBASEAPI int HbMessageBoxDefaultButton(UINT type);

// The record of boxes shown in this process, oldest first.
typedef struct HB_MSGBOX_RECORD {
  LPCSTR text;
  LPCSTR caption;
  UINT type;
  int answer;
  HWND owner;
} HB_MSGBOX_RECORD;
WINBASEAPI int HbMessageBoxCount(void);
// Copies record i (0 = oldest); the strings stay valid until the next clear.
WINBASEAPI BOOL HbMessageBoxGet(int index, HB_MSGBOX_RECORD* record);
WINBASEAPI void HbMessageBoxClear(void);
