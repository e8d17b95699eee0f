// The file task queue: its tasks, and the check of each against its archive
// and the installed file.
#include "update/files/file_task_queue.h"

#include <setupapi.h>

#include "update/core/error_list.h"
#include "update/files/copy_temporaries.h"
#include "update/files/files_internal.h"
#include "update/parser/update_parser.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"

namespace {

constexpr const char* kKeptSection = "OldArchiveVersions";

int compare_times(const FILETIME& a, const FILETIME& b) {
  const ULONGLONG x = (ULONGLONG(a.dwHighDateTime) << 32 | a.dwLowDateTime) / 10000000;
  const ULONGLONG y = (ULONGLONG(b.dwHighDateTime) << 32 | b.dwLowDateTime) / 10000000;
  return x < y ? -1 : x > y ? 1 : 0;
}

// Whether the installed file stays: the same time and size, or newer and
// kept by the person (now or for this archive version before).
bool keep_installed(HWND window, const copy_task& task, const unz_file_info& info) {
  WIN32_FILE_ATTRIBUTE_DATA installed;
  if (!GetFileAttributesExA(task.target_path.c_str(), GetFileExInfoStandard, &installed))
    return false;
  const int order = compare_times(installed.ftLastWriteTime, entry_file_time(info.tmu_date));
  if (order == 0)
    return installed.nFileSizeHigh == 0 && installed.nFileSizeLow == info.uncompressed_size;
  if (order < 0) return false;
  const std::string key = task.target_path + "." + entry_time_key(info.tmu_date);
  const char* file = settings().settings_path.c_str();
  char stored[16] = {};
  GetPrivateProfileStringA(kKeptSection, key.c_str(), "", stored, sizeof stored, file);
  if (stored[0]) return true;
  if (current_run().corporate_client) {
    file_exist_answer() = 20;
    return false;
  }
  const int answer = ask_file_exists(window, task.entry_name);
  if (answer != 11 && answer != 21) return false;
  WritePrivateProfileStringA(kKeptSection, key.c_str(), "1", file);
  return true;
}

}  // namespace

file_task_queue::file_task_queue() : reader_(std::make_unique<archive_reader>()) {
  remove_interrupted_copies();
}

file_task_queue::~file_task_queue() {
  if (system_queue_) SetupCloseFileQueue(system_queue_);
}

void file_task_queue::init() {
  clear();
  if (system_queue_) SetupCloseFileQueue(system_queue_);
  system_queue_ = nullptr;
}

void file_task_queue::clear() {
  tasks_.clear();
  reader_->close();
  total_size_ = 0;
  copied_ = 0;
  checked_ = false;
  copy_needed_ = false;
}

void file_task_queue::add_copy_task(const char* entry_name, const char* target_folder,
                                    const char* archive_name) {
  copy_task task;
  task.entry_name = entry_name ? entry_name : "";
  const char* archive = archive_name ? archive_name : "";
  const update_component* component = parser_ ? parser_->find_component_by_archive(archive) : nullptr;
  if (!component || component->local_path.empty())
    report_critical("Can't find archive(%s) for file (%s)", archive, task.entry_name.c_str());
  else
    task.archive_path = component->local_path;
  task.target_path = target_folder ? target_folder : "";
  if (!task.target_path.empty() && task.target_path.back() != '\\' && task.target_path.back() != '/')
    task.target_path += '\\';
  task.target_path += entry_last_part(task.entry_name);
  tasks_.push_front(std::move(task));
  checked_ = false;
}

bool file_task_queue::check_files() {
  send(kFileProgressMessage, 1);
  total_size_ = 0;
  copied_ = 0;
  copy_needed_ = false;
  if (tasks_.empty()) {
    if (!current_run().corporate_client)
      MessageBoxA(window_, "You should call AddFileCopyTask before call CheckFiles", nullptr, MB_OK);
    return false;
  }
  checked_ = true;
  bool ok = true;
  for (copy_task& task : tasks_)
    if (!(ok = check_task(task))) break;
  reader_->close();
  return ok;
}

bool file_task_queue::check_task(copy_task& task) {
  const char* entry = task.entry_name.c_str();
  const char* archive = task.archive_path.c_str();
  if (task.archive_path.empty()) {
    report_critical("Source path for file %s not specified\nMay be it is not marked for download", entry);
    return false;
  }
  if (!reader_->open(task.archive_path)) {
    report_critical("Error opening archive %s", archive);
    return false;
  }
  unz_file_info info;
  if (!reader_->locate(task.entry_name)) {
    report_critical("Error locating file %s in archive %s", entry, archive);
    return false;
  }
  if (unzGetCurrentFileInfo(reader_->handle(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    report_critical("Error getting file %s information in archive %s", entry, archive);
    return false;
  }
  // A folder, "." or ".." would name the target folder or its parent, and
  // a link would be written as a file of its target's name.
  if (!is_file_entry(task.entry_name, info)) {
    report_critical("Error locating file %s in archive %s", entry, archive);
    return false;
  }
  total_size_ += static_cast<uint32_t>(info.uncompressed_size);
  task.needs_copy = !keep_installed(window_, task, info);
  if (task.needs_copy) copy_needed_ = true;
  return true;
}

void file_task_queue::send(UINT message, WPARAM wparam) const {
  if (window_) SendMessageA(window_, message, wparam, 0);
}
