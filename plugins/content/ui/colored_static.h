// colored_static: a static text painted in a colour and font of its own,
// over its dialog's background, with an optional black frame. Used by the
// "Policy Settings" dialog for its "Blue" and "Gray" legend words.
#pragma once

#include <windows.h>

#include "ui/win_impl.h"

class colored_static : public win_impl {
 public:
  colored_static();
  void set_colour(COLORREF value);

  LRESULT on_paint() override;
  LRESULT on_erase_bkgnd(HDC) override { return 1; }

  COLORREF colour;
  HFONT font;
  bool frame = false;
};
