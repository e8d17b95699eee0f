// A static icon control of a dialog that paints its 32 x 32 icon with
// per-pixel transparency, blended onto the dialog's background.
#pragma once

#include <memory>

#include "ui/alpha_image.h"
#include "ui/win_impl.h"

// Replaces the control's image: wparam = icon module, lparam = RT_GROUP_ICON name.
constexpr UINT XPICON_SET_ICON = 382;

class xpicon_ctrl : public win_impl {
 public:
  xpicon_ctrl() = default;
  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  LRESULT on_paint() override;

  // As message 382, without repainting.
  void set_icon(HMODULE icon_module, LPCSTR name);

  // Subclasses every icon static of the dialog made from the template; their
  // images come from the icon module (the static's icon is cleared without
  // one). False when the template cannot be loaded.
  static bool attach_dialog_icons(HWND dialog, HINSTANCE resource_instance, LPCSTR template_name,
                                  HMODULE icon_module);

  // Null while the control shows the static's own icon.
  std::unique_ptr<alpha_image_list> images;
};
