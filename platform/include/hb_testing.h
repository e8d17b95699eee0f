// The layer's own interface for tests and tools (Hb...): the machine root,
// the virtual clock, input as a person gives it, scripted answers to
// message boxes, dialogs and pop-up menus, pictures of windows, counters of
// the drawing objects, and one reset of the parts' process-wide state.
// <windows.h> does not include it; system code never needs it.
#pragma once

#include <windows.h>
#include <htmlhelp.h>
#include <shellapi.h>
#include <hb_platform_ext.h>

// --- The machine ------------------------------------------------------------------

// The folder that holds the emulated machine (registry hives, named objects,
// ODBC ini files, the Windows folder). HARBELT_ROOT names it; without it a
// per-user default under $XDG_DATA_HOME (or ~/.local/share).
WINBASEAPI LPCSTR HbRootPath(void);
// The private (0700) folder of named objects and window endpoints.
WINBASEAPI LPCSTR HbRuntimePath(void);
// The "Windows folder" of the machine (GetWindowsDirectoryA).
WINBASEAPI LPCSTR HbWindowsPath(void);

// The file that holds a root key's hive in the machine root ("" for a key
// that is not a root with its own hive). HKEY_CLASSES_ROOT is a view of
// HKEY_LOCAL_MACHINE\Software\Classes and has no file of its own.
WINBASEAPI LPCSTR HbRegistryHivePath(HKEY hRootKey);

// The clock behind GetTickCount, timers and time-outs that tests drive.
// Virtual mode freezes the millisecond count; only HbClockAdvance moves it,
// waking every wait and timer that depends on it.
WINBASEAPI void HbClockSetVirtual(BOOL on);
WINBASEAPI BOOL HbClockIsVirtual(void);
WINBASEAPI void HbClockAdvance(DWORD ms);
WINBASEAPI ULONGLONG HbClockNow(void);

// Sets the wall clock behind GetSystemTime, GetLocalTime and
// GetSystemTimeAsFileTime to a UTC time, which then runs on with the
// layer's clock (and stands still while the clock is virtual and not
// advanced). NULL gives the machine's own clock back.
WINBASEAPI void HbSetSystemTime(const SYSTEMTIME* utc);

// Holds every gethostbyname of the process before it looks its name up,
// until HbReleaseNameLookups; a held look-up sets the event held (when
// given) as it starts to wait, so a test knows it is held.
WINBASEAPI void HbHoldNameLookups(HANDLE held);
WINBASEAPI void HbReleaseNameLookups(void);
// Holds the end of every thread started by CreateThread whose start routine
// lies in the module: as it ends, before it lets go of the module that
// FreeLibraryAndExitThread named and before it counts as ended, it sets the
// event held (when given) and waits. HbReleaseThreadEnds lets the held
// threads end and returns once they have.
WINBASEAPI void HbHoldThreadEnds(HMODULE module, HANDLE held);
WINBASEAPI void HbReleaseThreadEnds(void);
// How many calls of Windows Sockets sleep now (a receive, a send, a connect
// or a select waiting on its sockets), so that a test knows one waits
// before it advances the virtual clock that measures its time-out.
WINBASEAPI DWORD HbSocketWaitsAsleep(void);

// The Internet functions' machine: what InternetGetConnectedState answers
// (online by LAN unless set; INTERNET_RAS_INSTALLED among the flags says that
// dialling is possible), whether InternetAutodial connects, and entries of
// the connect table added to the root's "connect.txt" ("host:port" is
// reached at "127.0.0.1:port"; the Host header and the TLS name stay the
// ones asked for). HbInternetConnectTo(NULL, NULL) forgets the added ones.
WINBASEAPI void HbInternetSetConnectedState(DWORD dwFlags, BOOL fOnline);
WINBASEAPI void HbInternetSetAutodialResult(BOOL fConnects);
WINBASEAPI BOOL HbInternetConnectTo(LPCSTR lpszHostPort, LPCSTR lpszTarget);
// How many calls of the Internet functions wait for the network now, so that
// a test knows a call is blocked before it closes its handle.
WINBASEAPI DWORD HbInternetWaitingCalls(void);

// How many times the calling thread came back from sleeping in a wait on
// kernel objects (MsgWaitForMultipleObjects included) since it started: a
// wait sleeps on its own objects and its own queue, so changes to other
// objects and messages for other threads do not wake it.
WINBASEAPI DWORD HbWaitWakeups(void);
// Waits on several objects sleep on a word of the waiting thread's own that
// the objects wake (what they do where the kernel has no futex_waitv), for
// tests of that path; FALSE returns to the kernel's choice.
WINBASEAPI void HbSetWaitFallback(BOOL on);
// How many waits sleep on a kernel object now, so that a test knows a
// waiter is asleep before it looks at what wakes it; 0 for a bad handle.
WINBASEAPI DWORD HbWaitsAsleepOn(HANDLE object);
// Returns once the layer's closing thread has closed every file handed to
// it so far (the versions that replacing a shared file put aside), so that a
// test can look at what the process still holds open.
WINBASEAPI void HbFinishDeferredCloses(void);

// Everything OutputDebugStringA wrote in this process since the last
// HbTestReset(HB_RESET_DEBUG_OUTPUT) (also copied to stderr when
// HB_DEBUG_OUTPUT=1). Valid until the next call.
WINBASEAPI LPCSTR HbDebugOutput(void);

// GetDiskFreeSpaceExA reports free bytes for paths under prefix
// (longest prefix wins); prefix NULL clears every simulation.
WINBASEAPI void HbSimulateDiskFree(LPCSTR prefix, ULONGLONG freeBytes);

// Plays the renames recorded by MOVEFILE_DELAY_UNTIL_REBOOT ("the reboot");
// returns how many entries were applied, then empties the record.
WINBASEAPI int HbApplyPendingRenames(void);

// Makes GetVersionExA report another system: its major and minor version
// and platform id (VER_PLATFORM_WIN32_NT, VER_PLATFORM_WIN32_WINDOWS).
// Major 0 restores Windows XP.
WINBASEAPI void HbSetReportedVersion(DWORD major, DWORD minor, DWORD platform_id);

// Makes GetCommandLineA answer cmdLine (the program's own command line is
// rebuilt from /proc otherwise). NULL restores it.
WINBASEAPI void HbSetCommandLine(LPCSTR cmdLine);

// The program ShellExecuteExA hands web addresses to, as its one argument
// ("xdg-open", the desktop's opener, unless set). NULL restores it.
WINBASEAPI void HbSetDesktopOpener(LPCSTR program);

// Splits a command line by the platform's quoting rules (the C run-time's
// argv rules). Writes NUL-separated arguments ended by an extra NUL into
// buffer; returns the number of arguments, or -1 when size is too small.
WINBASEAPI int HbSplitCommandLine(LPCSTR cmdLine, LPSTR buffer, DWORD size);

// UTF-16 strings, as the C run-time's wcs functions would give them with a
// 16-bit wchar_t.
WINBASEAPI size_t HbWcsLen(const WCHAR* s);
WINBASEAPI int HbWcsCmp(const WCHAR* a, const WCHAR* b);
WINBASEAPI WCHAR* HbWcsCpy(WCHAR* dst, const WCHAR* src);
WINBASEAPI WCHAR* HbWcsNCpy(WCHAR* dst, const WCHAR* src, size_t n);
WINBASEAPI WCHAR* HbWcsChr(const WCHAR* s, WCHAR c);
WINBASEAPI WCHAR* HbWcsRChr(const WCHAR* s, WCHAR c);

// Window handles as 32-bit numbers (for records shared between processes).
inline uint32_t HbHwndToU32(HWND h) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h)); }
inline HWND HbU32ToHwnd(uint32_t v) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(v)); }

// SIGINT and SIGTERM end the program's message loops: the first one posts a
// quit (exit code 128 + the signal) to every thread of the process that has
// a message queue; a modal loop leaves its dialog and passes the quit on to
// the loop around it. A second signal ends the process at once. For
// programs that end their work when their loops end.
WINBASEAPI void HbQuitOnSignals(void);
// The signal that asked the program to end, or 0.
WINBASEAPI int HbQuitSignal(void);

// --- Input, windows and messages ------------------------------------------------------

// Input as the platform would deliver it. Keys and
// mouse input go to the focus window (or the active window), the capture
// window or the window under the point; the messages are posted, so the
// caller pumps (HbPumpMessages) to have them handled.
WINBASEAPI void HbInputKey(UINT vkey, BOOL down);       // one key down or up
WINBASEAPI void HbInputKeyPress(UINT vkey);            // down, WM_CHAR when it types, up
WINBASEAPI void HbInputChar(UINT ch);                  // WM_CHAR only
WINBASEAPI void HbInputText(LPCSTR text);              // each character typed as key presses
WINBASEAPI void HbInputMouseMove(int screen_x, int screen_y);
// button: VK_LBUTTON, VK_RBUTTON or VK_MBUTTON.
WINBASEAPI void HbInputMouseButton(UINT button, BOOL down, int screen_x, int screen_y);
WINBASEAPI void HbInputClick(UINT button, int screen_x, int screen_y);
WINBASEAPI void HbInputDoubleClick(UINT button, int screen_x, int screen_y);
// Clicks the centre of a window's client area.
WINBASEAPI void HbInputClickWindow(HWND hwnd, UINT button);
WINBASEAPI void HbInputWheel(int delta, int screen_x, int screen_y);
// Finds a window of this process by class and/or text (either may be null),
// depth first from the top-level windows; 0 when none.
WINBASEAPI HWND HbFindWindow(LPCSTR class_name, LPCSTR text);
// The descendant of parent with the control id; 0 when none.
WINBASEAPI HWND HbFindControl(HWND parent, int id);
// Dispatches everything queued for the calling thread (sent and posted
// messages, paints, due timers) until the queue is idle; returns the count.
WINBASEAPI int HbPumpMessages(void);
// Screen size of the machine (1280x1024 unless changed).
WINBASEAPI void HbSetScreenSize(int width, int height);
// How long a thread may leave its queue unchecked before SMTO_ABORTIFHUNG
// treats it as hung (5000 ms unless changed): real milliseconds, or the
// virtual clock's while it is virtual (HbClockAdvance makes a thread that
// sits in a handler hung).
WINBASEAPI void HbSetHungTimeout(DWORD ms);
// How many frames of messages from other processes the I/O thread has read
// (a thread that waits for messages reads its own).
WINBASEAPI DWORD HbIpcFramesReadByIoThread(void);
// How many times the process's listener for other processes rested because
// the process had no descriptor left for a connection.
WINBASEAPI DWORD HbIpcListenerRests(void);

// --- Presenting on a display ---------------------------------------------------------------

// Whether a presenter shows this process's windows on a display (started by
// HB_PRESENT=x11 with DISPLAY set, or by HbPresentStart). While one does,
// message boxes, modal dialogs and menu loops wait for the person.
WINBASEAPI BOOL HbPresenting(void);
// Starts showing the process's windows on an X display, as HB_PRESENT=x11
// does at start-up. FALSE, with one line on stderr saying why, when the
// presenter is not built or the display cannot be used.
WINBASEAPI BOOL HbPresentStart(LPCSTR display);
// Stops presenting: the windows leave the display and stay headless.
WINBASEAPI void HbPresentStop(void);
// Waits until the display has done everything asked of it so far and the
// presenter has handed on every event the display sent before that, as
// work for the window threads (run when each next looks at its queue).
// Returns how many events it handed on; 0 when nothing is presented.
WINBASEAPI int HbPresentSync(void);

// --- Message boxes, dialogs and menus --------------------------------------------------

// Answers a box with a button id (IDOK, IDYES, ...). Called on the thread
// that shows the box; text and caption are never NULL.
typedef int (*HB_MSGBOX_HANDLER)(void* ctx, HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// The box dialog answers until a handler is set; NULL gives the headless
// default answer (the MB_DEFBUTTONn button of the type).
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
// Copies record i (0 = oldest); the strings stay valid until the next
// HbTestReset(HB_RESET_MESSAGE_BOXES).
WINBASEAPI BOOL HbMessageBoxGet(int index, HB_MSGBOX_RECORD* record);

// A handler drives modal dialogs (DialogBox*, message
// boxes without a HbSetMessageBoxHandler handler, the file dialogs): the
// modal loop calls it whenever its queue is idle, step 0 first, then 1, 2,
// ... The handler acts as a person would (HbInput*, BM_CLICK, SetDlgItemTextA,
// EndDialog) and returns TRUE to be called again at the next idle, FALSE
// when it has done its part. Input it sends stays queued for the loop,
// which passes it through IsDialogMessageA (so the handler does not pump).
// Without a handler the headless setting below answers. A message box is
// such a dialog until a test installs a message box handler of its own
// (headless answers).
typedef BOOL (*HB_DIALOG_HANDLER)(void* ctx, HWND dialog, int step);
WINBASEAPI void HbSetDialogHandler(HB_DIALOG_HANDLER handler, void* ctx);

// What a modal dialog or message box that nobody drives does, as no
// presenter shows windows. Programs take the machine's setting
// HB_HEADLESS_DIALOGS=wait|default|cancel (default when unset): the dialog
// prints "[dialog] <title>: <text>" to stderr, then waits for input, or is
// answered as Enter (its default button) or Esc would answer it; one that
// stays open after the answer is cancelled, then ended as cancelled. A dialog
// that keeps itself hidden waits for nobody and is never answered. The test
// kit's main sets HB_HEADLESS_TESTING: nothing printed, message boxes answer
// their default button, other dialogs wait for the test's handler.
#define HB_HEADLESS_WAIT 0u
#define HB_HEADLESS_DEFAULT 1u
#define HB_HEADLESS_CANCEL 2u
#define HB_HEADLESS_TESTING 3u
WINBASEAPI void HbSetHeadlessDialogs(UINT mode);

// Control ids of the layer's own file dialog, for scripts.
#define HB_FILEDLG_FOLDER 0x0440  // the folder shown (static text)
#define HB_FILEDLG_LIST 0x0460    // the folder's entries (list box)
#define HB_FILEDLG_TYPES 0x0470   // the filter (drop-down list)
#define HB_FILEDLG_NAME 0x0480    // the file name (edit)

// Answers every TrackPopupMenu(Ex) of the process. The handler
// may read the pop-up (GetMenuItemCount, GetMenuStringA, ...) and returns
// the command to choose, or 0 to dismiss. NULL restores the default, which
// dismisses every pop-up.
typedef UINT(CALLBACK* HB_TRACKPOPUPPROC)(HMENU menu, UINT flags, int x, int y, HWND owner, LPVOID context);
WINBASEAPI void HbSetTrackPopupMenuHandler(HB_TRACKPOPUPPROC handler, LPVOID context);

// A handler drives menu loops (the menu bar, the system menu and
// TrackPopupMenu(Ex) without a script above) as the dialog handler drives
// modal dialogs: the loop calls it whenever its queue is idle, step 0
// first, with the window that owns the menu. It acts as a person would,
// through the input driver (HbInputMouseMove over an item, HbInputKeyPress,
// HbInputClick; GetMenuItemRect tells where items are), without pumping,
// and returns TRUE to be called again, FALSE when it has done its part.
// A loop that nobody drives and no presenter shows closes at once.
typedef BOOL (*HB_MENU_HANDLER)(void* ctx, HWND owner, int step);
WINBASEAPI void HbSetMenuHandler(HB_MENU_HANDLER handler, void* ctx);
// Clicks the title of a window's menu bar at a position (0 first) through
// the input driver, which opens its pop-up; FALSE when there is none.
WINBASEAPI BOOL HbOpenMenuBarPopup(HWND hwnd, int index);

// A handler drives the loop of DoDragDrop as the menu handler drives menu
// loops: the loop calls it whenever its queue is idle, step 0 first. It
// acts as a person would, through the input driver (HbInputMouseMove,
// HbInputMouseButton, HbInputKeyPress of VK_ESCAPE), without pumping, and
// returns TRUE to be called again, FALSE when it has done its part. A drag
// that nobody drives and no presenter shows is cancelled at once.
typedef BOOL (*HB_DRAG_HANDLER)(void* ctx, int step);
WINBASEAPI void HbSetDragHandler(HB_DRAG_HANDLER handler, void* ctx);

// --- Drawing and pictures ----------------------------------------------------------------

// Live objects of one type (OBJ_BITMAP, OBJ_BRUSH, OBJ_PEN, OBJ_FONT, OBJ_REGION,
// OBJ_DC, OBJ_MEMDC; 0 = every type). Stock objects are not counted; icons are
// counted under the type returned by HbGdiIconType().
WINBASEAPI int HbGdiObjectCount(UINT type);
WINBASEAPI UINT HbGdiIconType(void);
// Font files opened and sized faces built since the process started, so
// tests can tell a cached font from a reloaded one.
WINBASEAPI int HbGdiFontFileLoads(void);
WINBASEAPI int HbGdiSizedFaceLoads(void);
// Glyph advances learnt by hinting since the process started (not those
// read back from earlier processes' store).
WINBASEAPI int HbGdiAdvancesHinted(void);
// Screen images (the pixels behind screen DCs) made since the process
// started: they are made when something first draws on or reads a screen
// DC, so a DC that only measures text makes none.
WINBASEAPI int HbGdiScreenImages(void);
// The screen's profile: bits per pixel (1, 4, 8, 16, 24, 32) and logical
// pixels per inch. Defaults 32 and 96.
WINBASEAPI void HbGdiSetScreenProfile(int bits_per_pixel, int logpixels);
// Writes a window and its visible children (clipped to the parent, in
// sibling z-order) as a 32-bit RGBA PNG. FALSE when the file cannot be written.
WINBASEAPI BOOL HbSaveWindowPicture(HWND hwnd, LPCSTR png_path);
// Writes a bitmap (any depth) as a PNG.
WINBASEAPI BOOL HbSaveBitmapPicture(HBITMAP hbm, LPCSTR png_path);
// Reads a PNG into a new 32-bit top-down DIB section (alpha kept); NULL on failure.
WINBASEAPI HBITMAP HbLoadPicture(LPCSTR png_path);
// With HB_DUMP_WINDOWS=<folder> set, windows whose title or class is listed
// in HB_DUMP_NAMES (comma separated; empty = every top-level window) are
// written to <folder>/<name>.png after each EndPaint of theirs. This call
// dumps them at once, e.g. before a program exits; returns the number written.
WINBASEAPI int HbDumpWindows(void);

// --- Visual styles --------------------------------------------------------------------

// A test visual style for the process: with a theme file, IsThemeActive and
// IsAppThemed answer TRUE, GetThemeAppProperties STAP_ALLOW_NONCLIENT |
// STAP_ALLOW_CONTROLS and GetCurrentThemeName the theme file and colour
// scheme given; NULL goes back to the classic look. Either way every window
// of the process, children too, then receives WM_THEMECHANGED.
WINBASEAPI void HbSetTestTheme(LPCWSTR theme_file, LPCWSTR color_scheme);

// --- The HTML Help stand-in ("hhctrl.ocx") -------------------------------------------------

// One call as the stand-in saw it. For HH_DISPLAY_TEXT_POPUP the pop-up
// record's fields; for HH_DISPLAY_TOPIC the topic in text. Tests look up
// HtmlHelpA, HbHtmlHelpCount and HbHtmlHelpGet in the stand-in by name.
typedef HWND(WINAPI* HB_HTMLHELPA)(HWND caller, LPCSTR file, UINT command, DWORD_PTR data);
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

// --- The machine's services, event log, restart and security ---------------------------

// The restart of the machine, as `hbmachine restart` plays it: the pending
// renames (HbApplyPendingRenames), every service reset to the state its
// start type gives (automatic: running, its program started when it has
// one), services marked for deletion removed, and the restart recorded.
// Returns the renames applied.
WINBASEAPI int HbRestartMachine(void);
// How many restarts the root has had.
WINBASEAPI int HbRestartCount(void);
// The restarts asked for by ExitWindowsEx, oldest first: request index's
// flags and reason; returns how many there are.
WINBASEAPI int HbExitWindowsRequest(int index, UINT* flags, DWORD* reason);
// How long (ms of the layer's clock) a stop of a service without a
// program of its own takes; INFINITE: it never ends (until a restart).
// Every service stops at once unless set.
WINBASEAPI void HbSetServiceStopTime(LPCSTR name, DWORD ms);
// The services as `hbmachine services` lists them, one line each; returns
// the length of the whole text (the buffer takes what fits, ended by a NUL).
WINBASEAPI DWORD HbDescribeServices(LPSTR buffer, DWORD size);
// The records of an event log ("Application" when NULL) as `hbmachine
// events` prints them, each with its text from the source's message file;
// returns the length of the whole text as above.
WINBASEAPI DWORD HbDescribeEventLog(LPCSTR log, LPSTR buffer, DWORD size);
// The access list an event or a mutex was created with, in its SDDL form: "" without
// a descriptor, "D:NO_ACCESS_CONTROL" for a NULL list, else "D:" and its
// entries ("(A;;GA;;;SY)"). FALSE for a handle that is no such object or a
// buffer too small.
WINBASEAPI BOOL HbObjectDacl(HANDLE object, LPSTR buffer, DWORD size);
// Whether the calling thread impersonates a token (ImpersonateLoggedOnUser
// until RevertToSelf).
WINBASEAPI BOOL HbThreadImpersonates(void);
// The access the process may have to its own token (TOKEN_ALL_ACCESS unless
// set): OpenProcessToken asking for more is refused with ERROR_ACCESS_DENIED,
// as when the token's access list denies its user.
WINBASEAPI void HbSetOwnTokenAccess(DWORD access);
// Whether the user holds a privilege (every one the system names unless
// set): AdjustTokenPrivileges enabling one the user does not hold leaves it
// disabled and succeeds with the last error ERROR_NOT_ALL_ASSIGNED (1300). FALSE
// for a name the system does not know.
WINBASEAPI BOOL HbSetPrivilegeHeld(LPCSTR name, BOOL held);

// --- Resetting the parts between tests ----------------------------------------------------

// Each part's process-wide state goes back to where the library's attach
// left it, for the parts named:
#define HB_RESET_DEBUG_OUTPUT 0x0001u   // forgets the debugger output
#define HB_RESET_SYSCOLORS 0x0002u      // the default system colours (windows not told)
#define HB_RESET_INPUT 0x0004u          // every key and button up
#define HB_RESET_MESSAGE_BOXES 0x0008u  // forgets the message boxes shown
#define HB_RESET_ALL 0xFFFFFFFFu
WINBASEAPI void HbTestReset(DWORD parts);
