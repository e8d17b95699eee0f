// The list of files to fetch from the corporate server and the worker
// thread that fetches them through the protocol client. Its messages carry
// the tag "[QNMP]".
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

struct download_info {
  std::string remote_name;
  std::string local_path;
  // The announced size; 0 for a file of unknown size (the description).
  uint32_t size = 0;
  // The announced size, or for a file of unknown size the bound of HTTP.
  uint64_t size_limit = 0;
};

class qnmp_download {
 public:
  qnmp_download() = default;
  ~qnmp_download();
  qnmp_download(const qnmp_download&) = delete;
  qnmp_download& operator=(const qnmp_download&) = delete;

  // Queues remote_name into the download folder unless a readable archive
  // of the given size (not 0) is there; the local path goes to local_path
  // (at most out_size - 1 characters) when one is given. False for a null
  // name or one whose last part is empty, "." or "..". A file fetched ends
  // at its announced size: more is a failure (code 8), less too (code 9).
  bool add(const char* remote_name, uint32_t size, char* local_path = nullptr, size_t out_size = 0);
  void clear() { downloads_.clear(); }
  // Starts a worker for the queued downloads; false when none can start.
  bool start();
  // start, then waits for the worker's end; false when it could not start
  // or a download failed.
  bool download_all();
  // Waits up to 5000 ms for the worker, else ends it.
  void stop();
  bool has_errors() const { return !errors_.empty(); }
  int count() const { return static_cast<int>(downloads_.size()); }
  const std::vector<std::string>& errors() const { return errors_; }
  const std::vector<download_info>& downloads() const { return downloads_; }
  bool running() const { return running_.load() != 0; }

 private:
  static DWORD WINAPI worker_entry(void* self);
  void work();
  void record_error(const std::string& text);

  HANDLE thread_ = nullptr;
  std::vector<download_info> downloads_;
  std::vector<std::string> errors_;
  std::atomic<long> running_{0};
};
