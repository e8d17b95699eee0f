// CCheckListBoxEx's item drawing: the check image in a square at the left,
// then the text, selection colours and the focus frame.
#include "plugin_fw/mfc/check_list_box_ex.h"

namespace {

// Paints one item at a time from its record and the draw request: background, check image, text,
// then the frame. DrawItem settles focus, selection and the disabled state first, and image_for
// and the colours follow from them. The colours are system colour indices, looked up at each
// paint. What is selected into the caller's device context is put back before returning.
struct item_colors {
  int back;
  int text;
};

}  // namespace

// A null record, a check disabled for this item and a disabled control all give the no-check
// image, whatever the checked state is.
int CCheckListBoxEx::image_for(const check_item_record* record, bool item_enabled) const {
  if (record && record->check_enabled && item_enabled)
    return record->checked ? checked_image_ : unchecked_image_;
  return no_check_image_;
}

void CCheckListBoxEx::DrawItem(LPDRAWITEMSTRUCT item) {
  // An item number of -1 means the list is empty, so there is no text or record to draw.
  if (!item || item->itemID == static_cast<UINT>(-1)) return;
  const int index = static_cast<int>(item->itemID);
  HDC dc = item->hDC;
  const RECT& r = item->rcItem;
  const int height = r.bottom - r.top;
  // With left 0 and height 16 the text area starts at 19, and the text itself 2 further on, at 21.
  RECT text_rect{r.left + height + 3, r.top, r.right, r.bottom};

  const bool shows_focus = show_selection_without_focus || ::GetFocus() == m_hWnd;
  const bool selected = shows_focus && (item->itemState & ODS_SELECTED);
  const bool focus_drawing = shows_focus && (item->itemAction & ODA_FOCUS);
  const bool disabled = (item->itemState & ODS_DISABLED) || !::IsWindowEnabled(m_hWnd);

  item_colors colors{COLOR_WINDOW, disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT};
  if (selected && focus_drawing)
    colors = {COLOR_ACTIVECAPTION, disabled ? COLOR_GRAYTEXT : COLOR_CAPTIONTEXT};

  HGDIOBJ old_font = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  ::FillRect(dc, &r, ::GetSysColorBrush(colors.back));

  // The first paint of an item makes its record, so an item nobody has set shows as enabled and
  // checked.
  check_item_record* record = record_of(index);
  int image = image_for(record, !disabled);
  if (image >= 0) {
    // The 11-pixel image is centred in the left square: left 0 and height 16 give (2 + 18) / 2 - 6
    // = 4, so it covers x 4 to 14.
    int x = (r.left + 2 + r.left + height + 2) / 2 - 6;
    int y = (r.top + r.bottom) / 2 - 6;
    ImageList_Draw(images_.GetSafeHandle(), image, dc, x, y, ILD_TRANSPARENT);
  }

  CString text;
  GetText(index, text);
  int old_mode = ::SetBkMode(dc, TRANSPARENT);
  COLORREF old_color = ::SetTextColor(dc, ::GetSysColor(colors.text));
  RECT inner = text_rect;
  inner.left += 2;
  ::DrawTextA(dc, text, -1, &inner, DT_VCENTER | DT_SINGLELINE);
  ::SetTextColor(dc, old_color);
  ::SetBkMode(dc, old_mode);

  if (selected || focus_drawing) {
    HGDIOBJ old_pen = ::SelectObject(dc, ::GetStockObject(WHITE_PEN));
    // Rectangle fills its inside with the current brush; without the null brush it would cover the
    // text just drawn.
    HGDIOBJ old_brush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, text_rect.left, text_rect.top, text_rect.right, text_rect.bottom);
    ::SelectObject(dc, old_brush);
    ::SelectObject(dc, old_pen);
    ::DrawFocusRect(dc, &text_rect);
  }
  ::SelectObject(dc, old_font);
}
