// The property sheet's state and the steps its files share: the pages and
// their templates, the sheet window and its buttons, page switching and the
// notifications to the pages. Used by the propsheet_*.cpp files only.
#pragma once

#include <set>
#include <string>
#include <vector>

#include <commctrl.h>

#include "dialog/dialog_internal.h"

namespace hb::cc::sheet {

struct page {
  PROPSHEETPAGEA psp{};  // the caller's record, copied; WM_INITDIALOG carries it
  hb::dlg::dialog_template tmpl;
  std::string title;
  HWND hwnd = nullptr;  // created when first shown
};

struct sheet_state {
  PROPSHEETHEADERA header{};
  bool wizard = false;
  std::vector<page> pages;
  std::string caption;
  HWND hwnd = nullptr, tab = nullptr;
  RECT page_area{};  // where the pages sit, in the sheet's client area
  int current = -1;
  std::set<HWND> changed;  // pages that reported changes not yet applied
  DWORD wizard_buttons = PSWIZB_BACK | PSWIZB_NEXT;
};

// Reads the header and its pages; false when something is missing or bad.
bool load(const PROPSHEETHEADERA& header, sheet_state* s);

// The sheet's dialog template (caption, font of the first page) as bytes,
// which the PSCB_PRECREATE callback may change.
std::vector<unsigned char> sheet_template(const sheet_state& s);

// Creates the tab control and the buttons and sizes the sheet to hold the
// largest page.
void build(sheet_state& s);
// Shows the wizard's buttons as its flags say.
void show_wizard_buttons(sheet_state& s);
// Enables Apply while a page has changes.
void update_apply(sheet_state& s);

// Sends a PSN_* notification from the sheet to a page; returns the answer.
LRESULT notify_page(sheet_state& s, HWND page, UINT code, LPARAM lparam = 0);
// Makes page `index` the current one: PSN_KILLACTIVE to the current page
// (TRUE keeps it), then PSN_SETACTIVE to the new one, created on first show.
// A page answering -1 is passed over in `direction` (+1/-1), or refused
// when the direction is 0. False when the current page stays. A tab click
// has asked the current page already.
bool switch_to(sheet_state& s, int index, int direction, bool ask_current = true);
// Shows a page without asking the current one (after a failed apply).
void show_page(sheet_state& s, int index);
// The page whose template is named by a resource id or, for a template in
// memory, its address; -1 when none.
int page_with_template(const sheet_state& s, LRESULT name);

// The buttons' actions.
void press_ok(sheet_state& s);
bool apply(sheet_state& s, bool closing);
void press_cancel(sheet_state& s);
void wizard_step(sheet_state& s, UINT code, int direction);
void wizard_finish(sheet_state& s);

// The sheet window's dialog procedure and its keys.
INT_PTR CALLBACK sheet_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
bool sheet_keys(HWND hwnd, MSG* msg);
sheet_state* state_of(HWND sheet);

}  // namespace hb::cc::sheet
