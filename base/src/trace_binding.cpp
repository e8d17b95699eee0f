// Binding the trace log to the hosting program's exports; rotating "assert.log".
#include "base/string.h"
#include "base/trace_buffer.h"
#include "base/trace_log.h"

namespace {

// Exports are looked up untyped; the plain function type in between keeps
// the conversion explicit.
template <class F>
F proc_as(FARPROC proc) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(proc));
}

// "assert.log" moves aside once it has grown past this.
constexpr DWORD assert_log_limit = 1024;

DWORD file_size(const char* path) {
  HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD size = GetFileSize(file, nullptr);
  CloseHandle(file);
  return size == INVALID_FILE_SIZE ? 0 : size;
}

}  // namespace

bool trace_log::bind_exports(HMODULE host) {
  trace_log& s = settings();
  if (!host) return false;
  auto diag = proc_as<trace_file_diag_fn>(GetProcAddress(host, "trace_file_diag"));
  auto assert_fn = proc_as<throw_assert_fn>(GetProcAddress(host, "throw_assert"));
  if (diag) s.file_writer_ = diag;
  if (assert_fn) s.assert_writer_ = assert_fn;
  return diag && assert_fn;
}

bool trace_log::bind_host(bool require) {
  HMODULE host = GetModuleHandleA("hb_viewer.exe");
  if (!host) host = GetModuleHandleA("engine.dll");
  if (!bind_exports(host) && require) return false;

  trace_critical_section();

  char path[MAX_PATH], rotated[MAX_PATH];
  make_log_file_path("assert.log", path, sizeof path);
  if (file_size(path) > assert_log_limit) {
    make_rotated_path(path, rotated, sizeof rotated);
    DeleteFileA(rotated);
    MoveFileA(path, rotated);
  }
  return true;
}
