// The column choosers over the caller's column list (a check list, or three
// lists of available, header and listed fields) and the view settings of
// the host's settings file. Used by the ChooseColumns and
// ChooseAdvancedSettings exports.
#pragma once

#include <string>

#include <afxcmn.h>
#include <afxwin.h>

#include "interfaces/cols_description.h"
#include "plugin_fw/mfc/check_list_box_ex.h"
#include "plugin_fw/mfc/help_dialog.h"

class CColumnsNewDlg : public CHelpDialog {
 public:
  CColumnsNewDlg(CWnd* parent, IColsDescription* columns);
  BOOL OnInitDialog() override;

  CCheckListBoxEx m_list;
  IColsDescription* m_columns;

 protected:
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void add_item(COLUMN_INFO* record, bool checked);
  void fill();
  void reset();
  void move(int from, int to);
  void update_buttons();
};

class CColumnsDlg : public CHelpDialog {
 public:
  CColumnsDlg(CWnd* parent, IColsDescription* columns);
  BOOL OnInitDialog() override;

  CListBox m_available;
  CListBox m_headers;
  CListBox m_listed;
  CToolBarCtrl m_headerBar;
  CToolBarCtrl m_listedBar;
  IColsDescription* m_columns;

 protected:
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void create_toolbar(CToolBarCtrl& bar, UINT id, int placeholder, int blank_command, int up, int down);
  void move_between(CListBox& from, CListBox& to);
  void move_within(CListBox& list, int step);
  void update_controls();
  void advanced();
};

class CColumnsAdvancedDlg : public CHelpDialog {
 public:
  explicit CColumnsAdvancedDlg(CWnd* parent);
  BOOL OnInitDialog() override;

  std::string m_settingsFile;  // "harbelt.ini" beside the host program

 protected:
  void OnOK() override;
};

// The host's settings file: beside "harbelt.exe", else "hb_log.exe", else
// the process's executable.
std::string host_settings_file();
