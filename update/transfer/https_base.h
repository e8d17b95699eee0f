// The base of a transfer that runs on a worker thread of its own and
// reports to a window with message 1031. The file downloader builds on it;
// the wizard pages own one each.
#pragma once

#include <atomic>
#include <cstdint>

#include <windows.h>
#include <wininet.h>

#include "update/transfer/transfer_messages.h"

class https_base {
 public:
  https_base();
  virtual ~https_base();
  https_base(const https_base&) = delete;
  https_base& operator=(const https_base&) = delete;

  // Builds a report of the status (its text from the status table when
  // none is given, the system's error text added to a negative severity)
  // and sends it to the notify window.
  virtual void notify(int status, int severity, const char* text);
  virtual void fill_report(http_report& report);
  virtual void on_thread_start();
  virtual void on_thread_end();
  virtual void run_transfer() = 0;
  virtual int kind() = 0;

  // The worker: on_thread_start, run_transfer, on_thread_end.
  bool start_thread();
  // Closes the handles (a blocked call returns), waits up to 5000 ms, then
  // terminates the worker.
  void stop_thread();

  // The context record the session's status callback receives.
  transfer_context context;
  std::atomic<HINTERNET> connection{nullptr};
  std::atomic<HINTERNET> request{nullptr};
  HANDLE thread = nullptr;
  CRITICAL_SECTION lock;
  bool ended = false;
  // Set by the owner before the thread starts.
  HWND window_to_notify = nullptr;
  // Set by stop_thread, so that a pause ends at once.
  HANDLE stop_event = nullptr;

 protected:
  void close_handles();

 private:
  static DWORD WINAPI thread_main(LPVOID self);
  http_report report_;
  char text_[200] = {};
};
