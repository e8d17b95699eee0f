// The filter editor as a person uses it: one field's rule switched on, its
// value chosen in hb_cmn's address chooser, then OK (or cancel at once).
#pragma once

#include <windows.h>

#include "hb_input.h"

namespace logtest {

class filter_editor_script {
 public:
  // field: the caption of the field to switch on; null takes the first row.
  explicit filter_editor_script(const char* field = nullptr, bool confirm = true)
      : field_(field), script_([this, confirm](HWND d, int) { return act(d, confirm); }) {}

 private:
  bool act(HWND d, bool confirm);

  const char* field_;
  bool switched_ = false, clicked_ = false, chosen_ = false, pressed_ = false;
  hbtest::modal_script script_;
};

}  // namespace logtest
