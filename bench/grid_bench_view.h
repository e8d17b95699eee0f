// The view a grid benchmark opens a node in: a pop-up window that holds the
// grid's owner-data list view and reflects its notices, and answers the
// grid's owner questions with a section name and nothing else.
#pragma once

#include <commctrl.h>
#include <windows.h>

#include <string>

#include "grid/grid_ctrl.h"
#include "grid/grid_owner.h"
#include "ui/win_impl.h"

class bench_view : public win_impl, public grid_owner {
 public:
  explicit bench_view(std::string section) : section_(std::move(section)) {
    create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 1200, 800}, "view", nullptr, nullptr);
    grid.set_owner(this);
    list = CreateWindowExA(0, "SysListView32", "hb_log_data_grid",
                           WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 0, 0, 1200, 800, window,
                           reinterpret_cast<HMENU>(1002), nullptr, nullptr);
    grid.attach(list, false);
  }
  ~bench_view() override { DestroyWindow(window); }
  const char* section_name() override { return section_.c_str(); }
  IUnknown* node_unknown() override { return nullptr; }
  grid_header* header_bar() override { return nullptr; }

  grid_ctrl grid;
  HWND list = nullptr;

 private:
  std::string section_;
};
