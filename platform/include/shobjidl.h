// The shell's object interfaces, with their published slot orders,
// identifiers and values: the bands a browser hosts (IDockingWindow,
// IDeskBand with DESKBANDINFO, IInputObject), the context menu a shell
// object adds items to (IContextMenu), and the component category of
// vertical Explorer bars, and the shell link (IShellLinkA). Used by a
// browser's bands, the browser stand-in and the shell's link object;
// <shlobj.h> includes it.
#pragma once

#include <windows.h>  // WIN32_FIND_DATAA, which IShellLinkA::GetPath fills
#include <ole2.h>

typedef GUID CATID;
typedef const GUID& REFCATID;

// Bands: a window the browser docks, sizes, shows and closes.
struct IDockingWindow : public IOleWindow {
  virtual HRESULT STDMETHODCALLTYPE ShowDW(BOOL fShow) = 0;
  virtual HRESULT STDMETHODCALLTYPE CloseDW(DWORD dwReserved) = 0;
  virtual HRESULT STDMETHODCALLTYPE ResizeBorderDW(LPCRECT prcBorder, IUnknown* punkToolbarSite, BOOL fReserved) = 0;
};
typedef IDockingWindow* LPDOCKINGWINDOW;

// DESKBANDINFO.dwMask: the members the browser asks for.
#define DBIM_MINSIZE 0x0001
#define DBIM_MAXSIZE 0x0002
#define DBIM_INTEGRAL 0x0004
#define DBIM_ACTUAL 0x0008
#define DBIM_TITLE 0x0010
#define DBIM_MODEFLAGS 0x0020
#define DBIM_BKCOLOR 0x0040

// DESKBANDINFO.dwModeFlags.
#define DBIMF_NORMAL 0x0000
#define DBIMF_FIXED 0x0001
#define DBIMF_FIXEDBMP 0x0004
#define DBIMF_VARIABLEHEIGHT 0x0008
#define DBIMF_UNDELETEABLE 0x0010
#define DBIMF_DEBOSSED 0x0020
#define DBIMF_BKCOLOR 0x0040
#define DBIMF_USECHEVRON 0x0080
#define DBIMF_BREAK 0x0100
#define DBIMF_ADDTOFRONT 0x0200
#define DBIMF_TOPALIGN 0x0400

// GetBandInfo's view mode.
#define DBIF_VIEWMODE_NORMAL 0x0000
#define DBIF_VIEWMODE_VERTICAL 0x0001
#define DBIF_VIEWMODE_FLOATING 0x0002
#define DBIF_VIEWMODE_TRANSPARENT 0x0004

typedef struct DESKBANDINFO {
  DWORD dwMask;
  POINTL ptMinSize;
  POINTL ptMaxSize;
  POINTL ptIntegral;
  POINTL ptActual;
  WCHAR wszTitle[256];
  DWORD dwModeFlags;
  COLORREF crBkgnd;
} DESKBANDINFO;

struct IDeskBand : public IDockingWindow {
  virtual HRESULT STDMETHODCALLTYPE GetBandInfo(DWORD dwBandID, DWORD dwViewMode, DESKBANDINFO* pdbi) = 0;
};
typedef IDeskBand* LPDESKBAND;

// The keyboard: the browser activates a band's user interface when the
// user clicks or tabs into it.
struct IInputObject : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE UIActivateIO(BOOL fActivate, LPMSG pMsg) = 0;
  virtual HRESULT STDMETHODCALLTYPE HasFocusIO() = 0;
  virtual HRESULT STDMETHODCALLTYPE TranslateAcceleratorIO(LPMSG pMsg) = 0;
};
typedef IInputObject* LPINPUTOBJECT;

// Context menus: QueryContextMenu's flags.
#define CMF_NORMAL 0x00000000
#define CMF_DEFAULTONLY 0x00000001
#define CMF_VERBSONLY 0x00000002
#define CMF_EXPLORE 0x00000004
#define CMF_NOVERBS 0x00000008
#define CMF_CANRENAME 0x00000010
#define CMF_NODEFAULT 0x00000020
#define CMF_INCLUDESTATIC 0x00000040
#define CMF_EXTENDEDVERBS 0x00000100
#define CMF_RESERVED 0xffff0000

// GetCommandString's kinds.
#define GCS_VERBA 0x00000000
#define GCS_HELPTEXTA 0x00000001
#define GCS_VALIDATEA 0x00000002
#define GCS_VERBW 0x00000004
#define GCS_HELPTEXTW 0x00000005
#define GCS_VALIDATEW 0x00000006
#define GCS_UNICODE 0x00000004

// CMINVOKECOMMANDINFO.fMask.
#define CMIC_MASK_ICON 0x00000010
#define CMIC_MASK_HOTKEY 0x00000020
#define CMIC_MASK_FLAG_NO_UI 0x00000400
#define CMIC_MASK_NO_CONSOLE 0x00008000
#define CMIC_MASK_ASYNCOK 0x00100000

// lpVerb is a text, or a command's offset from the first id given to
// QueryContextMenu made into a resource-style value (MAKEINTRESOURCEA).
typedef struct _CMINVOKECOMMANDINFO {
  DWORD cbSize;
  DWORD fMask;
  HWND hwnd;
  LPCSTR lpVerb;
  LPCSTR lpParameters;
  LPCSTR lpDirectory;
  int nShow;
  DWORD dwHotKey;
  HANDLE hIcon;
} CMINVOKECOMMANDINFO, *LPCMINVOKECOMMANDINFO;

// A shell link (".lnk" file), made as CLSID_ShellLink and kept through its
// IPersistFile. Item id lists are not kept: the link names its target by path.
typedef struct _ITEMIDLIST ITEMIDLIST, *LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
struct IShellLinkA : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetPath(LPSTR pszFile, int cch, WIN32_FIND_DATAA* pfd, DWORD fFlags) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIDList(LPITEMIDLIST* ppidl) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetIDList(LPCITEMIDLIST pidl) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDescription(LPSTR pszName, int cch) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDescription(LPCSTR pszName) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetWorkingDirectory(LPSTR pszDir, int cch) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetWorkingDirectory(LPCSTR pszDir) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetArguments(LPSTR pszArgs, int cch) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetArguments(LPCSTR pszArgs) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHotkey(WORD* pwHotkey) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetHotkey(WORD wHotkey) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetShowCmd(int* piShowCmd) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetShowCmd(int iShowCmd) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIconLocation(LPSTR pszIconPath, int cch, int* piIcon) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetIconLocation(LPCSTR pszIconPath, int iIcon) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetRelativePath(LPCSTR pszPathRel, DWORD dwReserved) = 0;
  virtual HRESULT STDMETHODCALLTYPE Resolve(HWND hwnd, DWORD fFlags) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPath(LPCSTR pszFile) = 0;
};

struct IContextMenu : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryContextMenu(HMENU hmenu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast,
                                                     UINT uFlags) = 0;
  virtual HRESULT STDMETHODCALLTYPE InvokeCommand(CMINVOKECOMMANDINFO* pici) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCommandString(UINT_PTR idCmd, UINT uType, UINT* pReserved, CHAR* pszName,
                                                     UINT cchMax) = 0;
};
typedef IContextMenu* LPCONTEXTMENU;

WINBASEAPI const IID IID_IDockingWindow;  // {012DD920-7B26-11D0-8CA9-00A0C92DBFE8}
WINBASEAPI const IID IID_IDeskBand;       // {EB0FE172-1A3A-11D0-89B3-00A0C90A90AC}
WINBASEAPI const IID IID_IInputObject;    // {68284FAA-6A48-11D0-8C78-00C04FD918B4}
WINBASEAPI const IID IID_IContextMenu;    // {000214E4-0000-0000-C000-000000000046}
WINBASEAPI const IID IID_IShellLinkA;     // {000214EE-0000-0000-C000-000000000046}
WINBASEAPI const CLSID CLSID_ShellLink;   // {00021401-0000-0000-C000-000000000046}
// Classes that "Implemented Categories" files under this one are vertical
// Explorer bars.
WINBASEAPI const CATID CATID_InfoBand;    // {00021493-0000-0000-C000-000000000046}
