// The host's "Options" sheet filled with a plug-in's option pages, shown by
// the plug-ins when the host asks for their options.
#pragma once

#include <windows.h>

// What the options sheet needs of the plug-in that owns the pages.
class options_owner {
 public:
  // An interface of the plug-in by its identifier, or null.
  virtual void* get_local_interface(GUID id) = 0;
  // The sheet closed with OK: the plug-in applies its new settings (0).
  virtual void on_options_accepted(int reserved) = 0;

 protected:
  ~options_owner() = default;
};

// Shows the sheet when the host runtime is there and lets the user change
// settings, and the owner provides option pages (each a CHelpPropertyPage,
// deleted through delete_page once the sheet has closed). first_page -1
// keeps the first page.
void show_options_sheet(options_owner* owner, HWND parent, int first_page);
