// The dialog manager (dialogs from templates, the modal loop, keyboard
// navigation), message boxes as dialogs and the file dialogs. Tests drive
// modal dialogs through HbSetDialogHandler (<hb_testing.h>).
#pragma once

#include "win/types.h"
#include "win/user.h"
#include "win/global.h"
#include "win/msgbox.h"

// Unlike a window procedure, it returns TRUE for a handled message and FALSE to let the dialog
// manager apply its default.
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// Dialog styles.
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_3DLOOK 0x04L
#define DS_FIXEDSYS 0x08L
#define DS_NOFAILCREATE 0x10L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
// This is 0x40 | 0x08 = 0x48, so both bits must be present; testing for any overlap would also
// match a plain DS_SETFONT dialog.
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// Dialog messages.
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
// Found in the high word of the DM_GETDEFID result, with the default button's id in the low word.
// It distinguishes a real id from a zero result.
#define DC_HASDEFID 0x534B

#pragma pack(push, 2)
typedef struct {
  // Two-byte packing keeps this header at 18 bytes (4 + 4 + 5 * 2) instead of 20. The menu, class
  // and title follow it directly in memory, so padding would shift everything read after it.
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  short x;
  short y;
  short cx;
  short cy;
} DLGTEMPLATE, *LPDLGTEMPLATEA;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEA;
typedef const DLGTEMPLATE* LPCDLGTEMPLATE;

typedef struct {
  // Also 18 bytes, but each item in a template starts on a 4-byte boundary. A reader must round
  // its position up before every item, for example from 18 to 20.
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  WORD id;
} DLGITEMTEMPLATE, *PDLGITEMTEMPLATE;
#pragma pack(pop)

// Dialogs.
WINBASEAPI INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR template_name, HWND owner,
                                          DLGPROC proc, LPARAM init);
WINBASEAPI INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialog_template,
                                                  HWND owner, DLGPROC proc, LPARAM init);
#define DialogBoxA(inst, name, owner, proc) DialogBoxParamA(inst, name, owner, proc, 0)
// Modeless: it returns the window at once and runs no loop. The caller's message loop must pass
// messages to IsDialogMessageA, and the dialog is ended with DestroyWindow, not EndDialog.
WINBASEAPI HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR template_name, HWND owner,
                                          DLGPROC proc, LPARAM init);
WINBASEAPI HWND WINAPI CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialog_template,
                                                  HWND owner, DLGPROC proc, LPARAM init);
#define CreateDialogA(inst, name, owner, proc) CreateDialogParamA(inst, name, owner, proc, 0)
// Only marks a modal dialog as finished. The dialog procedure still runs to its return, after
// which the modal loop stops and result becomes the return value of the DialogBox call.
WINBASEAPI BOOL WINAPI EndDialog(HWND dialog, INT_PTR result);
// Meant for the window procedure of a private dialog class. It calls the dialog procedure itself,
// so calling it from a DLGPROC would recurse.
WINBASEAPI LRESULT WINAPI DefDlgProcA(HWND dialog, UINT msg, WPARAM wparam, LPARAM lparam);
// A TRUE result means the message has been handled and must not go on to TranslateMessage or
// DispatchMessage.
WINBASEAPI BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG msg);
WINBASEAPI HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
WINBASEAPI HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
WINBASEAPI BOOL WINAPI CheckRadioButton(HWND dialog, int first_id, int last_id, int check_id);
WINBASEAPI UINT WINAPI IsDlgButtonChecked(HWND dialog, int id);
WINBASEAPI BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check);
WINBASEAPI UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);
WINBASEAPI BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
// Zero may be a real value or a failed conversion; only translated tells them apart. With
// is_signed, the text "-5" comes back as the unsigned pattern 0xFFFFFFFB and needs a cast to int.
WINBASEAPI UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed);
WINBASEAPI BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
WINBASEAPI LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wparam, LPARAM lparam);
// Converts dialog units in place, by quarters of the font's average width and eighths of its
// height. With an 8 by 16 font, a width of 50 becomes 100 pixels and a height of 14 becomes 28.
WINBASEAPI BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect);
WINBASEAPI LONG WINAPI GetDialogBaseUnits(void);
// The help context id of a window (a dialog item's help id from its template).
WINBASEAPI BOOL WINAPI SetWindowContextHelpId(HWND hwnd, DWORD id);
WINBASEAPI DWORD WINAPI GetWindowContextHelpId(HWND hwnd);

// Message boxes with more options.
typedef void(CALLBACK* MSGBOXCALLBACK)(LPHELPINFO);
typedef struct tagMSGBOXPARAMSA {
  UINT cbSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpszText;
  LPCSTR lpszCaption;
  DWORD dwStyle;
  LPCSTR lpszIcon;
  DWORD_PTR dwContextHelpId;
  MSGBOXCALLBACK lpfnMsgBoxCallback;
  DWORD dwLanguageId;
} MSGBOXPARAMSA, *PMSGBOXPARAMSA, *LPMSGBOXPARAMSA;
typedef const MSGBOXPARAMSA* LPCMSGBOXPARAMSA;
WINBASEAPI int WINAPI MessageBoxIndirectA(LPCMSGBOXPARAMSA params);

// File dialogs.
typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef struct tagOFNA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  // Pairs of description and pattern, each ended by a null, with one more null closing the list. A
  // missing final null lets the reader run past the buffer.
  LPCSTR lpstrFilter;
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  // Counts filter pairs from 1; zero selects the custom filter.
  DWORD nFilterIndex;
  // Both input and output: it holds the suggested name on entry, so its first character must be
  // null when there is none, and the chosen path on return.
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  // Offsets into lpstrFile, counted from zero. For C:\dir\a.txt the name starts at 7 and the
  // extension, after its dot, at 9.
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  // Used only when Flags contains OFN_ENABLEHOOK.
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
} OPENFILENAMEA, *LPOPENFILENAMEA;

typedef struct _OFNOTIFYA {
  NMHDR hdr;
  LPOPENFILENAMEA lpOFN;
  LPSTR pszFile;
} OFNOTIFYA, *LPOFNOTIFYA;

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_ENABLETEMPLATEHANDLE 0x00000080
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_SHAREAWARE 0x00004000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NOTESTFILECREATE 0x00010000
#define OFN_NONETWORKBUTTON 0x00020000
#define OFN_NOLONGNAMES 0x00040000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLESIZING 0x00800000

#define CDN_FIRST (0U - 601U)
#define CDN_INITDONE (CDN_FIRST - 0)
#define CDN_SELCHANGE (CDN_FIRST - 1)
#define CDN_FOLDERCHANGE (CDN_FIRST - 2)
#define CDN_SHAREVIOLATION (CDN_FIRST - 3)
#define CDN_HELP (CDN_FIRST - 4)
#define CDN_FILEOK (CDN_FIRST - 5)
#define CDN_TYPECHANGE (CDN_FIRST - 6)

#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_BUFFERTOOSMALL 0x3003
#define FNERR_INVALIDFILENAME 0x3002

WINBASEAPI BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA ofn);
WINBASEAPI BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA ofn);
// Needed after a FALSE result from either file dialog, which covers both cancelling and failure:
// zero here means the user cancelled, while FNERR_BUFFERTOOSMALL, for example, means the path did
// not fit in nMaxFile.
WINBASEAPI DWORD WINAPI CommDlgExtendedError(void);

