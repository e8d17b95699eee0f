// What the property sheet and wizard tests share: pages that log the
// notifications they hear and answer as their rules say, and a sheet run
// by a script of steps through the dialog handler.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <hb_input.h>
#include <hb_recording.h>
#include <hb_testing.h>

#include "propsheet_ids.h"

namespace sheettest {

inline HINSTANCE module() { return GetModuleHandleA(nullptr); }

// What a page answers; every notification it hears goes to the log as
// "<name> <notification>".
struct page_rules {
  std::string name;
  LRESULT set_active = 0, kill_active = FALSE, apply = PSNRET_NOERROR;
  LRESULT wiz_back = 0, wiz_next = 0, wiz_finish = 0;
  DWORD wizard_buttons = 0;  // set on PSN_SETACTIVE when not 0
};

inline std::vector<std::string>& events() {
  static std::vector<std::string> log;
  return log;
}

inline const char* notification_name(UINT code) {
  switch (code) {
    case PSN_SETACTIVE: return "setactive";
    case PSN_KILLACTIVE: return "killactive";
    case PSN_APPLY: return "apply";
    case PSN_RESET: return "reset";
    case PSN_HELP: return "help";
    case PSN_WIZBACK: return "wizback";
    case PSN_WIZNEXT: return "wiznext";
    case PSN_WIZFINISH: return "wizfinish";
  }
  return "other";
}

inline LRESULT answer_of(const page_rules& r, UINT code) {
  switch (code) {
    case PSN_SETACTIVE: return r.set_active;
    case PSN_KILLACTIVE: return r.kill_active;
    case PSN_APPLY: return r.apply;
    case PSN_WIZBACK: return r.wiz_back;
    case PSN_WIZNEXT: return r.wiz_next;
    case PSN_WIZFINISH: return r.wiz_finish;
  }
  return 0;
}

// The pages' procedure: its rules come as the record's lParam at
// WM_INITDIALOG; the Stop button ends the sheet with 7.
inline INT_PTR CALLBACK page_proc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
  auto* rules = reinterpret_cast<page_rules*>(GetWindowLongPtrA(page, DWLP_USER));
  if (msg == WM_INITDIALOG) {
    auto* psp = reinterpret_cast<const PROPSHEETPAGEA*>(lp);
    rules = reinterpret_cast<page_rules*>(psp->lParam);
    SetWindowLongPtrA(page, DWLP_USER, psp->lParam);
    events().push_back(rules->name + " init");
    return TRUE;
  }
  if (!rules) return FALSE;
  if (msg == WM_COMMAND && LOWORD(wp) == IDC_PAGE_STOP) {
    EndDialog(GetParent(page), 7);
    return TRUE;
  }
  if (msg == WM_HELP) {
    events().push_back(rules->name + " help " + std::to_string(reinterpret_cast<HELPINFO*>(lp)->iCtrlId));
    return TRUE;
  }
  if (msg != WM_NOTIFY) return FALSE;
  auto* n = reinterpret_cast<const PSHNOTIFY*>(lp);
  EXPECT_EQ(n->hdr.hwndFrom, GetParent(page));
  EXPECT_EQ(n->hdr.idFrom, 0u);
  events().push_back(rules->name + " " + notification_name(n->hdr.code));
  if (n->hdr.code == PSN_SETACTIVE && rules->wizard_buttons) PropSheet_SetWizButtons(GetParent(page), rules->wizard_buttons);
  SetWindowLongPtrA(page, DWLP_MSGRESULT, answer_of(*rules, n->hdr.code));
  return TRUE;
}

inline PROPSHEETPAGEA resource_page(int id, page_rules* rules) {
  PROPSHEETPAGEA p{};
  p.dwSize = sizeof p;
  p.hInstance = module();
  p.pszTemplate = MAKEINTRESOURCEA(id);
  p.pfnDlgProc = page_proc;
  p.lParam = reinterpret_cast<LPARAM>(rules);
  return p;
}

// A page template in memory: one label, the caption "Memory".
inline std::vector<WORD> memory_template() {
  std::vector<WORD> t;
  auto dword = [&t](DWORD v) {
    t.push_back(LOWORD(v));
    t.push_back(HIWORD(v));
  };
  auto text = [&t](const char* s) {
    while (*s) t.push_back(static_cast<WORD>(*s++));
    t.push_back(0);
  };
  dword(DS_SETFONT | WS_CHILD | WS_CAPTION);
  dword(0);
  t.push_back(1);
  for (WORD v : {0, 0, 160, 60}) t.push_back(v);
  t.push_back(0);  // menu
  t.push_back(0);  // class
  text("Memory");
  t.push_back(8);
  text("MS Shell Dlg");
  if (t.size() % 2) t.push_back(0);  // items start on a DWORD
  dword(WS_CHILD | WS_VISIBLE | SS_LEFT);
  dword(0);
  for (WORD v : {7, 7, 140, 8}) t.push_back(v);
  t.push_back(0xFFFF);  // id -1
  t.push_back(0xFFFF);
  t.push_back(0x0082);  // static
  text("Built in memory.");
  t.push_back(0);
  return t;
}

inline PROPSHEETHEADERA sheet_header(std::vector<PROPSHEETPAGEA>& pages, DWORD flags = 0) {
  PROPSHEETHEADERA h{};
  h.dwSize = sizeof h;
  h.dwFlags = PSH_PROPSHEETPAGE | flags;
  h.hInstance = module();
  h.pszCaption = "Guard Options";
  h.nPages = static_cast<UINT>(pages.size());
  h.ppsp = pages.data();
  return h;
}

using step = std::function<void(HWND sheet)>;

// Runs the sheet with each step done when its loop is idle; a sheet still
// open after the last step ends with -2. Returns PropertySheetA's answer.
inline INT_PTR run_sheet(const PROPSHEETHEADERA& header, std::vector<step> steps) {
  HbTestReset(HB_RESET_INPUT);  // no click of an earlier sheet makes a double click
  hbtest::modal_script script([&](HWND sheet, int n) {
    if (n < static_cast<int>(steps.size())) {
      steps[static_cast<size_t>(n)](sheet);
      return true;
    }
    EndDialog(sheet, -2);
    return false;
  });
  return PropertySheetA(&header);
}

inline HWND current_page(HWND sheet) { return PropSheet_GetCurrentPageHwnd(sheet); }

inline void click_button(HWND sheet, int id) { HbInputClickWindow(GetDlgItem(sheet, id), VK_LBUTTON); }

inline void click_tab(HWND sheet, int index) {
  HWND tab = PropSheet_GetTabControl(sheet);
  RECT r{};
  (void)TabCtrl_GetItemRect(tab, index, &r);
  POINT p = hbtest::screen_point(tab, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  HbInputClick(VK_LBUTTON, p.x, p.y);
}

// A key with modifiers held, queued for the sheet's loop.
inline void key(UINT vkey, unsigned modifiers = hbtest::no_modifiers) {
  if (modifiers & hbtest::with_ctrl) HbInputKey(VK_CONTROL, TRUE);
  if (modifiers & hbtest::with_shift) HbInputKey(VK_SHIFT, TRUE);
  HbInputKeyPress(vkey);
  if (modifiers & hbtest::with_shift) HbInputKey(VK_SHIFT, FALSE);
  if (modifiers & hbtest::with_ctrl) HbInputKey(VK_CONTROL, FALSE);
}

inline std::string text_of(HWND h) { return hbtest::text_of(h); }

}  // namespace sheettest
