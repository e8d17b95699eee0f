// The shell's objects as a shell extension or a browser's band reaches
// them: the object interfaces (<shobjidl.h>), the site an object is given
// and the service provider behind it (<ocidl.h>, <servprov.h>).
#pragma once

#include <windows.h>
#include <ole2.h>
#include <servprov.h>
#include <shobjidl.h>

// The shell's special folders, inside the root: a profile per user under
// "Documents and Settings" (and "All Users" for what every user shares),
// "Program Files", and the Windows and system folders that
// GetWindowsDirectoryA and GetSystemDirectoryA give. fCreate makes the
// folder with its missing parents; without it the folder is named whether
// or not it exists yet.
#define CSIDL_PROGRAMS 0x0002
#define CSIDL_STARTMENU 0x000b
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_COMMON_STARTMENU 0x0016
#define CSIDL_COMMON_PROGRAMS 0x0017
#define CSIDL_APPDATA 0x001a
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_PROFILE 0x0028

WINBASEAPI BOOL WINAPI SHGetSpecialFolderPathA(HWND hwndOwner, LPSTR pszPath, int csidl, BOOL fCreate);
