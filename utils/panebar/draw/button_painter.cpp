// draw_manager::draw_button: one toolbar button's row (focus, text, icon or mark).
#include "draw/draw_manager.h"
#include "draw/point_font.h"
#include "panes/xptoolbar_button.h"
#include "style/explorer_bar_info.h"

namespace {

// The image list and index of the button's icon, or a null list for none.
const alpha_image_list* icon_of(const xptoolbar_button& b, const alpha_image_list* images,
                                const alpha_image_list* check, const alpha_image_list* radio,
                                int* index) {
  // A button with has_look() uses two neighbouring images, the second for the checked state: image
  // 4 when unchecked, 5 when checked.
  if (b.info_mask & BUTTON_INFO_IMAGE) {
    *index = b.get_image() + (b.has_look() && b.checked() ? 1 : 0);
    return images;
  }
  // Without an image of its own, such a button shows a shared mark, index 0 unchecked and 1
  // checked. Other buttons get no icon.
  if (!b.has_look()) return nullptr;
  *index = b.checked() ? 1 : 0;
  return (b.style & 2) ? radio : check;
}

}  // namespace

int draw_manager::draw_button(xptoolbar_button& b, const RECT& R, const paint_context& ctx) {
  if (!ctx.style) return 0;
  HDC dc = ctx.dc;
  const int i = b.effective_indent();
  RECT text{R.left + i + 35, R.top, R.right - 5, R.bottom};
  // At least 16 pixels, the size of the shared marks, so a button with little text still gets a
  // focus box of useful height.
  const int h = b.get_height() > 16 ? b.get_height() : 16;
  const int row_height = R.bottom - R.top;
  const int middle = (R.top + R.bottom) / 2;

  if ((ctx.keyboard_mode & 1) && b.has_focus()) {
    // The box is centred on the row and reaches 2 pixels beyond h on both sides: in a row from 0
    // to 30 with h = 16 it runs from 5 to 25.
    RECT focus{R.left + i + 10, middle - h / 2 - 2, R.right - 5 + 2, middle + h / 2 + 2};
    DrawFocusRect(dc, &focus);
  }

  // DT_VCENTER works only with DT_SINGLELINE, so this wrapped text is placed by moving its
  // rectangle. A row of 30 with h = 20 moves it down by 5, plus half of line_height at the top.
  text.top += (row_height - h) / 2 + b.line_height / 2;
  text.bottom += (row_height - h) / 2;
  const task_style& t = ctx.style->task_style;
  COLORREF colour;
  int style_bits = 0;
  // The disabled state is tested first, so a disabled button keeps the grey text even while it is
  // hot.
  if (!b.enabled()) {
    colour = GetSysColor(COLOR_GRAYTEXT);
  } else if (b.is_hot()) {
    colour = t.hot_text_colour.colorref();
    style_bits = t.hot_font_style;
  } else {
    colour = t.text_colour.colorref();
  }
  // The font comes from the header style, with extra style bits only for a hot button. It is made
  // for this one call and has to be deselected before it is deleted.
  HFONT font = make_caption_point_font(dc, ctx.style->header_style, style_bits);
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, colour);
  DrawTextA(dc, b.text.c_str(), -1, &text, DT_WORDBREAK | DT_VCENTER);
  SelectObject(dc, old);
  DeleteObject(font);

  if (ctx.images) {
    int index = 0;
    const alpha_image_list* list = icon_of(b, ctx.images, check_marks_, radio_marks_, &index);
    const RECT icon{R.left + i + 12, R.top + b.line_height / 2, R.right, R.bottom};
    if (list)
      alpha_image_list::draw(dc, list, index, icon,
                             b.enabled() ? ALPHA_VCENTER : ALPHA_VCENTER | ALPHA_GREY);
  }
  return 0;
}
