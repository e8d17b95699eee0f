// The item state updaters: each watches a few of the pane dialog's values
// and enables or disables one side bar item (or the trash window) when
// their combined value changes. The dialog owns them in its update map.
#pragma once

#include <vector>

#include <windows.h>

#include "ibrowser.h"

class state {
 public:
  virtual ~state() = default;
  virtual bool get() = 0;
};

// True when every watched value is nonzero (true when none is watched).
// The values belong to the dialog.
class state_holder_and : public state {
 public:
  void watch(const long* value) { values_.push_back(value); }
  bool get() override;

 private:
  std::vector<const long*> values_;
};

class state_updater {
 public:
  explicit state_updater(state* condition);
  virtual ~state_updater();
  state_updater(const state_updater&) = delete;
  state_updater& operator=(const state_updater&) = delete;

  // Pushes when the value changed.
  virtual void update();
  // Pushes always.
  virtual void force_update();
  virtual bool changed();
  virtual bool value();
  virtual void remember();

 protected:
  // Shows the value; then remember().
  virtual void push() = 0;
  state* condition_;
  bool last_;
};

// An item of the side bar: the enabled bit of its state.
class pane_bar_esu : public state_updater {
 public:
  pane_bar_esu(state* condition, HWND side_bar, LPARAM button)
      : state_updater(condition), side_bar_(side_bar), button_(button) {}

 protected:
  void push() override;

 private:
  HWND side_bar_;
  LPARAM button_;
};

// An item that also needs a page with a host.
class pane_bar_esu_ex : public pane_bar_esu {
 public:
  pane_bar_esu_ex(state* condition, HWND side_bar, LPARAM button, ibrowser* browser)
      : pane_bar_esu(condition, side_bar, button), browser_(browser) {}
  bool changed() override;
  bool value() override { return cached_; }
  void remember() override { last_ = cached_; }

 private:
  ibrowser* browser_;
  bool cached_ = false;
};

// A window: enabled by the value and repainted at once.
class wnd_esu : public state_updater {
 public:
  wnd_esu(state* condition, HWND window) : state_updater(condition), window_(window) {}

 protected:
  void push() override;

 private:
  HWND window_;
};
