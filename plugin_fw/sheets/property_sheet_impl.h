// property_sheet_impl: one modal PropertySheetA run of the plug-ins' settings
// sheets on the base library's window class: the sheet window is attached
// while it runs, centred over its parent when the first page shows (kept on
// the work area), and its in-memory pages all get the largest page's size.
#pragma once

#include <string>
#include <vector>

#include <commctrl.h>
#include <windows.h>

#include "ui/win_impl.h"

class page_impl;

class property_sheet_impl : public win_impl {
 public:
  property_sheet_impl();

  void on_attach() override {}
  // Centres the sheet at the first PSN_SETACTIVE a page passes on.
  LRESULT on_reflected_notify(NMHDR* header, int* handled) override;
  // The result of PropertySheetA: 1 after OK, 0 after Cancel, -1 when the
  // sheet could not be shown.
  virtual int run(HWND parent);

  // The sheet's pages: a page from its template resource of instance, or
  // from a writable template in memory that the caller keeps.
  void add_page(page_impl& page, HINSTANCE instance);
  void add_page(page_impl& page, DLGTEMPLATE* in_memory);
  void set_caption(const char* caption);

  PROPSHEETHEADERA header{};
  std::vector<PROPSHEETPAGEA> pages;
  std::string caption;
  bool centred = false;

 private:
  static int CALLBACK sheet_callback(HWND hwnd, UINT message, LPARAM lparam);
  void centre_over_parent();
};
