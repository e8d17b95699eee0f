// The install scripts' shell links and folders, library calls and the
// system's version code.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <hb_test.h>
#include <hb_testing.h>

#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

#include "update/core/error_list.h"
#include "update/script/system/inst_system.h"
#include "update/settings/engine_settings.h"

namespace {

// Drives inst_system through shell links, start menu folders, Windows version codes and library
// calls, and checks both the results and the text left in the error list. Links are made through
// the script call and then read back from disk by read_link, so the file itself is tested. SetUp
// initialises COM for the test's thread, which read_link depends on. The settings, the error list
// and the reported Windows version are shared by the whole process, so TearDown puts them back for
// the next test.
class InstShell : public ::testing::Test {
 protected:
  void SetUp() override {
    settings().write_log = false;
    clear_errors();
    CoInitialize(nullptr);
  }
  void TearDown() override {
    CoUninitialize();
    HbSetReportedVersion(0, 0, 0);
    settings().write_log = true;
    clear_errors();
  }
  // Compares whole entries, so the expected text must include its bracketed prefix. It looks at
  // neither the order nor the number of matches; a test that cares about the count checks
  // error_entries().size() itself.
  bool logged(const std::string& text) {
    for (const auto& e : error_entries())
      if (e.text == text) return true;
    return false;
  }
  // Built with the fixture object, before SetUp has run, and destroyed after TearDown. Its
  // constructor and destructor therefore run outside the CoInitialize and CoUninitialize pair.
  inst_system system{inst_system_context{}};
};

// The last argument FALSE asks for the path without creating the folder. If the call fails, the
// zeroed buffer makes the answer an empty string.
std::string folder(int csidl) {
  char path[MAX_PATH] = {};
  SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE);
  return path;
}

// A link that could not be read keeps show at 0, which is SW_HIDE and so differs from the
// SW_SHOWNORMAL the test expects.
struct link_fields {
  std::string path, arguments, folder, description;
  int show = 0;
};

// Loads the link through IPersistFile and reads it through IShellLinkA, two interfaces of the same
// object. If the object cannot be created or the file cannot be loaded, the fields come back
// empty, so a check of the path is what proves that the link was read.
link_fields read_link(const std::string& file) {
  link_fields fields;
  IShellLinkA* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link))))
    return fields;
  IPersistFile* persist = nullptr;
  link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist));
  // One more than the byte count leaves room for the terminator, which the length of -1 below
  // tells the conversion to include.
  std::vector<WCHAR> wide(file.size() + 1);
  MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
  if (persist && SUCCEEDED(persist->Load(wide.data(), STGM_READ))) {
    // The buffer is not initialised and serves four calls in turn, so it is copied only after a
    // call that succeeded.
    char text[MAX_PATH];
    if (SUCCEEDED(link->GetPath(text, sizeof text, nullptr, 0))) fields.path = text;
    if (SUCCEEDED(link->GetArguments(text, sizeof text))) fields.arguments = text;
    if (SUCCEEDED(link->GetWorkingDirectory(text, sizeof text))) fields.folder = text;
    if (SUCCEEDED(link->GetDescription(text, sizeof text))) fields.description = text;
    link->GetShowCmd(&fields.show);
  }
  // The result of QueryInterface is not checked, so persist may still be null here. Both
  // references must be gone before TearDown ends COM.
  if (persist) persist->Release();
  link->Release();
  return fields;
}

// A program whose folder has a blank in its name, followed by a switch:
// the link names the program and carries the switch.
TEST_F(InstShell, CreateIconSplitsProgramFromSwitch) {
  const std::string base = hbtest::make_temp_dir("prog");
  const std::string programs = base + "\\My Tools";
  ASSERT_TRUE(CreateDirectoryA(programs.c_str(), nullptr));
  // The program has to exist for its path to be told from the switch; the last case below expects
  // a different path for a program that is not there.
  ASSERT_TRUE(hbtest::write_file(base + "/My Tools/tool.exe", "MZ"));
  const std::string program = programs + "\\tool.exe";

  ASSERT_TRUE(system.ShellCreateIcon(program + " /quiet now", "Harbelt Firewall\\Tools",
                                     "Harbelt Tool", "x", 3));
  // The group name holds two folder levels, and both are expected below the common programs
  // folder.
  const std::string group = folder(CSIDL_COMMON_PROGRAMS) + "\\Harbelt Firewall\\Tools";
  EXPECT_EQ(system.ShellStartMenuFolder(), folder(CSIDL_COMMON_PROGRAMS));
  EXPECT_TRUE(
      logged("[create_link] Harbelt Firewall\\Tools|" + program + " /quiet now|Harbelt Tool|x, 3"));
  EXPECT_TRUE(logged("[create_icon] path=" + group));
  const link_fields fields = read_link(group + "\\Harbelt Tool.lnk");
  EXPECT_EQ(fields.path, program);
  EXPECT_EQ(fields.arguments, "/quiet now");
  EXPECT_EQ(fields.folder, programs);
  EXPECT_EQ(fields.description, "Harbelt Tool");
  EXPECT_EQ(fields.show, SW_SHOWNORMAL);

  // An existing program alone carries no arguments.
  ASSERT_TRUE(system.ShellCreateIcon(program, "Harbelt Firewall", "Plain", "", 0));
  const link_fields plain =
      read_link(folder(CSIDL_COMMON_PROGRAMS) + "\\Harbelt Firewall\\Plain.lnk");
  EXPECT_EQ(plain.path, program);
  EXPECT_EQ(plain.arguments, "");
  // A target that names no file keeps its whole text as the path.
  ASSERT_TRUE(
      system.ShellCreateIcon("C:\\nowhere\\app.exe -a", "Harbelt Firewall", "Missing", "", 0));
  const link_fields missing =
      read_link(folder(CSIDL_COMMON_PROGRAMS) + "\\Harbelt Firewall\\Missing.lnk");
  EXPECT_EQ(missing.path, "C:\\nowhere\\app.exe -a");
  // The switch is still split off, so "-a" is expected both in the path and in the arguments.
  EXPECT_EQ(missing.arguments, "-a");
}

LRESULT CALLBACK tray_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

// Without a desktop shell the engine's own user is asked; with one, its
// user is impersonated for the question and the thread reverts after it.
TEST_F(InstShell, StartMenuFolderOfTheShellsUser) {
  // No tray window exists yet, so the search for the shell fails and leaves its error entry, while
  // the answer is still a usable folder.
  EXPECT_EQ(system.ShellStartMenuFolderForUser(), folder(CSIDL_PROGRAMS));
  EXPECT_TRUE(logged("[find_explorer] error 1"));

  WNDCLASSA tray_class{};
  tray_class.lpfnWndProc = tray_proc;
  tray_class.hInstance = GetModuleHandleA(nullptr);
  tray_class.lpszClassName = "Shell_TrayWnd";
  ASSERT_NE(RegisterClassA(&tray_class), 0);
  // The window belongs to the test's own process, which is why the process id expected in the log
  // below is the current one.
  HWND tray = CreateWindowA("Shell_TrayWnd", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                            tray_class.hInstance, nullptr);
  ASSERT_NE(tray, nullptr);
  clear_errors();
  EXPECT_EQ(system.ShellStartMenuFolderForUser(), folder(CSIDL_PROGRAMS));
  EXPECT_TRUE(logged("[GET_TOKEN], using explorer PID=" + std::to_string(GetCurrentProcessId())));
  // The list was cleared just before the call, so a single entry means that the token line was
  // logged and no error came with it.
  EXPECT_EQ(error_entries().size(), 1u);
  EXPECT_FALSE(HbThreadImpersonates());
  DestroyWindow(tray);
}

// The platform matters as much as the number: 4.0 gives 40 on NT but 95 on the 9x line. The rows
// for 4.3 and 6.0 cover versions outside the named ones, with 100 and 9999 as the catch-all codes
// of the two platforms.
TEST_F(InstShell, WindowsVersionCodes) {
  struct row {
    DWORD major, minor, platform;
    int32_t code;
  } rows[] = {
      {3, 51, VER_PLATFORM_WIN32_NT, 35},      {4, 0, VER_PLATFORM_WIN32_NT, 40},
      {4, 0, VER_PLATFORM_WIN32_WINDOWS, 95},  {4, 10, VER_PLATFORM_WIN32_WINDOWS, 98},
      {4, 90, VER_PLATFORM_WIN32_WINDOWS, 99}, {4, 3, VER_PLATFORM_WIN32_WINDOWS, 100},
      {5, 0, VER_PLATFORM_WIN32_NT, 2000},     {5, 1, VER_PLATFORM_WIN32_NT, 2003},
      {5, 2, VER_PLATFORM_WIN32_NT, 2004},     {6, 0, VER_PLATFORM_WIN32_NT, 9999},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.major) + "." + std::to_string(r.minor));
    HbSetReportedVersion(r.major, r.minor, r.platform);
    EXPECT_EQ(system.GetWindowsVersion(), r.code);
  }
}

TEST_F(InstShell, LibraryCalls) {
  const std::string library = std::string(UPDATE_MODULE_DIR) + "/script_library.dll";
  // The library's DllRegisterServer writes the value "registered", so the registry check proves
  // that the export really ran.
  EXPECT_TRUE(system.OleRegister(library));
  EXPECT_EQ(system.RegGetValueDWord("[HKEY_CURRENT_USER]\\Software\\HbScriptLibrary", "registered"),
            1);
  // Only S_OK counts as done.
  EXPECT_FALSE(system.OleUnRegister(library));
  // The export returns S_FALSE, which is a success code to SUCCEEDED. The value shows that it was
  // called, so the false answer above comes from its result and not from a failed load.
  EXPECT_EQ(system.RegGetValueDWord("[HKEY_CURRENT_USER]\\Software\\HbScriptLibrary",
                                    "unregister_called"),
            1);

  clear_errors();
  EXPECT_EQ(system.CallDllFunction(library, "script_answer"), 42);
  EXPECT_TRUE(logged("CallDllFunction " + library + ", script_answer"));
  EXPECT_TRUE(logged("[CallDllFunction] script_answer returns 42"));

  // A missing export and a missing library both answer 0, which an export could return as well;
  // only the log entry tells these cases apart.
  EXPECT_EQ(system.CallDllFunction(library, "no_such_export"), 0);
  EXPECT_TRUE(logged("[CallDllFunction] Can't get proc address " + library + " / no_such_export"));
  const std::string missing = hbtest::make_temp_dir("lib") + "/missing.dll";
  EXPECT_EQ(system.CallDllFunction(missing, "script_answer"), 0);
  EXPECT_TRUE(logged("[CallDllFunction] Can't load library " + missing));
  EXPECT_FALSE(system.OleRegister(missing));
  // A library without the export.
  EXPECT_FALSE(system.OleRegister(std::string(UPDATE_MODULE_DIR) + "/app_612.dll"));
}

}  // namespace
