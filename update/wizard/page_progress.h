// CPageProgress: the update set's working page. It resumes an update after
// the engine replaced itself, runs the description's general script,
// downloads the selected components with a bar and a time estimate, runs
// the engine's own copy script and the install scripts, and chooses the
// last page. It drives itself by messages it posts to itself and that the
// downloader and the file task queue send it.
#pragma once

#include <memory>
#include <string>

#include "update/files/file_task_queue.h"
#include "update/transfer/file_downloader.h"
#include "update/wizard/page_base.h"

// The page's own steps.
constexpr UINT WM_PROGRESS_NEXT_STEP = WM_USER + 8;
constexpr UINT WM_PROGRESS_START = WM_USER + 11;

class CPageProgress : public CPageBase {
  DECLARE_DYNAMIC(CPageProgress)
 public:
  CPageProgress();
  ~CPageProgress() override;

  BOOL OnInitDialog() override;
  LRESULT OnWizardNext() override;
  // Stops the download.
  void OnCancel() override;

  // The estimate's text for the milliseconds left.
  static std::string estimate_text(double milliseconds_left);

 protected:
  afx_msg LRESULT OnFileProgress(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFileCopyDone(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTransferReport(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNextStep(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTransferAsk(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTransferCredentials(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStart(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  // Restores the interrupted update's description and selection.
  void resume();
  // False when the general script failed and the wizard ended.
  bool run_general_script();
  void build_download_list();
  void copy_scripts();
  void record_check();
  void press_next();
  void end_wizard();
  // A 16-bit range where it fits, a 32-bit one beyond.
  void set_bar_range(uint32_t kilobytes);
  void set_bar_position(uint32_t kilobytes);
  void set_text(int control, const std::string& text);
  void destroy_loading_box();

  file_downloader downloader_;
  file_task_queue queue_;
  std::unique_ptr<CDialog> loading_box_;
  HWND bar_ = nullptr;
};
