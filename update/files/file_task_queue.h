// The install scripts' file task queue: files named inside component
// archives, checked against the installed copies, then extracted over them
// (each installed file backed up first); files in use are replaced at the
// next restart through the system's setup file queue.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "update/files/copy_temporaries.h"

class CUpdateParser;
class archive_reader;

// Sent to the queue's window: wParam 1 when checking or copying starts, 0
// after every block written.
constexpr UINT kFileProgressMessage = 1029;
// Sent when copying ends.
constexpr UINT kFileCopyDoneMessage = 1030;

struct copy_task {
  // The component archive's local path; empty when the archive is unknown.
  std::string archive_path;
  // The target folder followed by the last part of the entry name.
  std::string target_path;
  // The name inside the archive as given (it may hold "/").
  std::string entry_name;
  bool needs_copy = true;
};

class file_task_queue {
 public:
  // Removes what copies of an earlier run left when they were cut short.
  file_task_queue();
  ~file_task_queue();
  file_task_queue(const file_task_queue&) = delete;
  file_task_queue& operator=(const file_task_queue&) = delete;

  // No tasks, counters and flags cleared, no system queue.
  void init();
  // Set by the owner before use: the window that receives the progress
  // messages and parents the dialogs, the download folder, and the
  // description whose components name the archives.
  void set_window(HWND window) { window_ = window; }
  void set_working_folder(const char* folder) { working_folder_ = folder ? folder : ""; }
  void set_parser(CUpdateParser* parser) { parser_ = parser; }

  // Frees the tasks and clears the counters and flags; an open system
  // queue stays.
  void clear();
  // Queues a task at the head of the list; an archive that no component
  // names is a critical error, and the task stays without an archive path.
  void add_copy_task(const char* entry_name, const char* target_folder, const char* archive_name);
  // Checks every task against its archive and the installed file; false at
  // the first task that cannot be checked.
  bool check_files();
  // Copies the checked tasks that need it (false when any failed; the
  // others are still copied), commits the system queue, clears the tasks.
  bool copy_files();
  // Deletes the file now or, when it is in use, at the next restart.
  bool delete_file(const char* path);

  // Newest first.
  const std::deque<copy_task>& tasks() const { return tasks_; }
  uint32_t total_size() const { return total_size_; }
  uint32_t copied() const { return copied_; }
  bool checked() const { return checked_; }
  bool copy_needed() const { return copy_needed_; }

 private:
  bool check_task(copy_task& task);
  bool copy_one(const copy_task& task);
  bool extract_into(const copy_task& task, HANDLE file);
  bool delay_copy(const std::string& source, const std::string& target);
  bool open_system_queue();
  void commit_system_queue();
  void send(UINT message, WPARAM wparam) const;

  HWND window_ = nullptr;
  std::string working_folder_;
  CUpdateParser* parser_ = nullptr;
  std::deque<copy_task> tasks_;
  uint32_t total_size_ = 0;
  uint32_t copied_ = 0;
  bool checked_ = false;
  bool copy_needed_ = false;
  void* system_queue_ = nullptr;
  copy_temporaries temporaries_;
  std::unique_ptr<archive_reader> reader_;
};

// The file-exists question's answer for this process: 0 until asked, then
// 10 (overwrite), 11 (skip), 20 (overwrite all) or 21 (skip all).
int& file_exist_answer();
