// The item state updaters and their condition.
#include "state_updater.h"

#include "interfaces/panebar.h"

// Enables or disables side bar items and a window as their conditions change. update() compares
// the current value with last_ and pushes only on a difference, while force_update() skips the
// comparison. Each push() shows the value and ends with remember(), so the next comparison is with
// what was last shown. An updater owns its condition and deletes it.
bool state_holder_and::get() {
  for (const long* value : values_)
    if (*value == 0) return false;
  return true;
}

// The first update always pushes.
state_updater::state_updater(state* condition)
    : condition_(condition), last_(!condition->get()) {}

state_updater::~state_updater() {
  delete condition_;
}

void state_updater::update() {
  if (changed()) push();
}

void state_updater::force_update() {
  push();
}

bool state_updater::changed() {
  return value() != last_;
}

bool state_updater::value() {
  return condition_->get();
}

void state_updater::remember() {
  last_ = value();
}

void pane_bar_esu::push() {
  panebar_button_info info{};
  info.mask = BUTTON_INFO_STATE;
  // The state is read first so that only the enabled bit changes and the others, such as the check
  // mark, survive.
  SendMessageA(side_bar_, PANEBAR_GET_BUTTON_INFO, button_, reinterpret_cast<LPARAM>(&info));
  info.mask = BUTTON_INFO_STATE;
  if (value())
    info.state |= 1;
  else
    info.state &= ~1;
  SendMessageA(side_bar_, PANEBAR_SET_BUTTON_INFO, button_, reinterpret_cast<LPARAM>(&info));
  remember();
}

bool pane_bar_esu_ex::changed() {
  // Evaluated once and kept, so that push() and remember() use the very value compared here. The
  // browser is asked for a host only when the condition holds.
  cached_ = condition_->get() && browser_->get_current_host(nullptr, 0) != 0;
  return cached_ != last_;
}

void wnd_esu::push() {
  EnableWindow(window_, value() ? TRUE : FALSE);
  UpdateWindow(window_);
  remember();
}
