// The transfers' tests: an update server over a folder of its own reached
// as "updates.test", the engine's settings pointed at it, and a window that
// records the reports and answers the questions as a page would.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "update/settings/engine_settings.h"
#include "update/transfer/file_downloader.h"
#include "updserver.h"

namespace transfertest {

struct seen_report {
  int32_t status = 0, severity = 0;
  uint32_t flags = 0, kind = 0, position = 0, string_id = 0;
  std::string text;
};

class transfer_test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts the server on the folder; the settings reach it for protocol.
  void start(updserver::options o, int protocol = protocol_http);
  // Runs the downloader's worker to its end, answering on this thread and
  // moving the virtual clock through its pauses.
  void run(file_downloader& d);
  std::string served(const std::string& name) const { return folder_ + "/update/" + name; }
  std::string local(const std::string& name) const { return download_dir_ + name; }
  bool traced(const std::string& text) const;
  bool reported(int status, int severity) const;
  int count_status(int status) const;

  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  std::string folder_, download_dir_;
  updserver::server server_;
  updserver::ports ports_;
  HWND window_ = nullptr;
  std::vector<seen_report> reports_;
  // Called with each report as it comes, on this thread.
  std::function<void(const seen_report&)> on_report_ = [](const seen_report&) {};
  std::vector<UINT> questions_;  // string ids of 1033
  int ask_answer_ = IDNO;
  std::vector<WPARAM> credential_asks_;
  std::function<LRESULT()> on_credentials_ = [] { return LRESULT(0); };
};

}  // namespace transfertest
