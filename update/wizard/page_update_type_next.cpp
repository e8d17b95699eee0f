// CPageUpdateType's Next: the connection check, the error page, the
// download still to do, then the description, the detection and
// "[ScriptInit]" before the progress page.
#include "base/trace_log.h"
#include "update/core/error_list.h"
#include "update/parser/global_parser.h"
#include "update/script/inst_host.h"
#include "update/script/script_texts.h"
#include "update/settings/run_state.h"
#include "update/transfer/internet_session.h"
#include "update/wizard/page_history.h"
#include "update/wizard/page_update_type.h"
#include "update/wizard/wizard.h"
#include "update/wizard/wizard_ids.h"

LRESULT CPageUpdateType::OnWizardNext() {
  const run_state& run = current_run();
  if ((run.mode == 0 || run.mode == 1) && !open_internet())
    report_critical("Can't setup connection to the Internet");
  destroy_loading_box();
  // Only critical entries count: every step logs through the list.
  if (has_critical_error()) {
    history_push(IDD_PAGE_UPDATE_TYPE);
    return IDD_PAGE_ERROR;
  }
  if (run.mode == 3) {
    if (CWizard* sheet = wizard()) sheet->EndDialog(IDOK);
    return -1;
  }
  if (phase_ == 1) {
    // The download's end presses Next again.
    start_description_download();
    return -1;
  }
  history_push(IDD_PAGE_UPDATE_TYPE);
  if (has_critical_error()) return IDD_PAGE_ERROR;
  return load_description();
}

LRESULT CPageUpdateType::load_description() {
  CUpdateParser& parser = global_parser();
  parser.clear();
  parser.load_file(current_run().description_name.c_str());
  parser.find_app();
  parser.mark_updates();
  CWizard* sheet = wizard();
  update_script* init = parser.find_script("[ScriptInit]");
  if (init && sheet) {
    CInstHost* host = sheet->get_script_host();
    host->execute(widen(init->text.c_str()), "[ScriptInit]");
    if (host->exit_requested()) {
      trace_log::write("qupdate.log", "[exit_update] after main script");
      sheet->EndDialog(IDOK);
      return -1;
    }
  }
  return IDD_PAGE_PROGRESS;
}
