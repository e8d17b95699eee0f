// Fuzz target: any bytes as a configuration backup ("backup<n>.bin"), played
// back by the restore (saved files written beside the installed ones and
// queued, absent ones queued for deletion; the queue is then dropped) and
// continued by a resumed run, which cuts it after its last whole record.
// Restored paths come from the input: the process writes nowhere but in
// its private root, where it works (paths such as "C:\dir\file" land there).
#include <unistd.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "update/core/error_list.h"
#include "update/files/config_backup.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"

namespace {

std::string backup_path() { return settings().download_dir + "backup1.bin"; }

// The restored files of the input before, gone: a cancelled restore leaves
// its temporaries, and a folder that grows with every input makes each
// look-up of a name (without regard to case) read longer listings.
void clear_drives() {
  std::error_code e;
  for (const auto& entry : std::filesystem::directory_iterator(hbfuzz::root_folder(), e)) {
    const std::string name = entry.path().filename().string();
    if (name.size() == 2 && name[1] == ':') std::filesystem::remove_all(entry.path(), e);
  }
  std::filesystem::create_directories(hbfuzz::root_folder() + "C:/target", e);
}

void open_as(int mode) {
  current_run().mode = mode;
  settings().counter = 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  hbfuzz::confine_writes_or_stop((*argv)[0]);
  settings().write_log = false;
  settings().download_dir = hbfuzz::root_folder() + "download/";
  settings().settings_path = settings().download_dir + "update.ini";
  std::filesystem::create_directories(settings().download_dir);
  clear_drives();
  HB_FUZZ_CHECK(::chdir(hbfuzz::root_folder().c_str()) == 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  hbfuzz::write_file(backup_path(), bytes);
  open_as(6);
  if (backup_open()) {
    restore_all();
    backup_cancel();
  }
  clear_errors();
  // A resumed run goes on after the last whole record.
  open_as(8);
  if (backup_open()) HB_FUZZ_CHECK(backup_suspend());
  HB_FUZZ_CHECK(std::filesystem::file_size(backup_path()) <= (size < 4 ? 4 : size));
  clear_errors();
  current_run() = run_state{};
  clear_drives();
  return 0;
}
