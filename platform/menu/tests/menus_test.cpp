// Menus built, loaded and tracked by script; accelerators translated from
// synthesised keys.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

#include <windows.h>
#include <hb_testing.h>

#include "compiled_area.h"
#include "hb_test.h"
#include "module_ids.h"

namespace {

// Exercises menus and accelerator tables through the Win32 calls: menus built by hand, loaded from
// templates, attached to windows and tracked with a scripted choice, then key messages turned into
// commands. The test windows share one window procedure that appends two kinds of message to
// g_seen, and commands_seen reduces that log to command ids. Posted messages reach the log only
// when a loop dispatches them, while an accelerator's WM_COMMAND is already there when
// TranslateAcceleratorA returns. The log outlives a single test and is emptied only by the
// explicit clear calls between phases.
std::vector<MSG> g_seen;

// Default handling still runs after logging. The time and point fields are filled with zeros
// because a window procedure does not receive them, so only the message and its parameters are
// worth comparing.
LRESULT CALLBACK recording_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_COMMAND || msg == WM_INITMENUPOPUP) g_seen.push_back(MSG{hwnd, msg, wparam, lparam, 0, {}});
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

// The class is registered on the first call only, since registering the same name twice fails.
// With WS_CHILD the menu argument is the child's id, not a menu handle.
HWND make_window(DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr, HMENU menu = nullptr) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = recording_proc;
    wc.lpszClassName = "RsrcMenuTest";
    RegisterClassA(&wc);
    registered = true;
  }
  return CreateWindowExA(0, "RsrcMenuTest", "menus", style, 0, 0, 200, 100, parent, menu, nullptr, nullptr);
}

// The id sits in the low word of wParam. The high word tells an accelerator (1) from a menu (0),
// so dropping it lets both be compared by id.
std::vector<UINT> commands_seen() {
  std::vector<UINT> out;
  for (const MSG& m : g_seen)
    if (m.message == WM_COMMAND) out.push_back(LOWORD(m.wParam));
  return out;
}

std::string item_text(HMENU m, UINT pos) {
  char buf[64];
  GetMenuStringA(m, pos, buf, sizeof buf, MF_BYPOSITION);
  return buf;
}

}  // namespace

TEST(Menus, BuildChangeAndRead) {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuA(file, MF_STRING, 10, "&Open"));
  ASSERT_TRUE(AppendMenuA(file, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuA(file, MF_STRING | MF_GRAYED, 12, "E&xit"));
  // By command, 12 names the item to insert before. The order becomes 10, separator, 11, 12, which
  // is why position 2 reads "&Save" below.
  ASSERT_TRUE(InsertMenuA(file, 12, MF_BYCOMMAND | MF_STRING, 11, "&Save"));
  // With MF_POPUP the id argument carries the submenu's handle. From here file belongs to bar and
  // is destroyed with it.
  ASSERT_TRUE(AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File"));
  // Inserting at position 0 pushes the File pop-up to position 1, where the checks below look for
  // it.
  ASSERT_TRUE(InsertMenuA(bar, 0, MF_BYPOSITION | MF_STRING, 5, "First"));

  EXPECT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(GetSubMenu(bar, 1), file);
  // An item that opens a pop-up has no command id and reports -1, whereas a separator reports 0.
  EXPECT_EQ(GetMenuItemID(bar, 1), static_cast<UINT>(-1));
  EXPECT_EQ(GetMenuItemCount(file), 4);
  EXPECT_EQ(item_text(file, 2), "&Save");
  EXPECT_EQ(GetMenuItemID(file, 1), 0u);
  // By command, items of pop-ups are found from the bar.
  EXPECT_EQ(GetMenuState(bar, 12, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
  // For a pop-up the state packs the submenu's item count into the high byte above the flags: 4
  // items and MF_POPUP (0x10) give 0x0410.
  EXPECT_EQ(GetMenuState(bar, 1, MF_BYPOSITION), (4u << 8) | MF_POPUP);
  EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));
  // The return value is the state before the call, so checking reports unchecked and the following
  // uncheck reports checked.
  EXPECT_EQ(CheckMenuItem(bar, 10, MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  EXPECT_EQ(CheckMenuItem(bar, 10, MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
  EXPECT_EQ(EnableMenuItem(bar, 12, MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(bar, 99, MF_GRAYED), -1);
  EXPECT_EQ(CheckMenuItem(bar, 99, MF_CHECKED), static_cast<DWORD>(-1));

  char small[4];
  // The size includes the terminating NUL: 4 bytes hold "&Op" and the result is the 3 characters
  // copied. A null buffer returns the full length instead, 5 for "&Open".
  EXPECT_EQ(GetMenuStringA(file, 10, small, sizeof small, MF_BYCOMMAND), 3);
  EXPECT_STREQ(small, "&Op");
  EXPECT_EQ(GetMenuStringA(file, 10, nullptr, 0, MF_BYCOMMAND), 5);

  // The new id replaces the old one, so the item that was 10 can be found only as 20 from here on.
  ASSERT_TRUE(ModifyMenuA(file, 0, MF_BYPOSITION | MF_STRING | MF_CHECKED, 20, "Reopen"));
  EXPECT_EQ(GetMenuItemID(file, 0), 20u);
  EXPECT_EQ(GetMenuState(file, 20, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));

  // Item data and text through MENUITEMINFOA, as the frame tags its pop-ups.
  MENUITEMINFOA mi{};
  mi.cbSize = sizeof mi;
  mi.fMask = MIIM_DATA;
  mi.dwItemData = 101;
  ASSERT_TRUE(SetMenuItemInfoA(bar, 1, TRUE, &mi));
  MENUITEMINFOA got{};
  got.cbSize = sizeof got;
  got.fMask = MIIM_DATA | MIIM_SUBMENU | MIIM_STRING | MIIM_FTYPE;
  char text[3];
  got.dwTypeData = text;
  // On input cch is the buffer's capacity with the NUL, on return the characters copied: 3 goes
  // in, "&F" and 2 come out.
  got.cch = sizeof text;
  ASSERT_TRUE(GetMenuItemInfoA(bar, 1, TRUE, &got));
  EXPECT_EQ(got.dwItemData, 101u);
  EXPECT_EQ(got.hSubMenu, file);
  EXPECT_EQ(got.cch, 2u);
  EXPECT_STREQ(text, "&F");
  EXPECT_EQ(got.fType, static_cast<UINT>(MFT_STRING));
  // The structure size is validated before anything is read, so a wrong one fails the call even
  // though the item exists.
  got.cbSize = 12;
  EXPECT_FALSE(GetMenuItemInfoA(bar, 1, TRUE, &got));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  MENUITEMINFOA add{};
  add.cbSize = sizeof add;
  add.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE;
  add.wID = 30;
  add.fState = MFS_CHECKED;
  add.dwTypeData = const_cast<LPSTR>("Added");
  ASSERT_TRUE(InsertMenuItemA(file, 0, TRUE, &add));
  EXPECT_EQ(item_text(file, 0), "Added");
  EXPECT_EQ(GetMenuState(file, 30, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));

  // RemoveMenu keeps the pop-up, DeleteMenu destroys it.
  HMENU extra = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(extra), "Extra"));
  // Extra is at position 2, after First and File. Removal only detaches it, so the same handle can
  // be appended again for the DeleteMenu half.
  ASSERT_TRUE(RemoveMenu(bar, 2, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(extra));
  ASSERT_TRUE(AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(extra), "Extra"));
  ASSERT_TRUE(DeleteMenu(bar, 2, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(extra));
  EXPECT_FALSE(DeleteMenu(bar, 77, MF_BYCOMMAND));

  // File is still attached to bar and goes with it. The stale bar handle is then used on purpose
  // to check that later calls report failure.
  ASSERT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(file));
  EXPECT_EQ(GetMenuItemCount(bar), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
  EXPECT_FALSE(AppendMenuA(bar, MF_STRING, 1, "x"));
}

TEST(Menus, LoadedFromTheModuleByInstance) {
  void* handle = ::dlopen((hbtest::test_dir() + "/rsrc_test.dll").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr);
  Dl_info info{};
  ::dladdr(::dlsym(handle, "rsrc_test_marker"), &info);
  // The base address that dladdr finds for a symbol inside the library serves as the module
  // handle, so the resource is looked up in that library.
  HMENU menu = LoadMenuA(static_cast<HMODULE>(info.dli_fbase), MAKEINTRESOURCEA(IDM_POPUP));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(GetMenuItemCount(menu), 1);
  HMENU file = GetSubMenu(menu, 0);
  EXPECT_EQ(item_text(menu, 0), "&File");
  ASSERT_EQ(GetMenuItemCount(file), 4);
  EXPECT_EQ(item_text(file, 0), "&Open...\tCtrl+O");
  EXPECT_EQ(GetMenuItemID(file, 0), static_cast<UINT>(ID_FILE_OPEN));
  EXPECT_EQ(GetMenuState(file, ID_FILE_SAVE, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));
  EXPECT_EQ(GetMenuItemID(file, 3), static_cast<UINT>(ID_FILE_EXIT));
  EXPECT_EQ(LoadMenuA(static_cast<HMODULE>(info.dli_fbase), MAKEINTRESOURCEA(999)), nullptr);
  DestroyMenu(menu);
  ::dlclose(handle);
}

TEST(Menus, ExtendedTemplate) {
  rsrc_test::CompiledArea a(R"(5 MENUEX
BEGIN
  POPUP "P", 20, MFT_STRING, MFS_ENABLED, 77
  BEGIN
    MENUITEM "A", 21, MFT_RADIOCHECK, MFS_CHECKED
    MENUITEM SEPARATOR
    MENUITEM "B", 22, , MFS_GRAYED
  END
END)");
  // LoadMenuIndirectA takes the template's bytes rather than a name, hence the find, load and lock
  // chain that yields a pointer to them.
  HMENU m = LoadMenuIndirectA(LockResource(LoadResource(a.module(), FindResourceA(a.module(), MAKEINTRESOURCEA(5), RT_MENU))));
  ASSERT_NE(m, nullptr);
  HMENU p = GetSubMenu(m, 0);
  ASSERT_EQ(GetMenuItemCount(p), 3);
  MENUITEMINFOA mi{};
  mi.cbSize = sizeof mi;
  mi.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID;
  ASSERT_TRUE(GetMenuItemInfoA(p, 0, TRUE, &mi));
  // The extended form keeps type and state apart: the radio mark appears in fType and only the
  // check in fState.
  EXPECT_EQ(mi.fType, static_cast<UINT>(MFT_RADIOCHECK));
  EXPECT_EQ(mi.fState, static_cast<UINT>(MFS_CHECKED));
  EXPECT_EQ(mi.wID, 21u);
  ASSERT_TRUE(GetMenuItemInfoA(p, 1, TRUE, &mi));
  EXPECT_EQ(mi.fType, static_cast<UINT>(MFT_SEPARATOR));
  // The script leaves B's type field empty, which makes it a plain string item whose state is just
  // the greyed one.
  EXPECT_EQ(GetMenuState(p, 22, MF_BYCOMMAND), static_cast<UINT>(MFS_GRAYED));
  DestroyMenu(m);
}

TEST(Menus, WindowMenuBar) {
  HMENU bar = CreateMenu();
  HWND top = make_window(WS_OVERLAPPEDWINDOW, nullptr, bar);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(GetMenu(top), bar);
  HMENU other = CreateMenu();
  // SetMenu swaps the menu without destroying the previous one, so bar is still a valid handle for
  // the child check below.
  EXPECT_TRUE(SetMenu(top, other));
  EXPECT_EQ(GetMenu(top), other);
  EXPECT_TRUE(DrawMenuBar(top));
  EXPECT_TRUE(SetMenu(top, nullptr));
  EXPECT_EQ(GetMenu(top), nullptr);
  // Here 5 is the child's control id. A child window cannot have a menu bar, so SetMenu is refused
  // even with a valid menu.
  HWND child = make_window(WS_CHILD, top, reinterpret_cast<HMENU>(5));
  EXPECT_FALSE(SetMenu(child, bar));
  EXPECT_EQ(GetMenu(child), nullptr);
  EXPECT_FALSE(SetMenu(top, reinterpret_cast<HMENU>(0x1234)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
  DestroyWindow(top);
}

namespace {

// answer is the command id the handler will report, 0 standing for a dismissed menu. shown grows
// with every tracked menu and is not reset between calls.
struct Script {
  UINT answer = 0;
  std::vector<std::string> shown;
};

// Stands in for the user: it records the text of each top-level item, then returns the scripted
// id. Items of nested pop-ups are not listed, and context must point to a live Script.
UINT CALLBACK answer_from_script(HMENU menu, UINT, int, int, HWND, LPVOID context) {
  auto* s = static_cast<Script*>(context);
  for (int i = 0; i < GetMenuItemCount(menu); ++i) s->shown.push_back(item_text(menu, static_cast<UINT>(i)));
  return s->answer;
}

}  // namespace

TEST(Menus, TrackedByScript) {
  HWND owner = make_window();
  ASSERT_NE(owner, nullptr);
  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, 40, "Copy");
  AppendMenuA(popup, MF_STRING | MF_GRAYED, 41, "Paste");
  AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
  HMENU sub = CreatePopupMenu();
  AppendMenuA(sub, MF_STRING, 42, "Deep");
  AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "More");
  Script script;
  // The handler keeps a pointer to this local, so it has to be unregistered before the test ends.
  HbSetTrackPopupMenuHandler(answer_from_script, &script);

  // With TPM_RETURNCMD the choice is returned and nothing is posted.
  script.answer = 40;
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, 10, 10, 0, owner, nullptr), 40);
  EXPECT_EQ(script.shown, (std::vector<std::string>{"Copy", "Paste", "", "More"}));
  // Pumping first gives the empty command list its meaning, because a posted WM_COMMAND would
  // otherwise still be waiting in the queue.
  HbPumpMessages();
  EXPECT_TRUE(commands_seen().empty());
  ASSERT_FALSE(g_seen.empty());
  EXPECT_EQ(g_seen.front().message, static_cast<UINT>(WM_INITMENUPOPUP));

  // Without it the owner receives WM_COMMAND, also for a nested item.
  g_seen.clear();
  script.answer = 42;
  // Without TPM_RETURNCMD the result only says that the call succeeded; the choice, 42 from the
  // nested pop-up, arrives as a message.
  EXPECT_TRUE(TrackPopupMenu(popup, TPM_RIGHTBUTTON, 10, 10, 0, owner, nullptr));
  HbPumpMessages();
  EXPECT_EQ(commands_seen(), std::vector<UINT>{42});

  // Dismissed, or a disabled item chosen: nothing happens.
  g_seen.clear();
  // 0 is a dismissal, 41 is the greyed Paste and 999 is not in the menu. TPM_NONOTIFY also
  // suppresses WM_INITMENUPOPUP, so the whole log can be expected empty.
  for (UINT answer : {0u, 41u, 999u}) {
    script.answer = answer;
    EXPECT_EQ(TrackPopupMenuEx(popup, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, owner, nullptr), 0);
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_NONOTIFY, 0, 0, 0, owner, nullptr));
  }
  HbPumpMessages();
  EXPECT_TRUE(g_seen.empty());

  HbSetTrackPopupMenuHandler(nullptr, nullptr);
  // With no handler installed, tracking ends as if the menu had been dismissed.
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);
  EXPECT_FALSE(TrackPopupMenu(reinterpret_cast<HMENU>(0x99), 0, 0, 0, 0, owner, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
  DestroyMenu(popup);
  DestroyWindow(owner);
}

TEST(Accelerators, TablesCreateCopyAndLoad) {
  // With FVIRTKEY the key is a virtual-key code and can carry modifiers; without it, the key is a
  // character code.
  ACCEL in[2] = {{FVIRTKEY | FCONTROL, 'S', 7}, {0, 'q', 8}};
  HACCEL t = CreateAcceleratorTableA(in, 2);
  ASSERT_NE(t, nullptr);
  // A null destination asks for the number of entries; otherwise the count limits the copy, so 1
  // yields only the first of two.
  EXPECT_EQ(CopyAcceleratorTableA(t, nullptr, 0), 2);
  ACCEL out[2]{};
  EXPECT_EQ(CopyAcceleratorTableA(t, out, 1), 1);
  EXPECT_EQ(out[0].fVirt, FVIRTKEY | FCONTROL);
  EXPECT_EQ(out[0].key, 'S');
  EXPECT_EQ(out[0].cmd, 7);
  EXPECT_TRUE(DestroyAcceleratorTable(t));
  EXPECT_EQ(CopyAcceleratorTableA(t, nullptr, 0), 0);
  EXPECT_EQ(CreateAcceleratorTableA(in, 0), nullptr);

  rsrc_test::CompiledArea a("3 ACCELERATORS BEGIN \"^C\", 100\n VK_F1, 101, VIRTKEY, SHIFT END");
  HACCEL loaded = LoadAcceleratorsA(a.module(), MAKEINTRESOURCEA(3));
  ASSERT_NE(loaded, nullptr);
  // Loading the same table again returns the same handle, not a second copy.
  EXPECT_EQ(LoadAcceleratorsA(a.module(), MAKEINTRESOURCEA(3)), loaded);
  ACCEL two[2];
  ASSERT_EQ(CopyAcceleratorTableA(loaded, two, 2), 2);
  EXPECT_EQ(two[0].fVirt, 0);
  // "^C" stands for the control character: 'C' is 0x43, less 0x40 gives 3.
  EXPECT_EQ(two[0].key, 3);
  EXPECT_EQ(two[1].fVirt, FVIRTKEY | FSHIFT);  // the end mark is not part of the entry
  EXPECT_EQ(two[1].key, VK_F1);
}

TEST(Accelerators, TranslatedFromSynthesisedKeys) {
  void* handle = ::dlopen((hbtest::test_dir() + "/rsrc_test.dll").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr);
  Dl_info info{};
  ::dladdr(::dlsym(handle, "rsrc_test_marker"), &info);
  HACCEL acc = LoadAcceleratorsA(static_cast<HMODULE>(info.dli_fbase), MAKEINTRESOURCEA(IDA_MAIN));
  ASSERT_NE(acc, nullptr);
  HWND w = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  SetActiveWindow(w);
  // Keyboard input goes to the focused window, so focus must be set before any key is synthesised.
  SetFocus(w);
  int translated = 0;
  auto pump = [&] {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // A translated message is finished and must skip the two calls below, or the same key would
      // also be handled as ordinary input.
      if (TranslateAcceleratorA(w, acc, &msg)) {
        ++translated;
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  };
  HbInputKey(VK_CONTROL, TRUE);
  HbInputKey('O', TRUE);
  // The pump runs while control is still held, since the modifier is part of the match for Ctrl+O.
  pump();
  HbInputKey('O', FALSE);
  HbInputKey(VK_CONTROL, FALSE);
  pump();
  EXPECT_EQ(commands_seen(), std::vector<UINT>{ID_FILE_OPEN});
  // The high word 1 marks the command as coming from an accelerator.
  EXPECT_EQ(g_seen.back().wParam, MAKEWPARAM(ID_FILE_OPEN, 1));

  g_seen.clear();
  HbInputKeyPress('O');  // without control: no accelerator
  pump();
  HbInputKeyPress(VK_F2);
  pump();
  HbInputChar('x');      // ASCII entry
  pump();
  EXPECT_EQ(commands_seen(), (std::vector<UINT>{ID_FILE_SAVE, ID_FILE_EXIT}));
  // This counter is not reset with the log: Ctrl+O from the first phase, then F2 and x make 3,
  // while the plain O adds nothing.
  EXPECT_EQ(translated, 3);

  // A disabled item of the window's menu keeps its key but sends nothing.
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_STRING | MF_GRAYED, ID_FILE_SAVE, "Save");
  ASSERT_TRUE(SetMenu(w, bar));
  g_seen.clear();
  // The message is built by hand and passed in directly, so the same key press can be tried
  // against the greyed and then the enabled item without a pump.
  MSG f2{w, WM_KEYDOWN, VK_F2, 1, 0, {}};
  EXPECT_EQ(TranslateAcceleratorA(w, acc, &f2), 1);
  EXPECT_TRUE(commands_seen().empty());
  EnableMenuItem(bar, ID_FILE_SAVE, MF_ENABLED);
  EXPECT_EQ(TranslateAcceleratorA(w, acc, &f2), 1);
  EXPECT_EQ(commands_seen(), std::vector<UINT>{ID_FILE_SAVE});

  // Only key-down and character messages are matched, so releasing F2 is left untranslated.
  MSG other{w, WM_KEYUP, VK_F2, 0, 0, {}};
  EXPECT_EQ(TranslateAcceleratorA(w, acc, &other), 0);
  MSG bad{w, WM_KEYDOWN, VK_F2, 0, 0, {}};
  EXPECT_EQ(TranslateAcceleratorA(w, reinterpret_cast<HACCEL>(0x5), &bad), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ACCEL_HANDLE));
  DestroyWindow(w);
  ::dlclose(handle);
}
