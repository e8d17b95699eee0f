// CWizard: the update wizard, a property sheet in wizard mode that carries
// the update or the restore page set, keeps the pages' common look (logo,
// bold titles, the "Settings..." button, compact layout), holds the run's
// one script host and ends the run on Finish or Cancel.
#pragma once

#include <string>
#include <vector>

#include "plugin_fw/mfc/help_property_sheet.h"

class CInstHost;
class CPageBase;

class CWizard : public CHelpPropertySheet {
  DECLARE_DYNAMIC(CWizard)
 public:
  CWizard();
  ~CWizard() override;

  // Appends the page to the owned list and to the sheet.
  void add_page(CPageBase* page);
  // 106, 107, 110, 109, 108, 111; in mode 8 the progress page starts.
  void add_update_pages();
  // 1004, 109, 108, 111.
  void add_restore_pages();

  // The run's script host, made with its engine on first use.
  CInstHost* get_script_host();
  void show_settings_button(bool show);
  // None (null or empty) clears it; a minimised sheet shows it at once.
  void set_minimised_caption(const char* text);
  // The update type page's description download has ended.
  void continue_after_description();

  HBITMAP logo() const { return logo_; }
  HFONT bold_font() const { return bold_font_; }
  const RECT& page_area() const { return page_area_; }
  HWND settings_button() const { return settings_button_; }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnWindowPosChanging(WPARAM wParam, LPARAM lParam);
  afx_msg void OnFinish();
  afx_msg void OnCancelButton();
  afx_msg void OnSettingsButton();
  DECLARE_MESSAGE_MAP()

 private:
  void compact_layout();
  void make_settings_button(const RECT& page, const RECT& back);
  void show_title();
  void delete_script_host();

  std::vector<CPageBase*> pages_;
  HWND settings_button_ = nullptr;
  std::string minimised_caption_;
  HICON big_icon_ = nullptr;
  HICON small_icon_ = nullptr;
  HBITMAP logo_ = nullptr;
  HFONT bold_font_ = nullptr;
  RECT page_area_{};
  bool settings_hidden_ = false;
  CInstHost* script_host_ = nullptr;
};

// The wizard page of a dialog id; null when the module has no such page.
CPageBase* make_wizard_page(UINT id);
