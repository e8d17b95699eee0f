// custom_draw_button: an owner-drawn push button that paints itself when its
// parent reflects WM_DRAWITEM: with the visual style when one is active,
// else the classic way, then an optional mark beside the caption. The base of
// the statistics pane's menu button.
#pragma once

#include <windows.h>

#include "plugin_fw/util/theme_api.h"
#include "ui/win_impl.h"

// The owner-draw state of a button under the mouse.
constexpr UINT kOdsHotLight = 0x0040;

class custom_draw_button : public win_impl {
 public:
  LRESULT on_reflected_message(MSG* parent_message, int* handled) override;

  // Paints the button from the owner-draw record.
  virtual void draw(const DRAWITEMSTRUCT* item);
  // draw() as the reflected WM_DRAWITEM calls it: no exception leaves it for
  // the window procedure; the button then keeps what it showed.
  void draw_guarded(const DRAWITEMSTRUCT* item) noexcept;
  // A mark right of the caption rectangle; none by default.
  virtual void draw_arrow(HDC dc, const RECT* caption, bool enabled) {}
  // Room the caption leaves for the mark (the caption moves left by half).
  virtual int get_arrow_width() { return 0; }

  // The visual-style functions; the process's table unless a test names
  // another.
  const theme_api* themes = nullptr;

 private:
  bool draw_themed(const DRAWITEMSTRUCT* item, const char* caption, const RECT& caption_rect);
  void draw_classic(const DRAWITEMSTRUCT* item, const char* caption, RECT caption_rect);
};
