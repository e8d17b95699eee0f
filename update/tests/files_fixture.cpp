// The download folder, archives and held files of the queue's and the
// backups' tests.
#include "files_fixture.h"

#include <hb_test.h>

#include "update/core/error_list.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"

namespace filestest {

// Prepares what the queue and backup tests work on: two fresh folders, zip archives registered as
// components of parser_, and a second process that keeps a file open. Settings, run state and
// error list are shared through global functions, so SetUp resets all three, while TearDown clears
// the run state and the errors and leaves the settings to the next SetUp. SetUp has to run before
// add_archive, which writes into the folder made there. A test can compare entry_time of an
// archive entry with write_time of a file on disk.
void files_test::SetUp() {
  settings() = engine_settings{};
  settings().write_log = false;
  current_run() = run_state{};
  clear_errors();
  download_dir_ = hbtest::make_temp_dir("download") + "/";
  target_dir_ = hbtest::make_temp_dir("target") + "/";
  settings().download_dir = download_dir_;
  settings().settings_path = download_dir_ + "update.ini";
}

void files_test::TearDown() {
  current_run() = run_state{};
  clear_errors();
}

void files_test::add_archive(const std::string& name, const std::vector<updtest::zip_entry>& entries) {
  const std::string path = download_dir_ + name;
  // A failed assertion leaves only this helper: nothing is registered, but the calling test goes
  // on.
  ASSERT_TRUE(updtest::write_zip(path, entries));
  auto component = std::make_unique<update_component>();
  component->archive_name = name;
  component->file_name = name;
  component->local_path = path;
  parser_.components.push_back(std::move(component));
}

std::string files_test::errors() const {
  std::string text;
  for (const error_entry& e : error_entries()) text += e.text + "\n";
  return text;
}

bool files_test::has_error(const std::string& text) const {
  for (const error_entry& e : error_entries())
    if (e.text == text) return true;
  return false;
}

FILETIME entry_time(const updtest::zip_entry& e) {
  SYSTEMTIME local = {};
  local.wYear = static_cast<WORD>(e.year);
  local.wMonth = static_cast<WORD>(e.month);
  local.wDay = static_cast<WORD>(e.day);
  local.wHour = static_cast<WORD>(e.hour);
  local.wMinute = static_cast<WORD>(e.minute);
  FILETIME local_time = {}, system_time = {};
  SystemTimeToFileTime(&local, &local_time);
  LocalFileTimeToFileTime(&local_time, &system_time);
  return system_time;
}

bool set_write_time(const std::string& path, const FILETIME& time) {
  // Share mode 0 makes the open fail, and the function return false, while another handle to the
  // file is open.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool set = SetFileTime(file, nullptr, nullptr, &time);
  CloseHandle(file);
  return set;
}

FILETIME write_time(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

held_file::held_file(const std::string& path, DWORD share) {
  const std::string name = "files-held-" + std::to_string(GetCurrentProcessId());
  // Manual reset keeps the event signalled once set, so wait_ready can be called more than once.
  ready = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
  std::string line = "\"" + hbtest::test_dir() + "/core_helper\" hold-file " + path + " " +
                     std::to_string(share) + " " + name;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
}

held_file::~held_file() {
  // Termination is asynchronous; the wait lets the process end and release its file before the
  // test continues.
  TerminateProcess(pi.hProcess, 1);
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(ready);
}

}  // namespace filestest
