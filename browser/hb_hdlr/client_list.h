// The transfer server's list of connected bars: every window keeps the
// position it connected at; a disconnect leaves a NULL entry there and a
// reconnect appends the window again. Used by transfer_wnd.
#pragma once

#include <cstddef>
#include <vector>

#include <windows.h>

class client_list {
 public:
  static constexpr size_t growth_step = 100;

  // False for NULL or a handle that is not a window. A full list first
  // drops its NULL entries and the windows that are gone, so that bars
  // coming and going do not grow it without bound.
  bool add_client(HWND window);
  // Sets the last entry of the window to NULL; false when there is none.
  bool remove_client(HWND window);
  bool has_clients() const;
  bool is_client(HWND window) const;
  // Drops a window that is gone (its entry becomes NULL).
  void forget(HWND window) { remove_client(window); }

  const std::vector<HWND>& entries() const { return entries_; }
  size_t capacity() const { return entries_.capacity(); }

 private:
  void compact();

  std::vector<HWND> entries_;
};
