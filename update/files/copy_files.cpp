// Copying the checked tasks: each installed file backed up, the entry
// extracted beside it and renamed over it, files in use left for the
// system queue and the engine's own library for the launcher.
#include <algorithm>
#include <vector>

#include <setupapi.h>

#include "update/core/error_list.h"
#include "update/core/text_helpers.h"
#include "update/files/config_backup.h"
#include "update/files/copy_temporaries.h"
#include "update/files/file_task_queue.h"
#include "update/files/files_internal.h"
#include "update/settings/run_state.h"

namespace {

constexpr DWORD kBlockSize = 10240;
constexpr const char* kEngineLibrary = "qupdate.dll";
constexpr const char* kDelayedDescription = "Quellor Update File";

void report_system_error(const copy_task& task) {
  const std::string message = system_message(GetLastError());
  report_critical("%s file:%s, archive:%s.", message.c_str(), task.target_path.c_str(),
                  task.archive_path.c_str());
}

std::string folder_of(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path of the engine's library in this process; empty when not loaded.
std::string engine_library_path() {
  HMODULE engine = GetModuleHandleA(kEngineLibrary);
  char path[MAX_PATH] = {};
  if (!engine || !GetModuleFileNameA(engine, path, sizeof path)) return {};
  return path;
}

// Paths compared as the system compares them: either separator, no case.
bool same_path(const std::string& a, const std::string& b) {
  auto plain = [](char c) {
    if (c == '/') return '\\';
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (plain(a[i]) != plain(b[i])) return false;
  return true;
}

UINT CALLBACK answer_one(PVOID, UINT, UINT_PTR, UINT_PTR) { return 1; }

}  // namespace

bool file_task_queue::copy_files() {
  report("Copy Files");
  if (!checked_) {
    report("Have to call CheckFiles before Copy");
    return false;
  }
  if (tasks_.empty()) {
    report("Have to call AddFileCopyTask before call Copy");
    return false;
  }
  send(kFileProgressMessage, 1);
  std::vector<std::string> folders;
  for (const copy_task& task : tasks_) {
    const std::string folder = folder_of(task.target_path);
    if (task.needs_copy && std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  }
  temporaries_.begin(folders);
  bool ok = true;
  for (const copy_task& task : tasks_) {
    if (!task.needs_copy) {
      report("File %s id up to date", task.entry_name.c_str());
      continue;
    }
    if (!copy_one(task)) ok = false;
  }
  reader_->close();
  // Every temporary is in place or parked for the system queue: the record
  // goes before the commit, so that a kill between the two leaves parked
  // files nobody removes rather than a restart's rename whose file the
  // next run removes.
  temporaries_.end();
  if (system_queue_) commit_system_queue();
  send(kFileCopyDoneMessage, 0);
  tasks_.clear();
  return ok;
}

bool file_task_queue::copy_one(const copy_task& task) {
  // Nothing is replaced without its backup.
  if (!backup_add(task.target_path.c_str())) {
    report_critical("Error backing up file %s", task.target_path.c_str());
    return false;
  }
  report("Copy file %s", task.target_path.c_str());
  if (current_run().debug.disable_file_copy) {
    report("Copy Files disabled by debug flags");
    return true;
  }
  // The loaded library is in use for as long as the engine runs: its
  // replacement waits beside it for the launcher.
  const std::string engine = engine_library_path();
  const bool engine_target = !engine.empty() && same_path(engine, task.target_path);
  // The entry is written to a temporary made fresh in the run's folder
  // beside the target and renamed over it once whole: a failed extraction
  // or a kill never leaves a half-written file under a name that is used,
  // and a file made new is never a link followed.
  std::string temporary;
  HANDLE file = temporaries_.create(task.target_path, temporary);
  if (file == INVALID_HANDLE_VALUE) {
    report_system_error(task);
    return false;
  }
  const bool extracted = extract_into(task, file);
  CloseHandle(file);
  if (!extracted) {
    DeleteFileA(temporary.c_str());
    return false;
  }
  const std::string placed = engine_target ? engine + "~" : task.target_path;
  if (MoveFileExA(temporary.c_str(), placed.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    if (engine_target) current_run().reload_needed = true;
    return true;
  }
  const DWORD error = GetLastError();
  if (!engine_target && is_in_use_error(error)) {
    // It waits beside its target for the restart, out of the run's folder.
    const std::string parked = temporaries_.park(temporary, task.target_path);
    if (!parked.empty()) return delay_copy(parked, task.target_path);
    DeleteFileA(temporary.c_str());
    report_system_error(task);
    return false;
  }
  SetLastError(error);
  report_system_error(task);
  DeleteFileA(temporary.c_str());
  return false;
}

bool file_task_queue::extract_into(const copy_task& task, HANDLE file) {
  const char* entry = task.entry_name.c_str();
  const char* archive = task.archive_path.c_str();
  if (!reader_->open(task.archive_path)) {
    report_critical("Error opening archive %s", archive);
    return false;
  }
  unzFile zip = reader_->handle();
  unz_file_info info;
  if (!reader_->locate(task.entry_name)) {
    report_critical("Error locating file %s in archive %s", entry, archive);
    return false;
  }
  if (unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    report_critical("Error getting file info %s in archive %s", entry, archive);
    return false;
  }
  if (!is_file_entry(task.entry_name, info)) {
    report_critical("Error locating file %s in archive %s", entry, archive);
    return false;
  }
  if (unzOpenCurrentFile(zip) != UNZ_OK) {
    report_critical("Error openning file %s in archive %s", entry, archive);
    return false;
  }
  std::vector<char> block(kBlockSize);
  for (;;) {
    const int read = unzReadCurrentFile(zip, block.data(), kBlockSize);
    if (read == 0) break;
    if (read < 0) {
      unzCloseCurrentFile(zip);
      report_critical("Error reading file %s from archive %s", entry, archive);
      return false;
    }
    DWORD written = 0;
    if (!WriteFile(file, block.data(), static_cast<DWORD>(read), &written, nullptr) ||
        written != static_cast<DWORD>(read)) {
      unzCloseCurrentFile(zip);
      report_system_error(task);
      return false;
    }
    copied_ += written;
    send(kFileProgressMessage, 0);
  }
  if (unzCloseCurrentFile(zip) != UNZ_OK) {
    report_critical("Error closing archive %s", archive);
    return false;
  }
  const FILETIME time = entry_file_time(info.tmu_date);
  SetFileTime(file, &time, &time, &time);
  return true;
}

bool file_task_queue::delay_copy(const std::string& source, const std::string& target) {
  if (!open_system_queue()) {
    report_critical("Error opening file queue for %s", target.c_str());
    return false;
  }
  const DWORD style = SP_COPY_DELETESOURCE | SP_COPY_SOURCE_ABSOLUTE | SP_COPY_SOURCEPATH_ABSOLUTE |
                      SP_COPY_FORCE_IN_USE;
  SetupQueueCopyA(system_queue_, nullptr, folder_of(source).c_str(), name_of(source).c_str(),
                  kDelayedDescription, nullptr, folder_of(target).c_str(), name_of(target).c_str(), style);
  report("Add file %s to delay copy list", target.c_str());
  current_run().restart_needed = true;
  return true;
}

bool file_task_queue::open_system_queue() {
  if (system_queue_) return true;
  HSPFILEQ queue = SetupOpenFileQueue();
  if (queue == INVALID_HANDLE_VALUE) return false;
  system_queue_ = queue;
  return true;
}

void file_task_queue::commit_system_queue() {
  report("Commiting file Queue");
  if (current_run().corporate_client) {
    // Nobody can answer a dialog in a corporate run.
    SetupCommitFileQueueA(window_, system_queue_, answer_one, nullptr);
  } else {
    PVOID context = SetupInitDefaultQueueCallback(window_);
    SetupCommitFileQueueA(window_, system_queue_, SetupDefaultQueueCallbackA, context);
    SetupTermDefaultQueueCallback(context);
  }
  SetupCloseFileQueue(system_queue_);
  system_queue_ = nullptr;
  report("File Queue commited");
}
