// The shell ("shell32.dll") as the system's modules call it: icons read from
// files, and programs and web addresses started by ShellExecuteExA and
// ShellExecuteA. <windows.h> includes it, as the platform's does.
#pragma once

#include <windows.h>

// Icons of a file: PE files (32- and 64-bit), ".ico" files and this
// system's module files. nIconIndex >= 0 is a position among the file's
// group icons (named groups first, then numbered ones ascending); a
// negative one is the group whose id is its absolute value. -1 with both
// outputs NULL answers how many groups the file has; otherwise the answer
// is how many groups gave an icon (up to nIcons, consecutive from the
// first). Large icons are 32x32, small ones 16x16, the deepest image of that
// size, else the nearest size scaled. Only regular files are read; a
// damaged file gives 0. DestroyIcon frees the icons given.
WINBASEAPI UINT WINAPI ExtractIconExA(LPCSTR lpszFile, int nIconIndex, HICON* phiconLarge, HICON* phiconSmall,
                                      UINT nIcons);

#define SEE_MASK_DEFAULT 0x00000000u
#define SEE_MASK_NOCLOSEPROCESS 0x00000040u
#define SEE_MASK_FLAG_NO_UI 0x00000400u

// ShellExecute's "instance" results at or below 32 are errors.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

// The platform's record; its 32-bit form is 60 bytes, the size the system's
// code gives in cbSize (this form's size is accepted too).
typedef struct _SHELLEXECUTEINFOA {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCSTR lpVerb;
  LPCSTR lpFile;
  LPCSTR lpParameters;
  LPCSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  LPVOID lpIDList;
  LPCSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  union {
    HANDLE hIcon;
    HANDLE hMonitor;
  };
  HANDLE hProcess;
} SHELLEXECUTEINFOA, *LPSHELLEXECUTEINFOA;
#define SHELLEXECUTEINFOA_SIZE32 60u

// A program named by its Windows file name ("harbelt.exe" starts the
// program "harbelt") is started as CreateProcessA starts it, with
// lpParameters after it and lpDirectory as its folder; an http or https
// address goes to the desktop's opener as its one argument, never through a
// shell. No other verb than "open", and no other kind of file.
WINBASEAPI BOOL WINAPI ShellExecuteExA(SHELLEXECUTEINFOA* pExecInfo);
// The same; above 32 on success, else an SE_ERR_ code.
WINBASEAPI HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                                          LPCSTR lpDirectory, INT nShowCmd);
