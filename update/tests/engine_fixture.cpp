// The engine tests' launcher side: registry values, trace lines and runs.
#include "engine_fixture.h"

#include <gtest/gtest.h>
#include <hb_input.h>
#include <hb_test.h>
#include <hb_testing.h>
#include <windows.h>

#include <chrono>
#include <sstream>

#include "base/trace_log.h"
#include "interfaces/update_interface.h"

namespace enginetest {

// Plays the launcher for the engine tests: it prepares and reads registry values, loads the engine
// library, calls its interface and unloads it, and gives back the trace lines it left. The results
// of a run are copied into a plain struct, because nothing obtained from the library may be used
// once it is freed.
std::string engine_path() {
  return hbtest::out_dir() + "/qupdate.dll";
}

void set_text(const char* key, const char* name, const std::string& value) {
  HKEY opened = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &opened, nullptr),
            ERROR_SUCCESS);
  // The size counts the closing zero, as REG_SZ data should.
  RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(opened);
}

std::string get_text(const char* key, const char* name) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
    return "<no key>";
  char value[MAX_PATH] = {};
  // One byte is held back, so the zero-filled buffer stays terminated even if the stored value is
  // not.
  DWORD size = sizeof value - 1;
  DWORD type = 0;
  const LONG status =
      RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(opened);
  return status == ERROR_SUCCESS && type == REG_SZ ? value : "<none>";
}

std::vector<std::string> log_lines(const char* name) {
  char path[MAX_PATH];
  make_log_file_path(name, path, sizeof path);
  std::vector<std::string> lines;
  std::istringstream in(hbtest::read_file(path));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The text starts after the first run of three spaces; a line without one is kept whole.
    const size_t text = line.find("   ");
    lines.push_back(text == std::string::npos ? line : line.substr(text + 3));
  }
  return lines;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines)
    if (l == line) return true;
  return false;
}

// If the library does not load, the defaults come back, with a result of -1. The order matters:
// set_host precedes run, and FreeLibrary comes after the last call through the interface.
engine_run run_engine(int mode, const char* arguments, const std::string& library) {
  engine_run r;
  HMODULE engine = LoadLibraryA(library.c_str());
  EXPECT_NE(engine, nullptr) << library;
  if (!engine) return r;
  auto get_interface = reinterpret_cast<get_update_interface_fn>(
      reinterpret_cast<void*>(GetProcAddress(engine, get_update_interface_name)));
  EXPECT_NE(get_interface, nullptr);
  r.mapped = GetModuleHandleA(library.c_str()) == engine;
  if (IUpdate* update = get_interface ? get_interface() : nullptr) {
    // Static, so its address stays valid after this function returns.
    static int host = 0;
    r.build = update->get_build();
    r.host_answer = update->set_host(&host);
    r.result = update->run(mode, arguments);
  }
  FreeLibrary(engine);
  return r;
}

engine_run run_unattended(int mode, const char* arguments, const std::string& library) {
  // Only watches: nothing here presses a button. The bound turns a run that
  // waits for somebody into a failure instead of a hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  bool seen = false;
  // The guard has to be in place before the run starts, since run_engine returns only when the run
  // is over. Returning true just keeps watching.
  hbtest::modal_script guard([&](HWND dialog, int) {
    seen = seen || IsWindowVisible(dialog);
    if (std::chrono::steady_clock::now() < deadline) return true;
    ADD_FAILURE() << "the unattended run did not end by itself";
    EndDialog(dialog, IDCANCEL);
    return false;
  });
  engine_run r = run_engine(mode, arguments, library);
  r.seen = seen;
  return r;
}

}  // namespace enginetest
