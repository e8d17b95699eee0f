// The viewer's body: process set-up, the start-up checks, the Paths value, the hand-over or the
// frame and its loop.
#include "app/viewer_main.h"

#include <cstring>
#include <memory>

#include <commctrl.h>

#include "app/viewer_paths.h"
#include "base/com_module.h"
#include "base/module.h"
#include "base/resources/module_resources.h"
#include "base/trace_log.h"
#include "frame/hand_over.h"
#include "frame/main_frame.h"
#include "frame/viewer_strings.h"
#include "res/resource_ids.h"

namespace {

constexpr char kLanguageKey[] = "Software\\Quellor\\Harbelt Firewall\\Language";
constexpr char kPathsKey[] = "Software\\Quellor\\Harbelt Firewall\\Paths";
constexpr char kLog[] = "hb_viewer.log";

void load_resources(HINSTANCE instance) {
  // A stored value too long for these ten bytes makes the query fail, and the helper then hands
  // back an empty string, not a cut one.
  char language[10];
  read_key_default_lower(HKEY_LOCAL_MACHINE, kLanguageKey, language, sizeof language);
  // The code names a script file beside the program: only a plain code is used.
  const char* code = is_valid_language_code(language) ? language : "";
  _resource_set& set = module_resource_set();
  // The macro list falls back to "en" when no usable code was read, while load below still gets
  // the empty code.
  set.load_macros((program_folder() + "rc_macro.lst").c_str(), *code ? code : "en");
  set.set_property("build", "492");
  set.load(instance, code);
  set.clear();
}

void rotate_trace_files() {
  if (!(trace_log::flags() & trace_log::flag_files)) return;
  trace_log::start_file("res_dbg.log");
  trace_log::start_file(kLog);
}

void record_program_path() {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPathsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  // program_path returns a reference to a string kept for the whole run, so the pointer from c_str
  // stays good after this statement.
  const char* path =
      get_com_module() ? get_com_module()->get_module_path() : program_path().c_str();
  // REG_SZ data counts its terminating null, hence the length plus one.
  RegSetValueExA(key, "hb_viewer.exe", 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                 static_cast<DWORD>(std::strlen(path) + 1));
  RegCloseKey(key);
}

void register_frame_class(HINSTANCE instance) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = win_impl::initial_window_proc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_VIEWER));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = frame_class_name;
  RegisterClassA(&wc);
}

// The order matters: the class must be registered before create names it, and the saved state must
// be read before its rect and maximized flag are used. The frame lives on this stack, so it is
// destroyed only after the message loop has ended.
void run_frame(HINSTANCE instance, const char* command_line, int show) {
  main_frame frame;
  register_frame_class(instance);
  const std::string title = load_string(IDS_TITLE, 256);
  frame.set_command_line(command_line ? command_line : "");
  frame.state().read();
  frame.create(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, frame.state().rect(),
               title.c_str(), nullptr, nullptr, frame_class_name);
  // A saved maximized state wins over the show value handed in by the entry.
  if (frame.window) ShowWindow(frame.window, frame.state().maximized ? SW_SHOWMAXIMIZED : show);
  trace_log::write(kLog, "[+]App start");
  run_message_loop(frame);
}

}  // namespace

void run_message_loop(main_frame& frame) {
  MSG msg;
  // GetMessageA gives 0 for WM_QUIT and -1 on an error; testing for more than 0 ends the loop on
  // both.
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    // The high bit of GetKeyState says that the key is down. The chord is swallowed by the
    // continue below even when no dump module is loaded, so the frame does not see it.
    if (msg.message == WM_KEYDOWN && msg.wParam == 'D' && (GetKeyState(VK_SHIFT) & 0x8000) &&
        (GetKeyState(VK_CONTROL) & 0x8000)) {
      // This finds the module only when it is already in the process, and loads nothing;
      // viewer_entry loads it beforehand when it is registered.
      if (HMODULE dump = GetModuleHandleA("dump.dll")) {
        if (auto hook = reinterpret_cast<void (*)(int)>(
                reinterpret_cast<void*>(GetProcAddress(dump, "hook_options"))))
          hook(0);
      }
      continue;
    }
    if (frame.pre_translate(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Returns -1 when a check refuses the start, and 0 both after a normal run and after a hand-over.
// A crash also reaches viewer_entry as -1, which is why that function looks at its crash count as
// well.
int viewer_main(HINSTANCE instance, HINSTANCE, const char* command_line, int show) {
  ::module program(instance);
  program.init(instance);
  load_resources(instance);
  auto com = std::make_unique<com_module>();
  // The module object has to exist before record_program_path, which asks get_com_module for the
  // path first.
  com->init(instance);
  rotate_trace_files();
  if (!check_log_password()) {
    trace_log::write(kLog, "[-]Check password fail. Exit app");
    return -1;
  }
  if (!check_database_access()) {
    trace_log::write(kLog, "[-]Check permission fail. Exit app");
    return -1;
  }
  trace_log::bind_host(true);
  INITCOMMONCONTROLSEX classes{sizeof classes, 0x5FF};
  InitCommonControlsEx(&classes);
  record_program_path();
  const bool single = read_single_instance();
  // The running viewer is found by its window class alone, whatever its title, so the name must
  // stay the one register_frame_class uses. With "SingleInstance" off no search is made and each
  // start gets its own frame.
  HWND running = single ? FindWindowA(frame_class_name, nullptr) : nullptr;
  if (running)
    hand_over_command_line(running, command_line);
  else
    run_frame(instance, command_line, show);
  com->term();
  com.reset();
  trace_log::release_buffers(true);
  trace_log::write(kLog, "[+]App exit");
  return 0;
}
