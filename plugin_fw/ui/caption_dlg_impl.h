// caption_dlg_impl: a dialog with a white caption band above its template's
// controls: an icon, a bold title and a normal text. The band is laid out
// when the dialog opens; the window grows by its height and every control
// moves down by it. Used by the content plug-ins' rule assistants.
#pragma once

#include <string>

#include <windows.h>

#include "ui/dlg_impl.h"

class caption_dlg_impl : public dlg_impl {
 public:
  explicit caption_dlg_impl(int template_id) : dlg_impl(template_id) {}
  ~caption_dlg_impl() override;

  // The opening steps, then the band laid out.
  LRESULT on_init_dialog() override;
  LRESULT on_paint() override;

  void set_title(const char* text) { title = text ? text : ""; }
  void set_text(const char* text) { text_line = text ? text : ""; }
  // The icon group of module at 32x32; the dialog owns the icon made.
  void set_icon(HINSTANCE module, const char* name);

  // The band and its parts, in client coordinates.
  RECT band{}, icon_rect{}, title_rect{}, text_rect{};

 protected:
  void layout_band();
  void paint_band(HDC dc);

  std::string title, text_line;
  HICON icon = nullptr;
  HFONT font = nullptr;       // the dialog's
  HFONT bold_font = nullptr;  // ours
};
