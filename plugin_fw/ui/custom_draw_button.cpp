// custom_draw_button: the caption, themed or classic painting, the mark and
// the focus rectangle.
#include "plugin_fw/ui/custom_draw_button.h"

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kPushButtonPart = 1;  // BP_PUSHBUTTON
enum push_button_state { normal = 1, hot = 2, pressed = 3, disabled = 4, defaulted = 5 };
constexpr int kMaxCaption = 100;

// The caption as a wide string; nothing when it is not valid text, which is
// then drawn the classic way instead of failing the paint.
std::optional<std::vector<WCHAR>> wide_caption(const char* caption) {
  int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, caption, -1, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::vector<WCHAR> wide(static_cast<size_t>(length));
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, caption, -1, wide.data(), length) != length)
    return std::nullopt;
  return wide;
}

int themed_state(UINT state, bool hot_now, bool is_default) {
  if (state & ODS_SELECTED) return pressed;
  if (hot_now) return hot;
  if (state & ODS_DISABLED) return disabled;
  if (is_default) return defaulted;
  return normal;
}

}  // namespace

LRESULT custom_draw_button::on_reflected_message(MSG* parent_message, int* handled) {
  if (!parent_message || parent_message->message != WM_DRAWITEM)
    return win_impl::on_reflected_message(parent_message, handled);
  draw_guarded(reinterpret_cast<const DRAWITEMSTRUCT*>(parent_message->lParam));
  if (handled) *handled = 1;
  return TRUE;
}

bool custom_draw_button::draw_themed(const DRAWITEMSTRUCT* item, const char* caption,
                                     const RECT& caption_rect) {
  const theme_api& api = themes ? *themes : theme_api::instance();
  if (!api.themes_active || !api.OpenThemeData) return false;
  auto wide = wide_caption(caption);
  if (!wide) return false;
  HTHEME theme = api.OpenThemeData(window, u"button");
  if (!theme) return false;
  // The style cannot tell: BS_OWNERDRAW shares its low bit with BS_DEFPUSHBUTTON.
  bool is_default = (item->itemState & ODS_DEFAULT) != 0;
  if (!is_default) {
    LRESULT default_id = SendMessageA(GetParent(window), DM_GETDEFID, 0, 0);
    is_default = HIWORD(default_id) == DC_HASDEFID && LOWORD(default_id) == GetDlgCtrlID(window);
  }
  int state = themed_state(item->itemState, (item->itemState & kOdsHotLight) != 0, is_default);
  api.DrawThemeBackground(theme, item->hDC, kPushButtonPart, state, &item->rcItem, nullptr);
  api.DrawThemeText(theme, item->hDC, kPushButtonPart, state, wide->data(), -1,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0, &caption_rect);
  api.CloseThemeData(theme);
  return true;
}

void custom_draw_button::draw_classic(const DRAWITEMSTRUCT* item, const char* caption,
                                      RECT caption_rect) {
  UINT frame = DFCS_BUTTONPUSH;
  if (item->itemState & ODS_DISABLED) frame |= DFCS_INACTIVE;
  if (item->itemState & kOdsHotLight) frame |= DFCS_HOT;
  if (item->itemState & ODS_SELECTED) {
    frame |= DFCS_PUSHED;
    OffsetRect(&caption_rect, 1, 1);
  }
  RECT r = item->rcItem;
  DrawFrameControl(item->hDC, &r, DFC_BUTTON, frame);
  UINT flags = DST_PREFIXTEXT | ((item->itemState & ODS_DISABLED) ? DSS_DISABLED : 0);
  DrawStateA(item->hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(caption), 0, caption_rect.left,
             caption_rect.top, caption_rect.right - caption_rect.left,
             caption_rect.bottom - caption_rect.top, flags);
}

void custom_draw_button::draw_guarded(const DRAWITEMSTRUCT* item) noexcept {
  try {
    draw(item);
  } catch (...) {
  }
}

void custom_draw_button::draw(const DRAWITEMSTRUCT* item) {
  if (!item) return;
  char text[kMaxCaption + 1] = {};
  GetWindowTextA(window, text, kMaxCaption);
  std::string caption = text;
  while (!caption.empty() && caption.back() == '^') caption.pop_back();

  HDC dc = item->hDC;
  HGDIOBJ old_font =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0)));
  RECT measured{0, 0, 0, 0};
  DrawTextA(dc, caption.c_str(), -1, &measured, DT_CALCRECT | DT_SINGLELINE);
  const RECT& whole = item->rcItem;
  int width = measured.right - measured.left, height = measured.bottom - measured.top;
  int left = (whole.left + whole.right - width) / 2 - get_arrow_width() / 2;
  int top = (whole.top + whole.bottom - height) / 2;
  RECT caption_rect{left, top, left + width, top + height};

  int old_mode = SetBkMode(dc, TRANSPARENT);
  if (!draw_themed(item, caption.c_str(), caption_rect))
    draw_classic(item, caption.c_str(), caption_rect);
  draw_arrow(dc, &caption_rect, !(item->itemState & ODS_DISABLED));
  if (item->itemState & ODS_FOCUS) {
    RECT focus = whole;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(dc, &focus);
  }
  SetBkMode(dc, old_mode);
  if (old_font) SelectObject(dc, old_font);
}
