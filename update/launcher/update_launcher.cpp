// update_launcher: the launcher's start, its run loop and its splash.
#include "update_launcher.h"

#include "base/trace_log.h"
#include "interfaces/update_interface.h"
#include "loading_dlg.h"
#include "res/resource_ids.h"
#include "single_instance.h"

update_launcher::update_launcher(std::string folder)
    : folder_(std::move(folder)), engine_path_(folder_ + update_engine_name) {}

update_launcher::~update_launcher() {
  if (splash_ && splash_->GetSafeHwnd()) splash_->DestroyWindow();
}

int exit_code_of(int result) {
  switch (result) {
    case update_done:
    case launcher_ended_early: return exit_done;
    case launcher_not_alone: return exit_not_alone;
    // An engine that failed, could not be loaded or crashed, and a reload
    // that could not be made.
    default: return exit_failed;
  }
}

int update_launcher::run(const char* arguments) {
  if (!arguments) arguments = "";
  HANDLE running = claim_single_instance();
  if (!running) return launcher_not_alone;
  if (!switch_given(arguments, "/invisible")) {
    splash_ = std::make_unique<CLoadingDlg>();
    if (!splash_->Create()) splash_.reset();
  }
  const int mode = mode_from_switches(arguments);
  int result = launcher_ended_early;
  if (mode == help_requested)
    AfxMessageBox(IDS_COMMAND_LINE_HELP, MB_OK);
  else
    result = run_loop(mode, arguments);
  if (splash_) {
    splash_->DestroyWindow();
    splash_.reset();
  }
  CloseHandle(running);
  return result;
}

int update_launcher::run_loop(int mode, const char* arguments) {
  int reloads = 0;
  for (;;) {
    const int result = call_engine(mode, arguments);
    if (result == update_done || result == update_failed) return result;
    if (result != update_reload) continue;
    // An engine that asks for a reload in every run would be reloaded
    // without end.
    if (++reloads > max_engine_reloads) {
      trace_log::write(
          nullptr, "[qupdrun] the engine asked for a reload %d times in one run, stopped", reloads);
      return result;
    }
    if (!self_update()) return result;
    mode = update_mode_resume;
  }
}

void update_launcher::show_splash(UINT text) {
  if (!splash_) return;
  splash_->SetText(text);
  splash_->ShowWindow(SW_SHOW);
  ::BringWindowToTop(splash_->GetSafeHwnd());
}

void update_launcher::hide_splash() {
  if (splash_) splash_->ShowWindow(SW_HIDE);
}
