// The help program as the plug-ins' help launcher reaches it: started with
// an address on its command line, and, while it runs, handed addresses by
// its registered message and the request section.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <hb_testing.h>
#include <windows.h>

#include "hb_test.h"
#include "interfaces/help_program.h"

namespace {

constexpr DWORD kWait = 30000;

std::string mutex_of(const char* section) {
  return std::string(help_section_mutex_prefix) + section;
}

// The help program's window as the launcher reads it from the window
// section; 0 when it cannot be read.
HWND help_window() {
  HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, mutex_of(help_window_section).c_str());
  HANDLE section = OpenFileMappingA(FILE_MAP_READ, FALSE, help_window_section);
  void* view =
      section ? MapViewOfFile(section, FILE_MAP_READ, 0, 0, help_window_section_size) : nullptr;
  uint32_t handle = 0;
  if (mutex && view && WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0) {
    std::memcpy(&handle, view, sizeof handle);
    ReleaseMutex(mutex);
  }
  if (view) UnmapViewOfFile(view);
  for (HANDLE h : {section, mutex})
    if (h) CloseHandle(h);
  return HbU32ToHwnd(handle);
}

bool help_program_runs() {
  HANDLE alive = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, help_alive_mutex);
  if (alive) CloseHandle(alive);
  return alive != nullptr;
}

// What the launcher does with a running help program: the address into a
// request section of its own making, then the request message (sent with a
// time-out long enough for a loaded machine); section is false to send the
// message alone.
bool hand_over(const std::string& address, bool section = true) {
  HWND window = help_window();
  if (!window) return false;
  HANDLE mutex = nullptr, mapping = nullptr;
  char* view = nullptr;
  if (section) {
    mutex = CreateMutexA(nullptr, FALSE, mutex_of(help_request_section).c_str());
    mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                 help_request_section_size, help_request_section);
    view = mapping ? static_cast<char*>(
                         MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, help_request_section_size))
                   : nullptr;
    if (!view || WaitForSingleObject(mutex, 0) != WAIT_OBJECT_0) return false;
    std::strncpy(view, address.c_str(), help_address_max);
    view[help_address_max] = '\0';
    ReleaseMutex(mutex);
  }
  DWORD_PTR answer = 0;
  LRESULT sent = SendMessageTimeoutA(window, RegisterWindowMessageA(help_request_message), 0, 0,
                                     SMTO_BLOCK, kWait, &answer);
  if (view) UnmapViewOfFile(view);
  for (HANDLE h : {mapping, mutex})
    if (h) CloseHandle(h);
  return sent != 0;
}

// A help program started as the launcher starts it, once it serves.
class help_program {
 public:
  // line: the command line, or null for none.
  explicit help_program(const char* line) {
    ready_ = CreateEventA(nullptr, TRUE, FALSE, help_program_ready_event);
    std::string program = hbtest::out_dir() + "/" + help_program_name;
    std::string text = line ? line : "";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    started_ = CreateProcessA(program.c_str(), line ? text.data() : nullptr, nullptr, nullptr,
                              FALSE, 0, nullptr, nullptr, &startup, &process_);
  }
  ~help_program() {
    if (started_ && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 9);
      WaitForSingleObject(process_.hProcess, kWait);
    }
    if (started_) {
      CloseHandle(process_.hThread);
      CloseHandle(process_.hProcess);
    }
    CloseHandle(ready_);
  }
  bool wait_ready() { return started_ && WaitForSingleObject(ready_, kWait) == WAIT_OBJECT_0; }
  // Closes its window and waits; the exit code.
  DWORD close() {
    PostMessageA(help_window(), WM_CLOSE, 0, 0);
    return wait_exit();
  }
  DWORD wait_exit() {
    DWORD code = 255;
    if (WaitForSingleObject(process_.hProcess, kWait) == WAIT_OBJECT_0)
      GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

 private:
  HANDLE ready_ = nullptr;
  BOOL started_ = FALSE;
  PROCESS_INFORMATION process_{};
};

std::string title_of(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string docopen_log() {
  return hbtest::read_file(hbtest::root_dir() + "/docopen.log");
}

// A help file beside a host program: <folder>/help/<name>.
std::string make_help_file(const std::string& folder_hint, const std::string& name) {
  std::string folder = hbtest::make_temp_dir(folder_hint);
  CreateDirectoryA((folder + "/help").c_str(), nullptr);
  hbtest::write_file(folder + "/help/" + name, "help");
  return folder + "/help/" + name;
}

TEST(HelpProgram, StartedWithAnAddressItRecordsAndShowsIt) {
  // The launcher lower-cases the address; the file is named so here.
  const std::string file = make_help_file("host", "attachguard.chm");
  const std::string spaced = make_help_file("host folder", "dnsstore.chm");
  // A help file named in mixed case is found by its lower-cased name.
  const std::string mixed = make_help_file("host", "ContentGuard.chm");
  const std::string lowered = mixed.substr(0, mixed.size() - 16) + "contentguard.chm";
  const struct {
    std::string address;
    const char* found;
  } cases[] = {
      {file + "::/about.htm", "found"},
      {spaced + "::/rules.htm", "found"},
      {lowered + "::/about.htm", "found"},
      {file.substr(0, file.size() - 4) + "x.chm::/about.htm", "missing"},
  };
  for (const auto& c : cases) {
    std::remove((hbtest::root_dir() + "/docopen.log").c_str());
    std::string line = c.address + help_show_switch;
    help_program program(line.c_str());
    ASSERT_TRUE(program.wait_ready()) << line;
    EXPECT_TRUE(help_program_runs());
    EXPECT_EQ(docopen_log(), "command " + std::string(c.found) + " " + c.address + "\n");
    EXPECT_EQ(title_of(help_window()), "Harbelt Help - " + c.address);
    EXPECT_EQ(program.close(), 0u);
    EXPECT_FALSE(help_program_runs());
  }
}

TEST(HelpProgram, WhileItRunsItTakesAddressesByMessageAndSection) {
  const std::string file = make_help_file("host", "contentguard.chm");
  help_program program(nullptr);
  ASSERT_TRUE(program.wait_ready());
  EXPECT_EQ(title_of(help_window()), "Harbelt Help");
  const std::string first = file + "::/about.htm";
  const std::string long_one = file + "::/" + std::string(300, 'a') + ".htm";
  ASSERT_TRUE(hand_over(first));
  EXPECT_EQ(title_of(help_window()), "Harbelt Help - " + first);
  ASSERT_TRUE(hand_over(long_one));
  ASSERT_TRUE(hand_over("", false));
  // A second start finds it running and leaves.
  help_program second((first + help_show_switch).c_str());
  EXPECT_EQ(second.wait_exit(), 1u);
  EXPECT_EQ(docopen_log(), "request found " + first + "\n" + "request found " +
                               long_one.substr(0, help_address_max) + "\n" + "request none\n" +
                               "already running\n");
  EXPECT_EQ(program.close(), 0u);
}

}  // namespace
