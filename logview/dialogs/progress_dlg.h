// The progress window: runs a worker at its first paint and shows its
// progress; Esc asks the worker to stop. The grid's export runs under it.
#pragma once

#include <string>

#include "dialogs/progress_worker.h"
#include "ui/dlg_impl.h"

class progress_dlg : public dlg_impl, public IProgressServer {
 public:
  progress_dlg();

  LRESULT on_init_dialog() override;
  LRESULT on_paint() override;
  LRESULT on_help(HELPINFO* info) override;
  // Close the window only while no worker is between begin and end.
  void on_ok() override;
  void on_cancel() override;

  // IProgressServer
  int begin() override;
  int step(int position) override;
  int end() override;

  void set_range(int low, int high) {
    low_ = low;
    high_ = high;
  }
  void set_operation(const char* text) { operation_ = text ? std::string(text).substr(0, 255) : ""; }
  void set_worker(IProgressClient* worker, int parameter) {
    worker_ = worker;
    parameter_ = parameter;
  }
  int worker_result() const { return worker_result_; }

 private:
  // Empties the thread's queue; false when it held Esc.
  bool pump();

  int low_ = 0;
  int high_ = 100;
  int last_shown_ = -1;
  DWORD last_pump_;
  std::string operation_;
  HWND bar_ = nullptr;
  bool started_ = false;
  IProgressClient* worker_ = nullptr;
  int parameter_ = 0;
  bool closing_allowed_ = true;
  int worker_result_ = 0;
};
