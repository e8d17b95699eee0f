// host_ctrl: the site entries of a host_list in a report list view, a row
// per entry in name order (its lParam the entry): the "Host" column and the
// entry's summary beside it.
#pragma once

#include <string>
#include <vector>

#include <commctrl.h>
#include <windows.h>

#include "host_config.h"
#include "ui/win_impl.h"

class host_ctrl : public win_impl {
 public:
  ~host_ctrl() override;
  void set_list(host_list* list) { hosts = list; }
  // Subclasses the template's list view, fills it and selects the first row.
  bool attach_list(HWND list);

  // -1 puts the row before the next entry in name order (last when none);
  // the new row becomes the only selected one.
  int insert_row(host_config* entry, int row = -1);
  // The entry's row made the only selected one, or -1.
  int select_row(const host_config* entry);
  bool delete_row(const host_config* entry, int row = -1);
  host_config* entry_of_row(int row) const;
  // Writes the row's summary again after its entry changed.
  void update_row(int row);
  int row_of(const host_config* entry) const;
  int row_count() const;
  // The selected rows, first to last.
  std::vector<int> selected_rows() const;

 private:
  host_list* hosts = nullptr;
  HIMAGELIST images = nullptr;  // the site icons 102 and 115; every row shows the first
};

// An entry's summary: "AX:No, JS:Yes" for every item whose state is not 0,
// in item order; "qqq" for no entry.
std::string host_summary(const host_config* entry);
