// hilighted_static: an information box in the tooltip colours with a black
// frame, an optional icon at its left, a bold title and a word-wrapped
// text; with auto-height the window takes the height the box needs.
#pragma once

#include <string>

#include <windows.h>

#include "ui/win_impl.h"

class hilighted_static : public win_impl {
 public:
  ~hilighted_static() override;
  // A new box window in parent over rect.
  bool create_box(HWND parent, const RECT& rect, int id);
  void set_title(const std::string& text);
  // Replaces the text and recomputes the box.
  void set_text(const std::string& text);
  void set_icon(HICON icon_handle) { icon = icon_handle; }

  LRESULT on_paint() override;
  LRESULT on_erase_bkgnd(HDC) override { return 1; }

  bool auto_height = true;
  static constexpr int kMargin = 2;

 private:
  void fonts();
  // The box's height for the window's width.
  int needed_height();

  std::string title, text;
  HICON icon = nullptr;
  HFONT normal = nullptr;
  HFONT bold = nullptr;
};
