// The pane dialog's update map: one updater per item and one for the trash
// window, built from the panes as they are.
#include "interfaces/panebar.h"
#include "pane_bar_wnd.h"

void pane_bar_wnd::clear_update_map() {
  if (updaters_.empty()) return;
  trace_.trace("Clearing update map", nullptr, true);
  while (!updaters_.empty()) updaters_.pop_back();
}

void pane_bar_wnd::build_update_map() {
  trace_.trace("Building update map", nullptr, true);
  if (!side_bar_ || SendMessageA(side_bar_, PANEBAR_GET_PANE_COUNT, 0, 0) < 1) return;
  clear_update_map();
  int i = 0;
  bool first_pane = true;
  for (LPARAM pane = SendMessageA(side_bar_, PANEBAR_GET_FIRST_PANE, 0, 0); pane;
       pane = SendMessageA(side_bar_, PANEBAR_GET_NEXT_PANE, static_cast<WPARAM>(pane), 0)) {
    const auto handle = static_cast<WPARAM>(pane);
    const int count = static_cast<int>(SendMessageA(side_bar_, PANEBAR_GET_BUTTON_COUNT, handle, 0));
    LPARAM button = SendMessageA(side_bar_, PANEBAR_GET_FIRST_BUTTON, handle, 0);
    for (int j = 0; button && j < count; ++j, ++i) {
      auto* condition = new state_holder_and;
      condition->watch(&connected_);
      bool needs_host = false;
      if (j == 0) {
        condition->watch(first_pane ? &ads_present_ : &ac_present_);
      } else if (i <= 6) {
        condition->watch(&ads_blocking_);
        needs_host = i == 5;
      } else {
        condition->watch(&ac_blocking_);
        needs_host = j == count - 2;
      }
      if (needs_host)
        updaters_.push_back(std::make_unique<pane_bar_esu_ex>(condition, side_bar_, button, browser_));
      else
        updaters_.push_back(std::make_unique<pane_bar_esu>(condition, side_bar_, button));
      button = SendMessageA(side_bar_, PANEBAR_GET_NEXT_BUTTON, handle, button);
    }
    first_pane = false;
  }
  auto* connected_only = new state_holder_and;
  connected_only->watch(&connected_);
  updaters_.push_back(std::make_unique<wnd_esu>(connected_only, trash_.window));
}

void pane_bar_wnd::update_items(bool force) {
  connected_ = transfer_->connection().server_missing() ? 0 : 1;
  ads_blocking_ = data[0] != 0 ? 1 : 0;
  ac_blocking_ = data[1] != 0 ? 1 : 0;
  for (auto it = updaters_.rbegin(); it != updaters_.rend(); ++it) {
    if (force)
      (*it)->force_update();
    else
      (*it)->update();
  }
}
