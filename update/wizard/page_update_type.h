// CPageUpdateType: the update set's first page. It greets the user, fetches
// the run's update description, loads it, detects the installed
// applications, runs the description's "[ScriptInit]" and hands over to the
// progress page; in the modes that need no user it starts at once. It also
// performs /makeinfo.
#pragma once

#include <memory>

#include "update/transfer/file_downloader.h"
#include "update/wizard/page_base.h"

class CPageUpdateType : public CPageBase {
  DECLARE_DYNAMIC(CPageUpdateType)
 public:
  CPageUpdateType();
  ~CPageUpdateType() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  // Stops the description download.
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // 1: the description must be fetched before the page can be left; 0: it
  // has been (or the mode needs none).
  int phase() const { return phase_; }

 protected:
  afx_msg LRESULT OnTransferReport(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTransferAsk(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTransferCredentials(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void start_description_download();
  void make_description();
  // Next, once the sheet is ready for it (the page may still be opening).
  void press_next();
  void destroy_loading_box();
  // Loads the description, detects and marks; runs "[ScriptInit]". The
  // next page's id, or -1 when the wizard ended.
  LRESULT load_description();

  file_downloader downloader_;
  std::unique_ptr<CDialog> loading_box_;
  int phase_ = 1;
};
