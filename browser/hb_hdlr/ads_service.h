// What the plug-in manager asks of the banner blocker: its three switches
// and its dialogs. Bound to the banner blocker's service interface by the
// plug-in object; tests give their own.
#pragma once

#include <windows.h>

class ads_service {
 public:
  virtual ~ads_service() = default;
  virtual bool get_ad_block() = 0;
  virtual bool get_string_block() = 0;
  virtual bool get_size_block() = 0;
  virtual void set_ad_block(bool on) = 0;
  virtual void set_string_block(bool on) = 0;
  virtual void set_size_block(bool on) = 0;
  virtual void commit() = 0;
  virtual void open_dialog(HWND parent) = 0;
  virtual void open_sizes_dialog(HWND parent) = 0;
  virtual void open_trusted_sites_dialog(HWND parent) = 0;
  virtual void add_trusted_server(const char* host) = 0;
};
