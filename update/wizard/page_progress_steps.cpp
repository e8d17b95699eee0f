// CPageProgress: the file queue's progress, the step after the download
// (the check's record, the final page, the copy scripts) and the choice of
// the last page.
#include "base/trace_log.h"
#include "update/core/error_list.h"
#include "update/files/config_backup.h"
#include "update/files/file_set.h"
#include "update/parser/global_parser.h"
#include "update/script/inst_host.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"
#include "update/wizard/page_progress.h"
#include "update/wizard/progress_ids.h"
#include "update/wizard/wizard.h"
#include "update/wizard/wizard_ids.h"

namespace {

// Drives the update's steps once the download is over. OnNextStep looks at the error list and the
// run's mode: it records a check, goes straight to the last page, or has copy_scripts run the
// scripts. Those scripts fill queue_, whose progress messages move the page's bar through
// OnFileProgress. Paths that go on press Next, and OnWizardNext then picks the page from the state
// left behind; the other paths end the wizard.
constexpr const char* kLogName = "qupdate.log";

}  // namespace

LRESULT CPageProgress::OnFileProgress(WPARAM wParam, LPARAM) {
  if (wParam == 1) {
    // The bar counts whole kilobytes: a total of 5,000,000 bytes gives a range of 4882. Positions
    // are divided the same way, so both stay on one scale.
    set_bar_range(queue_.total_size() / 1024);
    CString format;
    format.LoadString(IDS_UPDATING_APP);
    std::string title;
    if (CWizard* sheet = wizard()) title = sheet->get_script_host()->current_app_title();
    char text[512];
    snprintf(text, sizeof text, static_cast<const char*>(format), title.c_str());
    set_text(IDC_PROGRESS_TITLE, text);
  } else {
    set_bar_position(queue_.copied() / 1024);
  }
  return 0;
}

LRESULT CPageProgress::OnFileCopyDone(WPARAM, LPARAM) {
  return 0;
}

LRESULT CPageProgress::OnNextStep(WPARAM, LPARAM) {
  if (CWizard* sheet = wizard()) sheet->set_minimised_caption(nullptr);
  // An earlier critical error skips all the work below; OnWizardNext then finds the same error and
  // shows the error page.
  if (has_critical_error()) {
    press_next();
    return 0;
  }
  const int mode = current_run().mode;
  if (mode == 7) {
    record_check();
    // The archive check stands first in the condition, so it also runs in mode 1, which never
    // reaches the scripts.
    end_wizard();
  } else if (!check_component_archives(global_parser()) || mode == 1) {
    press_next();
  } else {
    copy_scripts();
  }
  return 0;
}

void CPageProgress::record_check() {
  const char* ini = settings().settings_path.c_str();
  // A null key removes the whole section, so applications from an earlier check leave no old flags
  // behind.
  WritePrivateProfileStringA("NeedToUpdate", nullptr, nullptr, ini);
  for (const auto& app : global_parser().applications) {
    if (app->found) {
      // An application that is marked but already up to date gets 0; only one marked and out of
      // date gets 1.
      const int flag = app->to_update && !app->up_to_date ? 1 : 0;
      WritePrivateProfileStringA("NeedToUpdate", app->exec.c_str(), flag ? "1" : "0", ini);
      report("[%s] update flag %d", app->exec.c_str(), flag);
    } else {
      report("[%s] do not found", app->exec.c_str());
    }
  }
  // Marks are cleared only after the loop above has read them for its flags.
  for (const auto& app : global_parser().applications) app->to_update = false;
}

void CPageProgress::copy_scripts() {
  CString copying;
  copying.LoadString(IDS_COPYING_FILES);
  set_text(IDC_PROGRESS_STATE, static_cast<const char*>(copying));
  set_text(IDC_PROGRESS_ESTIMATE, "");
  set_text(IDC_PROGRESS_SIZE, "");
  CWizard* sheet = wizard();
  if (!sheet) return;
  CInstHost* host = sheet->get_script_host();
  // The host needs the queue before any script runs, the engine's own included.
  host->set_file_queue(&queue_);
  // Every file the scripts replace is saved first; a resumed run goes on
  // with the backup its first part began.
  if (!backup_open()) report("Can't open the configuration backup");
  run_state& run = current_run();
  // Mode 8 skips the engine's own script. In other modes that script may set reload_needed; the
  // state is then saved and the wizard ends before the remaining scripts run.
  if (run.mode != 8) {
    if (update_application* engine = global_parser().find_application(0))
      host->update_application(*engine, "update.qis");
    if (run.reload_needed) {
      global_parser().save_state();
      // Left open-ended, so that the resumed run's records follow on.
      backup_suspend();
      end_wizard();
      return;
    }
  }
  trace_log::write(kLogName, "GetScriptHost::ExecuteCopyScripts() started");
  host->execute_scripts();
  // Closed before the exit test, so a script that asks to leave still ends with a finished backup.
  backup_close();
  if (host->exit_requested()) {
    trace_log::write(kLogName, "[exit_update] after copy script");
    end_wizard();
    return;
  }
  trace_log::write(kLogName, "GetScriptHost::ExecuteCopyScripts() finished");
  press_next();
  trace_log::write(kLogName, "CPageProgress::ExecuteCopyScripts() PSM_PRESSBUTTON");
}

LRESULT CPageProgress::OnWizardNext() {
  trace_log::write(kLogName, "CPageProgress::OnWizardNext()");
  // The order matters: a critical error wins over a pending restart.
  if (has_critical_error()) return IDD_PAGE_ERROR;
  if (current_run().restart_needed) return IDD_PAGE_RESTART;
  return IDD_PAGE_FINAL;
}
