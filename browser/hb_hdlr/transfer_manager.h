// What the transfer server asks of the plug-in manager that owns it: the
// settings behind the states, the flags and lists of the pushes, and the
// dialogs. Implemented by wb_plugin_manager; used by transfer_wnd.
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>

#include "data_owner.h"
#include "interfaces/browser_transfer.h"

class transfer_manager {
 public:
  virtual ~transfer_manager() = default;

  virtual void refresh_states() = 0;
  virtual bool block_changed(HWND sender, uint32_t value, int index) = 0;
  virtual bool store_block_value(HWND sender, uint32_t value, int index) = 0;
  // host null: the bar no longer shows a page of a host.
  virtual void set_active_host(HWND sender, const char* host) = 0;
  // Entries 4-15 of the bar's own record when its host has a site entry;
  // false otherwise.
  virtual bool client_block(HWND window, uint32_t (&block)[transfer_state_count]) = 0;
  virtual bool ads_present() const = 0;
  virtual bool ac_present() const = 0;
  // The manager's copy of the block, whose on_data_change hands the states
  // to the plug-ins, and through which the dialogs are asked for.
  virtual plugin_data_transfer& sink() = 0;

  void push_client_to_update(HWND window);

  bool update_all = false;
  bool refresh = false;
  std::vector<HWND> clients_to_update;
};

// The state index a bar's message is about, with the changed index the
// manager keeps: -1 when none is being handled.
int changed_index();
void set_changed_index(int index);
// The window the plug-ins' dialogs are owned by.
HWND dialog_parent();
void set_dialog_parent(HWND window);
