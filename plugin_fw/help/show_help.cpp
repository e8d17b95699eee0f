// The help launcher: an address handed to the running help program, or the program started with it.
#include "plugin_fw/help/show_help.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/trace_log.h"
#include "interfaces/engine_runtime.h"
#include "interfaces/help_program.h"
#include "plugin_fw/help/security_attrib.h"

namespace {

// Turns a topic into a help address and delivers it by one of two routes. show_help builds the
// address and then looks for the help program's named mutex. When it exists, the address is put
// into a shared memory section and a registered window message is sent to the window the program
// published. Otherwise the function exported by the engine is called with the program's path and a
// command line. The request timeout and the engine function, once found, are shared by all callers
// through atomics.
constexpr char kPathsKey[] = "Software\\Quellor\\Harbelt Firewall\\Paths";
constexpr char kEngineMissing[] = "Can't load engine library or get proc address";

std::atomic<UINT> g_request_timeout{500};
std::atomic<run_process_fn> g_run_process{nullptr};

// "mutex_" + the section's name; empty for a name too long for one.
std::string mutex_name(const char* section) {
  std::string name = std::string(help_section_mutex_prefix) + section;
  return std::strlen(section) + 10 > 255 ? std::string() : name;
}

std::string executable_path() {
  char path[MAX_PATH + 1] = {};
  // A path too long for the buffer comes back cut, with the buffer's full size of MAX_PATH + 1 =
  // 261 as its length, so the test below refuses it.
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  return length == 0 || length >= MAX_PATH ? std::string() : std::string(path, length);
}

// The help program: "docopen.exe" of the product's Paths key, else beside
// the hosting executable.
std::string help_program_path(const std::string& executable) {
  char value[MAX_PATH] = {};
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPathsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    // One byte less than the buffer is offered, so a text stored in the registry without its
    // terminator still ends at the last zero byte of value.
    DWORD type = 0, size = sizeof value - 1;
    if (RegQueryValueExA(key, help_program_name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
      value[0] = '\0';
    RegCloseKey(key);
  }
  // Empty here when the key or value is absent, too long for the buffer or not of type REG_SZ;
  // each of these falls back to the executable's folder.
  if (value[0]) return value;
  const size_t slash = executable.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? std::string() : executable.substr(0, slash + 1);
  return folder + help_program_name;
}

// The window the running help program published; 0 when it cannot be read.
HWND help_program_window() {
  const std::string mutex_text = mutex_name(help_window_section);
  if (mutex_text.empty()) return nullptr;
  HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, mutex_text.c_str());
  HANDLE section = OpenFileMappingA(FILE_MAP_READ, FALSE, help_window_section);
  void* view = section ? MapViewOfFile(section, FILE_MAP_READ, 0, 0, help_window_section_size) : nullptr;
  uint32_t handle = 0;
  // A wait of 0 never blocks: while another holder has the mutex, handle stays 0 and the caller
  // drops the request.
  if (mutex && view && WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0) {
    std::memcpy(&handle, view, sizeof handle);
    ReleaseMutex(mutex);
  }
  if (view) UnmapViewOfFile(view);
  if (section) CloseHandle(section);
  if (mutex) CloseHandle(mutex);
  // Windows uses only 32 significant bits of a window handle, so four bytes carry it between
  // 32-bit and 64-bit processes.
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
}

// The request section of one request, made by this launcher alone: an
// existing mutex or mapping means another request is under way.
class request_section {
 public:
  // Each early return leaves the later members null; write and the destructor test for that, so a
  // request made only in part needs no other mark.
  explicit request_section(security_attrib& attributes) {
    const std::string mutex_text = mutex_name(help_request_section);
    if (mutex_text.empty()) return;
    mutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, mutex_text.c_str());
    // The opened mutex is kept for the destructor to close, but view stays null, so write stores
    // nothing.
    if (mutex) return;
    mutex = CreateMutexA(&attributes, FALSE, mutex_text.c_str());
    if (!mutex) return;
    mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE, 0, help_request_section_size,
                                 help_request_section);
    // CreateFileMappingA also returns a valid handle for a section that already exists. Only the
    // last error tells the two apart, so it has to be read before any other Windows call.
    if (mapping && GetLastError() == ERROR_ALREADY_EXISTS) return;
    view = mapping ? static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, help_request_section_size))
                   : nullptr;
  }
  ~request_section() {
    if (view) UnmapViewOfFile(view);
    if (mapping) CloseHandle(mapping);
    if (mutex) CloseHandle(mutex);
  }
  request_section(const request_section&) = delete;
  request_section& operator=(const request_section&) = delete;

  // The address, cut to what the section holds, when the mutex is free.
  void write(const char* address) {
    if (!mutex || WaitForSingleObject(mutex, 0) != WAIT_OBJECT_0) return;
    if (view) {
      // The terminator follows the copied characters, so the section must hold at least
      // help_address_max + 1 bytes.
      const size_t length = strnlen(address, help_address_max);
      std::memcpy(view, address, length);
      view[length] = '\0';
    }
    ReleaseMutex(mutex);
  }

 private:
  HANDLE mutex = nullptr;
  HANDLE mapping = nullptr;
  char* view = nullptr;
};

void hand_to_running_program(const char* address) {
  HWND window = help_program_window();
  if (!window) return;
  // The creator's own security: the help program runs as the same user.
  security_attrib attributes;
  // Has to live until the message below is answered or timed out: a named section disappears with
  // its last handle and view, and the destructor lets go of this side's.
  request_section request(attributes);
  request.write(address);
  // Registering the same text gives the same number in every process of the session, so one lookup
  // serves all later calls.
  static const UINT message = RegisterWindowMessageA(help_request_message);
  DWORD_PTR answer = 0;
  SendMessageTimeoutA(window, message, 0, 0, SMTO_BLOCK, g_request_timeout.load(), &answer);
}

// GetModuleHandleA finds only a library already loaded and does not load it. Since a failed lookup
// is not stored, a call made before the engine is loaded does not spoil a later one.
run_process_fn find_run_process() {
  if (run_process_fn found = g_run_process.load()) return found;
  HMODULE engine = GetModuleHandleA(engine_module_name);
  auto found = engine ? reinterpret_cast<run_process_fn>(
                            reinterpret_cast<void (*)()>(GetProcAddress(engine, engine_run_process_export)))
                      : nullptr;
  if (found) g_run_process.store(found);
  return found;
}

bool program_runs() {
  HANDLE alive = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, help_alive_mutex);
  if (!alive) return false;
  CloseHandle(alive);
  return true;
}

}  // namespace

void set_help_request_timeout(UINT milliseconds) {
  g_request_timeout.store(milliseconds);
}

bool show_help(HINSTANCE module, HWND parent, const char* topic, const char*) {
  const std::string executable = executable_path();
  char module_path[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameA(module, module_path, sizeof module_path);
  char address[MAX_PATH] = {};
  if (executable.empty() || length == 0 || length >= MAX_PATH ||
      !make_help_address(executable.c_str(), module_path, topic, address, sizeof address)) {
    trace_log::write(nullptr, "[show_help] no help address for the topic %s", topic ? topic : "");
    return false;
  }
  // With this flag the address is only shown, and the call ends as a success without reaching the
  // help program.
  if (trace_log::flags() & trace_log::flag_help_ids) {
    char text[MAX_PATH + 16];
    std::snprintf(text, sizeof text, "File:%s", address);
    MessageBoxA(parent, text, "", MB_OK);
    return true;
  }
  if (program_runs()) {
    hand_to_running_program(address);
    return true;
  }
  run_process_fn run_process = find_run_process();
  if (!run_process) {
    MessageBoxA(nullptr, kEngineMissing, "", MB_OK);
    return false;
  }
  const std::string program = help_program_path(executable);
  const std::string command_line = std::string(address) + help_show_switch;
  // The record holds bare pointers into program and command_line, so both strings must outlive the
  // call.
  process_start_record start{program.c_str(), command_line.c_str(), 0};
  run_process(&start);
  return true;
}
