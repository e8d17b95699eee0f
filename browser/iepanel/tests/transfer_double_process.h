// The transfer server's double as a second process, for the tests: started
// and ended, its lines waited for while this thread serves its windows.
#pragma once

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include "hb_test.h"
#include "interfaces/browser_transfer.h"

namespace hbtest {

class transfer_double {
 public:
  transfer_double() { note_ = CreateEventA(nullptr, FALSE, FALSE, "transfer_double_note"); }
  ~transfer_double() {
    if (note_) CloseHandle(note_);
  }

  // Starts it and waits for its window.
  bool start(const std::vector<std::string>& options = {}) {
    std::vector<std::string> args{test_dir() + "/transfer_double"};
    args.insert(args.end(), options.begin(), options.end());
    program_ = std::make_unique<running_program>();
    return program_->start(args) && program_->read_until("ready");
  }

  // Waits, dispatching this thread's messages (the double sends to the
  // bars' windows), until a line holding text has come after the lines
  // looked at before; false when the double ends first or nothing comes
  // within a generous guard time.
  bool wait_for(const std::string& text) {
    // Real time: a test may hold the layer's clock still.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::milliseconds(20000);
    const auto left_ms = [&guard] {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(guard - std::chrono::steady_clock::now());
      return std::max<long long>(left.count(), 0);
    };
    for (;;) {
      program_->drain();
      const std::string& out = program_->output();
      const size_t found = out.find(text, seen_);
      if (found != std::string::npos) {
        seen_ = found + text.size();
        return true;
      }
      int code = 0;
      if (program_->exited(code)) return false;
      if (left_ms() == 0) return false;
      MsgWaitForMultipleObjects(1, &note_, FALSE, static_cast<DWORD>(std::min<long long>(left_ms(), 200)),
                                QS_ALLINPUT);
      MSG msg;
      while (left_ms() > 0 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
  }

  // Ends it as a host ends: the bars hear that it closes.
  bool close() {
    HWND server = FindWindowA(transfer_window_class, transfer_window_title);
    if (!server || !PostMessageA(server, WM_CLOSE, 0, 0)) return false;
    if (!wait_for("closing")) return false;
    return program_->wait() == 0;
  }

  // Posts a command to its window.
  bool post(UINT message, WPARAM wparam, LPARAM lparam) {
    HWND server = FindWindowA(transfer_window_class, transfer_window_title);
    return server && PostMessageA(server, message, wparam, lparam);
  }

  // Its lines so far.
  std::vector<std::string> lines() {
    program_->drain();
    std::vector<std::string> all;
    std::stringstream in(program_->output());
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
  }
  size_t count(const std::string& line) {
    auto all = lines();
    return static_cast<size_t>(std::count(all.begin(), all.end(), line));
  }

 private:
  std::unique_ptr<running_program> program_;
  HANDLE note_ = nullptr;
  size_t seen_ = 0;
};

}  // namespace hbtest
