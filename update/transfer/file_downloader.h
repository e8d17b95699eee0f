// The downloader of files from the update server into the download folder,
// on its worker thread: resumed files, retries after a pause, HTML pages
// refused. The update type page fetches the description with one, the
// progress page the components.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "update/transfer/https_base.h"

struct download_task {
  uint32_t size = 0;      // expected bytes; 0 unknown
  uint32_t received = 0;  // bytes in the local file
  bool sized = false;     // the size was known when queued
  char local_path[260] = {};
  char remote_folder[260] = {};
  char remote_name[260] = {};
};

class file_downloader : public https_base {
 public:
  // Bytes a task of unknown size may bring.
  static constexpr uint32_t kUnknownSizeLimit = 16u << 20;

  file_downloader();
  ~file_downloader() override;

  // Queues a file (newest first) unless the local copy has the size; the
  // local path goes to local_path_out (MAX_PATH bytes) when given. False
  // when nothing was queued.
  bool add_task(const char* remote_name, const char* remote_folder, uint32_t size,
                char* local_path_out);

  void fill_report(http_report& report) override;
  void run_transfer() override;
  int kind() override { return 2; }

  // Guarded by lock.
  std::list<download_task> tasks;
  uint32_t total_size = 0;
  uint32_t downloaded = 0;
  uint32_t received_in_run = 0;
  DWORD start_tick = 0;
  download_task* current_task = nullptr;
  HANDLE local_file = INVALID_HANDLE_VALUE;
  uint32_t pause_left = 0;
  std::string progress_text;
  std::string pause_text;

 private:
  bool download(download_task& task);
  bool connect();
  static INTERNET_PORT server_port();
  // The critical error of a server that was not reached (none after a stop).
  void report_unreachable();
  bool open_local_file(download_task& task, uint32_t resume_at);
  // One attempt: 1 done, 0 short (pause and try again), -1 failed.
  int attempt(download_task& task);
  bool open_remote(download_task& task);
  bool open_http_request(const download_task& task);
  bool learn_size(download_task& task);
  // A resumed request answered whole (200, not 206) takes the file from 0.
  bool whole_answer_restarts(download_task& task);
  bool read_into_file(download_task& task);
  bool pause();
  bool stopping() const;
  void close_local_file();
  char report_text_[200] = {};
};
