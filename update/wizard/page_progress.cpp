// CPageProgress: its window, the start of the sequence (resume, general
// script, download list) and the download's reports.
#include "update/wizard/page_progress.h"

#include <commctrl.h>
#include <strings.h>

#include "update/core/error_list.h"
#include "update/files/file_set.h"
#include "update/parser/global_parser.h"
#include "update/script/inst_host.h"
#include "update/script/script_texts.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"
#include "update/transfer/proxy_auth_dlg.h"
#include "update/wizard/progress_ids.h"
#include "update/wizard/wizard.h"
#include "update/wizard/wizard_ids.h"

namespace {

// The whole word must match, in upper or lower case: "YES" and "True" count, while "on", "yes "
// with a blank and an empty text don't.
bool is_flag_word(const char* text) {
  for (const char* word : {"yes", "1", "true", "y"})
    if (strcasecmp(text, word) == 0) return true;
  return false;
}

// A missing key gives an empty string, so callers can't tell it from an empty value. Values longer
// than 511 characters are cut.
std::string flags_value(const char* key) {
  char value[512] = "";
  GetPrivateProfileStringA("Flags", key, "", value, sizeof value, settings().settings_path.c_str());
  return value;
}

void log_list(const std::string& heading, const CFileSet& list) {
  report("%s", heading.c_str());
  for (const std::string& item : list.items) report("  %s", item.c_str());
}

}  // namespace

IMPLEMENT_DYNAMIC(CPageProgress, CPageBase)

BEGIN_MESSAGE_MAP(CPageProgress, CPageBase)
ON_MESSAGE(kFileProgressMessage, OnFileProgress)
ON_MESSAGE(kFileCopyDoneMessage, OnFileCopyDone)
ON_MESSAGE(WM_TRANSFER_REPORT, OnTransferReport)
ON_MESSAGE(WM_PROGRESS_NEXT_STEP, OnNextStep)
ON_MESSAGE(WM_TRANSFER_ASK, OnTransferAsk)
ON_MESSAGE(WM_TRANSFER_CREDENTIALS, OnTransferCredentials)
ON_MESSAGE(WM_PROGRESS_START, OnStart)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPageProgress::CPageProgress() : CPageBase(IDD_PAGE_PROGRESS) {}

// The thread is stopped before the members go, as it works on downloader_. OnDestroy does the same
// when the window goes; this covers a page whose window was never made.
CPageProgress::~CPageProgress() {
  downloader_.stop_thread();
  destroy_loading_box();
}

BOOL CPageProgress::OnInitDialog() {
  CPageBase::OnInitDialog();
  CWizard* sheet = wizard();
  if (sheet && sheet->bold_font())
    SendDlgItemMessage(IDC_PROGRESS_TITLE, WM_SETFONT,
                       reinterpret_cast<WPARAM>(sheet->bold_font()), TRUE);
  bar_ = ::GetDlgItem(m_hWnd, IDC_PROGRESS_BAR);
  // The downloader and the queue need the page's window before the sequence starts, since their
  // messages come back to it.
  downloader_.window_to_notify = m_hWnd;
  queue_.set_window(m_hWnd);
  queue_.set_parser(&global_parser());
  queue_.set_working_folder(settings().download_dir.c_str());
  // Posted, so that the dialog is fully set up before OnStart runs, which may already move the
  // sheet on or end it.
  PostMessage(WM_PROGRESS_START);
  return TRUE;
}

void CPageProgress::OnCancel() {
  downloader_.stop_thread();
}

void CPageProgress::OnDestroy() {
  downloader_.stop_thread();
  destroy_loading_box();
  CPageBase::OnDestroy();
}

// The window is destroyed before its object. The reset makes a second call do nothing, which
// matters because end_wizard, OnDestroy and the destructor all come here.
void CPageProgress::destroy_loading_box() {
  if (!loading_box_) return;
  if (loading_box_->m_hWnd) loading_box_->DestroyWindow();
  loading_box_.reset();
}

// OnStart turns the sheet's buttons off, so Next is turned on again before it is pressed.
void CPageProgress::press_next() {
  CWizard* sheet = wizard();
  if (!sheet) return;
  sheet->SetWizardButtons(PSWIZB_NEXT);
  sheet->PressButton(PSBTN_NEXT);
}

void CPageProgress::end_wizard() {
  destroy_loading_box();
  if (CWizard* sheet = wizard()) sheet->EndDialog(IDOK);
}

void CPageProgress::set_text(int control, const std::string& text) {
  SetDlgItemText(control, text.c_str());
}

// The range is in kilobytes, as are the positions set later. Packed into 16 bits, 70000 would
// arrive as 4464.
void CPageProgress::set_bar_range(uint32_t kilobytes) {
  if (!bar_) return;
  // The 16-bit range would wrap beyond 65535 KB.
  if (kilobytes > 0xFFFF)
    ::SendMessageA(bar_, PBM_SETRANGE32, 0, static_cast<LPARAM>(kilobytes));
  else
    ::SendMessageA(bar_, PBM_SETRANGE, 0, MAKELPARAM(0, kilobytes));
}

void CPageProgress::set_bar_position(uint32_t kilobytes) {
  if (bar_) ::SendMessageA(bar_, PBM_SETPOS, kilobytes, 0);
}

// The order is fixed by what each step needs: resume reloads the description in which
// run_general_script looks for its script, and the download list is built after the script has
// run. With a critical error already reported, all of it is skipped and the wizard moves on.
LRESULT CPageProgress::OnStart(WPARAM, LPARAM) {
  if (has_critical_error()) {
    press_next();
    return 0;
  }
  const run_state& run = current_run();
  // The check's reports show in the loading box; the sequence goes on
  // beside it.
  if (run.mode == 7 && !run.invisible && !loading_box_) {
    loading_box_ = std::make_unique<CDialog>(IDD_LOADING, this);
    if (!loading_box_->Create(IDD_LOADING, this)) loading_box_.reset();
  }
  if (run.mode == 8) resume();
  // False means that the wizard has been ended, so nothing more may be done with the sheet.
  if (!run_general_script()) return 0;
  if (run.mode != 7) build_download_list();
  CWizard* sheet = wizard();
  if (sheet) {
    sheet->SetActivePage(this);
    sheet->SetWizardButtons(0);
  }
  // These two modes start no download thread and go straight to the next step. Mode 2 has its
  // download list built all the same, mode 7 has not.
  if (run.mode == 7 || run.mode == 2) {
    PostMessage(WM_PROGRESS_NEXT_STEP);
    return 0;
  }
  // The downloader's thread shares these fields, so they are read under its lock, which is let go
  // before the thread is started.
  EnterCriticalSection(&downloader_.lock);
  const uint32_t total = downloader_.total_size;
  LeaveCriticalSection(&downloader_.lock);
  set_bar_range(total / 1024);
  // If no thread starts, no report will come to move the sequence on, so the page posts the step
  // itself.
  if (!downloader_.start_thread()) PostMessage(WM_PROGRESS_NEXT_STEP);
  return 0;
}

// Rebuilds the state of an interrupted run. The description is loaded into an emptied parser and
// the application looked up before components are marked, either afresh by mark_updates or from
// the saved state. Both flags are read before they are removed at the end.
void CPageProgress::resume() {
  run_state& run = current_run();
  const std::string program = flags_value("UpdateProgram");
  // The program is replaced when both names are present; a run without a program of its own
  // doesn't take one from the flag.
  if (!program.empty() && !run.app_to_update.empty()) {
    report("[resume] program to update changed %s->%s", run.app_to_update.c_str(),
           program.c_str());
    run.app_to_update = program;
  }
  CUpdateParser& parser = global_parser();
  parser.clear();
  parser.load_file(run.description_name.c_str());
  parser.find_app();
  if (is_flag_word(flags_value("RescanOnRestart").c_str())) {
    report("[resume] RescanOnRestart - skip load state, update all existing and unactual");
    parser.mark_updates();
  } else {
    parser.load_state();
  }
  const char* ini = settings().settings_path.c_str();
  // A null value deletes the key, so the flags serve one resume and don't affect the next.
  WritePrivateProfileStringA("Flags", "UpdateProgram", nullptr, ini);
  WritePrivateProfileStringA("Flags", "RescanOnRestart", nullptr, ini);
}

// True means "go on", also when there is no script or no sheet to run it. When the script fails,
// the wizard is ended here and the caller must stop.
bool CPageProgress::run_general_script() {
  report("[progress] execute general script");
  update_script* script = global_parser().find_script("[Script]");
  CWizard* sheet = wizard();
  if (!script || !sheet) return true;
  if (sheet->get_script_host()->execute(widen(script->text.c_str()), "[Script]")) return true;
  end_wizard();
  return false;
}

void CPageProgress::build_download_list() {
  const bool stable = settings().stable;
  const char* current_key = stable ? kLastDownloadStableKey : kLastDownloadTestKey;
  const char* other_key = stable ? kLastDownloadTestKey : kLastDownloadStableKey;
  EnterCriticalSection(&downloader_.lock);
  // Tasks and total are emptied together, so that a list built again doesn't add to the sizes of
  // the former one.
  downloader_.tasks.clear();
  downloader_.total_size = 0;
  LeaveCriticalSection(&downloader_.lock);
  // The callbacks refer to locals of this method, such as current_key, so the log must not be kept
  // beyond the call that uses it.
  download_list_log log;
  log.restored = [&](const CFileSet& old_files, const CFileSet& other_files,
                     const CFileSet& reduced) {
    log_list(std::string("Restore from registry: setOldFiles content (") + current_key + "):",
             old_files);
    log_list(std::string("Restore from registry: setOtherFiles content(") + other_key + "):",
             other_files);
    log_list("Exclude other cfg files: setOldFiles content:", reduced);
    report("Building download list");
  };
  log.application = [](const update_application& app) {
    report("[%s] APP %d/%d/%d", app.exec.c_str(), app.found, app.to_update, app.up_to_date);
  };
  log.built = [](const CFileSet& new_files, const CFileSet& old_files) {
    report("Building download list done");
    // The two lists are written in modes 0 and 1; the line that the list is done is reported in
    // each mode.
    if (current_run().mode != 0 && current_run().mode != 1) return;
    log_list("Load new files: setNewFiles content:", new_files);
    log_list("Exclude new files: setOldFiles content:", old_files);
  };
  // The callback turns a component into a download task. The path buffer handed to add_task lives
  // on the stack, so its content is copied into the component before the callback returns.
  clean_download_folder(
      global_parser(),
      [&](update_component& component) {
        char local_path[MAX_PATH] = "";
        downloader_.add_task(component.file_name.c_str(), nullptr, component.size, local_path);
        component.local_path = local_path;
      },
      &log);
  EnterCriticalSection(&downloader_.lock);
  const uint32_t total = downloader_.total_size;
  LeaveCriticalSection(&downloader_.lock);
  set_text(IDC_PROGRESS_TITLE, load_text(IDS_DOWNLOADING_COMPONENTS));
  set_text(IDC_PROGRESS_ESTIMATE, load_text(IDS_CALCULATING_TIME));
  char size_text[256];
  // The loaded text is itself the format and has to take one int, the size in kilobytes: 5242880
  // bytes are given as 5120.
  snprintf(size_text, sizeof size_text, load_text(IDS_TOTAL_SIZE).c_str(),
           static_cast<int>(total / 1024));
  set_text(IDC_PROGRESS_SIZE, size_text);
  set_text(IDC_PROGRESS_STATE, "");
}

// The counters are read under the downloader's lock, so that position, rate and remainder belong
// together. In mode 7 the report goes to the loading box if that is open, and the bar and the
// estimate are left alone.
LRESULT CPageProgress::OnTransferReport(WPARAM, LPARAM lParam) {
  const auto* report = reinterpret_cast<const http_report*>(lParam);
  if (current_run().mode == 7 && loading_box_ && loading_box_->m_hWnd) {
    show_report(report, ::GetDlgItem(loading_box_->m_hWnd, IDC_LOADING_TEXT), nullptr);
  } else {
    EnterCriticalSection(&downloader_.lock);
    set_bar_position(downloader_.downloaded / 1024);
    // The unsigned difference stays right when the tick count wraps round to 0 during the
    // download.
    const DWORD elapsed = GetTickCount() - downloader_.start_tick;
    // Up to 10000 bytes the former estimate stays, as a rate from so little would jump about; the
    // second test avoids a division by zero. For example, 500000 bytes in 2000 ms are 250 per ms,
    // so 1000000 bytes left give 4000 ms.
    if (downloader_.received_in_run > 10000 && elapsed > 0) {
      const double rate = double(downloader_.received_in_run) / elapsed;
      const double left = (double(downloader_.total_size) - downloader_.downloaded) / rate;
      set_text(IDC_PROGRESS_ESTIMATE, estimate_text(left));
    }
    show_report(report, ::GetDlgItem(m_hWnd, IDC_PROGRESS_STATE), nullptr);
    LeaveCriticalSection(&downloader_.lock);
  }
  if (!report) return 0;
  if ((report->status == 6 || report->status == 7) && report->text)
    if (CWizard* sheet = wizard()) sheet->set_minimised_caption(report->text);
  // The step is run directly, not posted, and after the lock was released, so it isn't carried out
  // while the thread is kept waiting.
  if (report->severity == 1) OnNextStep(0, 0);
  return 0;
}

// A negative time, which arises when more was downloaded than the total, counts as 0; converting
// it to an unsigned type would be undefined. 3725000 ms give 1 hour, 2 minutes and 5 seconds.
// Leading units of zero are dropped by choosing a shorter format, and each format must take as
// many ints as it is given.
std::string CPageProgress::estimate_text(double milliseconds_left) {
  const auto ms = static_cast<unsigned long long>(milliseconds_left < 0 ? 0 : milliseconds_left);
  const int hours = static_cast<int>(ms / 3600000);
  const int minutes = static_cast<int>(ms / 60000 % 60);
  const int seconds = static_cast<int>(ms / 1000 % 60);
  char text[256];
  if (hours > 0)
    snprintf(text, sizeof text, load_text(IDS_ESTIMATE_HOURS).c_str(), hours, minutes, seconds);
  else if (minutes > 0)
    snprintf(text, sizeof text, load_text(IDS_ESTIMATE_MINUTES).c_str(), minutes, seconds);
  else
    snprintf(text, sizeof text, load_text(IDS_ESTIMATE_SECONDS).c_str(), seconds);
  return load_text(IDS_ESTIMATE_LEFT) + text;
}

// The message carries the string id in wParam and the message box flags in lParam, and its result
// is the button chosen. An invisible run shows nothing and answers 0, which is no button's id.
LRESULT CPageProgress::OnTransferAsk(WPARAM wParam, LPARAM lParam) {
  if (current_run().invisible) return 0;
  return AfxMessageBox(static_cast<UINT>(wParam), static_cast<UINT>(lParam));
}

// The prompt is modal to the page, and its result goes back to the sender as the message's answer.
LRESULT CPageProgress::OnTransferCredentials(WPARAM, LPARAM) {
  proxy_auth_dlg prompt;
  return prompt.run_modal(m_hWnd);
}
