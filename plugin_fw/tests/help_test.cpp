// The help launcher: topic addresses, the diagnostic box of trace flag 8, a
// request handed to a running help program, and a start of the help
// program through the host's engine library.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/trace_log.h"
#include "hb_test.h"
#include "interfaces/help_program.h"
#include "plugin_fw/help/security_attrib.h"
#include "plugin_fw/help/show_help.h"

namespace {

// Follows a help topic from its address to its effect: a message box, a request to a help program
// that is already running, or a program start through the engine library. What happened is read
// back from two logs in the test's root folder, docopen.log for what the help program received and
// engine.log for starts that were asked for. The test and the help program meet through named
// objects: an event that signals readiness, and a mutex with a shared section that holds the
// program's window. The constant bounds each wait on that other process, in milliseconds.
constexpr DWORD kWait = 30000;

std::string lower(std::string text) {
  // The parameter is an unsigned char because tolower is undefined for negative values, which a
  // plain char above 127 can become.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string program_path() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  return path;
}

// What the launcher makes of a topic of this program's own help file.
std::string address_of(const std::string& topic) {
  char address[MAX_PATH] = {};
  // The program's path serves as both executable and module. This gives the address that show_help
  // arrives at when its module argument is null, as the tests below compare.
  EXPECT_TRUE(make_help_address(program_path().c_str(), program_path().c_str(), topic.c_str(), address,
                                sizeof address));
  return address;
}

struct box_record {
  int count = 0;
  HWND owner = nullptr;
  std::string text, caption;
  UINT type = 0;
};

// Records the call and answers IDOK at once, so no real box waits for a user. The context is the
// box_record passed when the handler was set.
int record_box(void* context, HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  auto* box = static_cast<box_record*>(context);
  ++box->count;
  box->owner = owner;
  // Null is stored as "(null)" so that the tests can tell it from an empty string; an expected
  // caption of "" thus means that a real, empty string was passed.
  box->text = text ? text : "(null)";
  box->caption = caption ? caption : "(null)";
  box->type = type;
  return IDOK;
}

std::string call_log(const char* name) {
  return hbtest::read_file(hbtest::root_dir() + "/" + name);
}

// Returns the window that the help program published, or a null handle when the mutex or section
// does not exist or the mutex is busy.
HWND help_window() {
  const std::string mutex_text = std::string(help_section_mutex_prefix) + help_window_section;
  HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, mutex_text.c_str());
  HANDLE section = OpenFileMappingA(FILE_MAP_READ, FALSE, help_window_section);
  void* view = section ? MapViewOfFile(section, FILE_MAP_READ, 0, 0, help_window_section_size) : nullptr;
  uint32_t handle = 0;
  // A timeout of 0 tries the mutex without waiting. The section is read only while the mutex is
  // held, so a half-written handle is never picked up.
  if (mutex && view && WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0) {
    // The section stores the handle as 32 bits, whatever the pointer size of the process reading
    // it, so it is copied into a uint32_t and widened on return.
    std::memcpy(&handle, view, sizeof handle);
    ReleaseMutex(mutex);
  }
  if (view) UnmapViewOfFile(view);
  for (HANDLE h : {section, mutex})
    if (h) CloseHandle(h);
  return HbU32ToHwnd(handle);
}

// Closes the running help program and waits for its end.
bool close_help_program() {
  HWND window = help_window();
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  // The process is opened before it is told to close. The handle stays valid after the process
  // ends, while an id looked up later might be gone or belong to another process. Without a window
  // the id stays 0 and the function returns false.
  HANDLE process = id ? OpenProcess(SYNCHRONIZE, FALSE, id) : nullptr;
  if (!process) return false;
  PostMessageA(window, WM_CLOSE, 0, 0);
  const bool ended = WaitForSingleObject(process, kWait) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

TEST(HelpAddress, TopicsOfTheModulesHelpFile) {
  const std::string with_help = hbtest::make_temp_dir("Host") + "/";
  // Only this host folder gets a "help" subfolder, and its address leads into it. The plain folder
  // has none, so its help files are expected beside the host.
  CreateDirectoryA((with_help + "help").c_str(), nullptr);
  const std::string plain = hbtest::make_temp_dir("Plain.d") + "/";
  // The address takes the folder from the executable, the base name from the module and the page
  // from the topic: "/x/AttachGuard.hfp" with "About" gives "attachguard.chm::/about.htm". A topic
  // with its own extension keeps it, as "rules.HTML" does, and an empty topic leaves just ".htm".
  // A topic of MAX_PATH letters cannot fit and is refused.
  const struct {
    std::string executable, module, topic;
    std::string address;  // empty: refused
  } cases[] = {
      {with_help + "Host.exe", "/x/AttachGuard.hfp", "About", with_help + "help/attachguard.chm::/about.htm"},
      {plain + "host", "/x/attachguard.hfp", "rules.HTML", plain + "attachguard.chm::/rules.html"},
      // Only a dot in the file name starts its extension.
      {plain + "host.exe", "/x/my.modules/attachguard", "about", plain + "attachguard.chm::/about.htm"},
      {plain + "host.exe", "dnsstore.hfp", "", plain + "dnsstore.chm::/.htm"},
      {plain + "host.exe", "a.hfp", std::string(MAX_PATH, 't'), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module + " " + c.topic.substr(0, 20));
    char address[MAX_PATH] = {};
    EXPECT_EQ(make_help_address(c.executable.c_str(), c.module.c_str(), c.topic.c_str(), address, sizeof address),
              !c.address.empty());
    // The whole address is in lower case, folder included, so the expected text is lowered too. A
    // refused call must leave the buffer empty.
    EXPECT_EQ(std::string(address), lower(c.address));
  }
  char small[8] = {};
  EXPECT_FALSE(make_help_address((plain + "host").c_str(), "a.hfp", "x", small, sizeof small));
}

TEST(HelpLauncher, TraceFlag8ShowsTheAddressInsteadOfOpeningHelp) {
  trace_log::set_flags(trace_log::flags() | trace_log::flag_help_ids);
  box_record box;
  HbSetMessageBoxHandler(record_box, &box);
  // This handle need not belong to a window, since the handler only records it for comparison.
  HWND parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(4711));
  EXPECT_TRUE(show_help(nullptr, parent, "About", "newwindow"));
  HbSetMessageBoxHandler(nullptr, nullptr);
  EXPECT_EQ(box.count, 1);
  EXPECT_EQ(box.owner, parent);
  EXPECT_EQ(box.text, "File:" + address_of("about"));
  EXPECT_EQ(box.caption, "");
  EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
  // Both logs staying empty shows that the box replaced both ways of opening help, the request and
  // the program start.
  EXPECT_EQ(call_log("docopen.log"), "");
  EXPECT_EQ(call_log("engine.log"), "");
}

TEST(HelpLauncher, ARunningHelpProgramIsHandedTheAddress) {
  // Created before the process starts, and with manual reset, so the signal is not lost if the
  // program is ready before the wait begins.
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, help_program_ready_event);
  const std::string program = hbtest::out_dir() + "/" + help_program_name;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessA(program.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &process));
  ASSERT_EQ(WaitForSingleObject(ready, kWait), WAIT_OBJECT_0);
  set_help_request_timeout(kWait);  // a loaded machine may answer late

  // The second address is longer than the request section holds.
  const std::string prefix = address_of("");
  // Sizes the topic so that its address has MAX_PATH - 1 characters, the longest that fits with
  // its terminator. The prefix ends in ".htm", whose 4 characters are not part of the new address,
  // and ".x" adds 2. With MAX_PATH 260 and a prefix of 64, the stem is 60, the topic 259 - 60 - 2
  // = 197, and 60 + 197 + 2 gives 259.
  const std::string long_topic(MAX_PATH - 1 - (prefix.size() - 4) - 2, 'l');
  const std::string long_address = address_of(long_topic + ".x");
  // Without this the second request would fit the section whole and the shortening would go
  // untested.
  ASSERT_GT(long_address.size(), help_address_max);
  EXPECT_TRUE(show_help(nullptr, nullptr, "Rules", nullptr));
  EXPECT_TRUE(show_help(nullptr, nullptr, (long_topic + ".x").c_str(), nullptr));
  // The program logs one line per request. The first address arrives whole; of the second only the
  // first help_address_max characters do, yet show_help reports success for both.
  EXPECT_EQ(call_log("docopen.log"), "request missing " + address_of("rules") + "\n" + "request missing " +
                                         long_address.substr(0, help_address_max) + "\n");
  EXPECT_EQ(call_log("engine.log"), "");

  PostMessageA(help_window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, kWait), WAIT_OBJECT_0);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(ready);
}

TEST(HelpLauncher, WithoutARunningHelpProgramTheEngineLibraryStartsIt) {
  // Puts the engine library into this process, where the launcher looks for it. The test after
  // this one does without the load and gets the error box.
  HMODULE engine = LoadLibraryA((hbtest::out_dir() + "/engine.dll").c_str());
  ASSERT_NE(engine, nullptr);
  HKEY paths = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\Paths", &paths), ERROR_SUCCESS);
  const std::string installed = hbtest::out_dir() + "/" + help_program_name;
  const std::string beside = std::filesystem::path(program_path()).parent_path().string() + "/" + help_program_name;
  const struct {
    const char* what;
    const char* paths_value;  // null: none
    std::string program;
    bool starts;
  } cases[] = {
      {"the program of the Paths key", installed.c_str(), installed, true},
      {"beside the host without one", nullptr, beside, false},
      {"beside the host for an empty one", "", beside, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A null value deletes the entry, so the one written by the case before cannot linger. An
    // empty string stays a real entry, and both have to fall back to the program beside the host.
    if (c.paths_value)
      RegSetValueExA(paths, help_program_name, 0, REG_SZ, reinterpret_cast<const BYTE*>(c.paths_value),
                     static_cast<DWORD>(std::strlen(c.paths_value) + 1));
    else
      RegDeleteValueA(paths, help_program_name);
    // The logs grow by appended lines, so they are removed to let each case compare its own output
    // only.
    std::filesystem::remove(hbtest::root_dir() + "/engine.log");
    std::filesystem::remove(hbtest::root_dir() + "/docopen.log");
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, help_program_ready_event);
    // The result is true in all three cases, even where the engine logs 0 for the start. It tells
    // that the engine was reached, not that the help program is running.
    EXPECT_TRUE(show_help(nullptr, nullptr, "about", nullptr));
    // The command line has two quoted parts: the program, then the address with the show switch
    // inside the same quotes.
    const std::string line = "\"" + c.program + "\" \"" + address_of("about") + help_show_switch + "\" -> ";
    EXPECT_EQ(call_log("engine.log"), "RunProcess " + line + (c.starts ? "1" : "0") + "\n");
    if (c.starts) {
      ASSERT_EQ(WaitForSingleObject(ready, kWait), WAIT_OBJECT_0);
      EXPECT_EQ(call_log("docopen.log"), "command missing " + address_of("about") + "\n");
      // A help program left running would be handed the next case's address directly, and the
      // engine would then log nothing.
      EXPECT_TRUE(close_help_program());
    }
    CloseHandle(ready);
  }
  RegCloseKey(paths);
}

TEST(HelpLauncher, WithoutTheEngineLibraryNothingStarts) {
  box_record box;
  HbSetMessageBoxHandler(record_box, &box);
  // This failure is reported as false, unlike a start that the engine itself could not carry out.
  EXPECT_FALSE(show_help(nullptr, nullptr, "about", nullptr));
  HbSetMessageBoxHandler(nullptr, nullptr);
  EXPECT_EQ(box.count, 1);
  EXPECT_EQ(box.owner, nullptr);
  EXPECT_EQ(box.text, "Can't load engine library or get proc address");
  EXPECT_EQ(box.caption, "");
  EXPECT_EQ(call_log("docopen.log"), "");
}

TEST(HelpLauncher, SecurityAttributesOwnTheirDescriptor) {
  security_attrib plain;
  EXPECT_EQ(plain.nLength, sizeof(SECURITY_ATTRIBUTES));
  EXPECT_EQ(plain.lpSecurityDescriptor, nullptr);
  EXPECT_TRUE(plain.bInheritHandle);
  security_attrib open;
  // A null DACL has to sit in a security descriptor, so the pointer that was null in a fresh
  // object must be set afterwards. The object converts to SECURITY_ATTRIBUTES and is passed to
  // CreateMutexA as it stands.
  ASSERT_TRUE(open.set_null_dacl());
  EXPECT_NE(open.lpSecurityDescriptor, nullptr);
  HANDLE mutex = CreateMutexA(&open, FALSE, "security_attrib_test");
  EXPECT_NE(mutex, nullptr);
  CloseHandle(mutex);
}

}  // namespace
