// CIPAddrCtl: the IP address entry of four octet fields with dots between
// them (window class "IPAddr"), and CIPAddrEdit, one octet field with its
// keyboard. Used by the address chooser; any dialog may name the class.
#pragma once

#include <afxwin.h>

#include "ipaddr/ipaddr_record.h"

class CIPAddrCtl;

class CIPAddrEdit : public CEdit {
 public:
  CIPAddrCtl* m_owner = nullptr;
  int m_index = 0;  // 0 to 3

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // False when the character was dealt with here and must not be edited.
  bool on_char(UINT ch);
  void on_key_down(UINT key, LPARAM flags);
  void on_kill_focus();
  // After an edit: three characters with the caret at the end complete the field.
  void after_edit();
  bool caret_at_end() const;
  int text_length() const;
};

class CIPAddrCtl : public CWnd {
 public:
  CIPAddrCtl();
  ~CIPAddrCtl() override;
  // Whether a creation parameter names a live control object.
  static bool IsControl(const void* object);

  BYTE m_allowWildcards = 0;
  CIPAddrEdit m_fields[4];
  CRect m_fieldRects[4];
  CRect m_dotRects[3];
  BOOL m_enabled = TRUE;
  BOOL m_readOnly = FALSE;
  BOOL m_noValidation = FALSE;
  // Made by the class's procedure for a window that came without an object.
  bool m_ownedByWindow = false;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The field of index 0 to 3 takes the focus, its text selected or not.
  void FocusField(int index, bool select);
  // The octet of a field in 0..255, else corrected to the nearest bound,
  // selected and focused; true when it was valid or checks are off.
  bool CheckOctet(int index);
  // WM_COMMAND with the control's id and code to the parent.
  void NotifyParent(WORD code);

 protected:
  void PostNcDestroy() override;

 private:
  int on_create(CREATESTRUCTA* create);
  void layout(int width, int height);
  void paint();
  BOOL erase(HDC dc);
  void enable(BOOL enabled);
  LRESULT get_address(BOOL report, ipaddr_record* record);
  LRESULT set_address(const ipaddr_record* record);
  void set_read_only(BOOL read_only);
};

// Registers "IPAddr" anew (an older registration goes first), and removes it.
void register_ipaddr_class(HINSTANCE instance);
void unregister_ipaddr_class(HINSTANCE instance);
