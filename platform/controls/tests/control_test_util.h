// The parent of the control tests: the test kit's recording parent, which
// also answers WM_MEASUREITEM for owner-drawn controls with the height the
// test chose plus the item's data.
#pragma once

#include <vector>

#include "hb_input.h"
#include "hb_recording.h"
#include "windows.h"
#include <hb_testing.h>
#include "win/controls.h"
#include "win/dialog.h"

namespace ctest {

using hbtest::make_control;
using hbtest::recording;
using hbtest::text_of;

inline HWND make_parent(UINT item_height = 20) {
  HWND parent = hbtest::make_parent();
  recording().answer(WM_MEASUREITEM, [item_height](HWND, UINT, WPARAM, LPARAM lparam, LRESULT* result) {
    auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
    mi->itemHeight = item_height + static_cast<UINT>(mi->itemData);
    *result = TRUE;
    return true;
  });
  return parent;
}

// The codes of the notifications the parent got (WM_COMMAND, WM_HSCROLL, WM_VSCROLL).
inline std::vector<int> codes(UINT msg = WM_COMMAND) { return recording().codes(msg); }

// The owner-draw requests the parent got, oldest first.
inline std::vector<DRAWITEMSTRUCT> draws() {
  std::vector<DRAWITEMSTRUCT> out;
  for (const auto& m : recording().received(WM_DRAWITEM)) out.push_back(m.as<DRAWITEMSTRUCT>());
  return out;
}

}  // namespace ctest
