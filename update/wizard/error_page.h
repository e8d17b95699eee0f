// CErrorPage: the wizard page that lists the run's critical errors in a link
// list; its "online form" link opens the support form. The page is also a
// win_impl over its own window, so that the list's owner-draw messages are
// reflected to the list.
#pragma once

#include "ui/win_impl.h"
#include "update/wizard/hlink_list.h"
#include "update/wizard/page_base.h"

// Where the support form lies unless "Pages" SupportForm names another.
constexpr const char* kDefaultSupportForm = "https://www.quellor.example/support/";

class CErrorPage : public CPageBase, public win_impl {
  DECLARE_DYNAMIC(CErrorPage)
 public:
  CErrorPage();

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  // Clears the error list, so that the step repeated starts without errors.
  LRESULT OnWizardBack() override;
  // Stays.
  LRESULT OnWizardNext() override;

  hlink_list& list() { return list_; }

 protected:
  afx_msg void OnSupportForm();
  DECLARE_MESSAGE_MAP()

 private:
  void fill_list();
  hlink_list list_;
};
