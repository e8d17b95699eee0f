// The toolbar's model: its buttons with their states and data, the strings
// they show and the images of its bitmaps.
#include <algorithm>

#include "commctrl/toolbar.h"
#include "win/resources.h"

namespace hb::cc::tb {
namespace {

// Toolbar bitmaps paint their background in this grey, which the toolbar
// shows as the button face: here it becomes the images' transparent colour.
constexpr COLORREF kBitmapBackground = RGB(192, 192, 192);
constexpr int kMaxStringResource = 4097;

// A record's iString is a string index below 65536 and a text pointer above.
bool is_string_index(INT_PTR s) {
  return s >= 0 && s < 0x10000;
}

void store_text(button& b, INT_PTR s) {
  b.string = kNoString;
  b.text.clear();
  b.own_text = false;
  if (is_string_index(s)) {
    b.string = static_cast<int>(s);
  } else if (s > 0) {
    b.text = reinterpret_cast<LPCSTR>(s);
    b.own_text = true;
  }
}

// Copies up to `count` images of a bitmap into a strip of exactly `count`
// images on the background grey; the strip is blank where the bitmap has no
// image (or where there is no bitmap).
HBITMAP make_strip(const toolbar& tb, HBITMAP source, int count) {
  int w = tb.bitmap.cx * count, h = tb.bitmap.cy;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP strip = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(dc, strip);
  RECT all{0, 0, w, h};
  cc::fill(dc, all, kBitmapBackground);
  if (source) {
    BITMAP bm{};
    GetObjectA(source, sizeof bm, &bm);
    HDC src = CreateCompatibleDC(screen);
    HGDIOBJ old_src = SelectObject(src, source);
    BitBlt(dc, 0, 0, std::min(w, static_cast<int>(bm.bmWidth)),
           std::min(h, static_cast<int>(bm.bmHeight)), src, 0, 0, SRCCOPY);
    SelectObject(src, old_src);
    DeleteDC(src);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return strip;
}

}  // namespace

int index_of_command(const toolbar& tb, int command) {
  for (size_t i = 0; i < tb.buttons.size(); ++i)
    if (!is_separator(tb.buttons[i]) && tb.buttons[i].command == command)
      return static_cast<int>(i);
  return -1;
}

std::string button_text(const toolbar& tb, const button& b) {
  if (is_separator(b)) return {};
  if (b.own_text) return b.text;
  if (b.string >= 0 && b.string < static_cast<int>(tb.strings.size()))
    return tb.strings[static_cast<size_t>(b.string)];
  return {};
}

BOOL add_buttons(toolbar& tb, int count, const TBBUTTON* records) {
  // Records of another size would be read at the wrong offsets.
  if (tb.record_size != sizeof(TBBUTTON) || count < 0 || (count > 0 && !records)) return FALSE;
  for (int i = 0; i < count; ++i) {
    const TBBUTTON& r = records[i];
    button b;
    b.image = r.iBitmap;
    b.command = r.idCommand;
    b.state = r.fsState;
    b.style = r.fsStyle;
    b.data = r.dwData;
    store_text(b, r.iString);
    tb.buttons.push_back(std::move(b));
  }
  layout(tb);
  InvalidateRect(tb.hwnd, nullptr, TRUE);
  return TRUE;
}

int add_bitmap(toolbar& tb, int count, const TBADDBITMAP* from) {
  // The platform's own standard bitmaps are not part of this layer.
  if (count <= 0 || !from || from->hInst == HINST_COMMCTRL) return -1;
  HBITMAP loaded = nullptr;
  HBITMAP source = nullptr;
  if (!from->hInst) {
    source = reinterpret_cast<HBITMAP>(from->nID);
  } else {
    loaded = LoadBitmapA(from->hInst, MAKEINTRESOURCEA(from->nID));
    source = loaded;
  }
  if (!tb.images) {
    tb.images = ImageList_Create(tb.bitmap.cx, tb.bitmap.cy, ILC_COLOR32 | ILC_MASK, count, 4);
    if (!tb.images) {
      if (loaded) DeleteObject(loaded);
      return -1;
    }
  }
  int first = ImageList_GetImageCount(tb.images);
  // A bitmap that cannot be had still adds its images, blank, so that the
  // buttons keep their image room.
  HBITMAP strip = make_strip(tb, source, count);
  ImageList_AddMasked(tb.images, strip, kBitmapBackground);
  DeleteObject(strip);
  if (loaded) DeleteObject(loaded);
  layout(tb);
  InvalidateRect(tb.hwnd, nullptr, TRUE);
  return first;
}

int add_strings(toolbar& tb, HINSTANCE instance, LPARAM from) {
  int first = static_cast<int>(tb.strings.size());
  if (instance) {
    std::string buf(kMaxStringResource, '\0');
    int n = LoadStringA(instance, LOWORD(from), buf.data(), kMaxStringResource);
    if (n <= 0) return -1;
    buf.resize(static_cast<size_t>(n));
    tb.strings.push_back(std::move(buf));
  } else {
    auto* p = reinterpret_cast<LPCSTR>(from);
    if (!p || !*p) return -1;
    // A list of texts, each ended by a NUL, the list by a second one.
    for (; *p; p += std::char_traits<char>::length(p) + 1) tb.strings.emplace_back(p);
  }
  layout(tb);
  InvalidateRect(tb.hwnd, nullptr, TRUE);
  return first;
}

BOOL set_bitmap_size(toolbar& tb, int cx, int cy) {
  // The images keep the size they were made with.
  if (tb.images || cx <= 0 || cy <= 0) return FALSE;
  tb.bitmap = SIZE{cx, cy};
  layout(tb);
  InvalidateRect(tb.hwnd, nullptr, TRUE);
  return TRUE;
}

BOOL set_state(toolbar& tb, int command, BYTE state) {
  int i = index_of_command(tb, command);
  if (i < 0) return FALSE;
  button& b = tb.buttons[static_cast<size_t>(i)];
  BYTE old = b.state;
  b.state = state;
  if (!(state & TBSTATE_ENABLED)) {
    if (tb.hot == i) tb.hot = -1;
    if (tb.held == i) {
      tb.held = -1;
      if (GetCapture() == tb.hwnd) ReleaseCapture();
    }
  }
  if ((old ^ state) & TBSTATE_HIDDEN) {
    layout(tb);
    InvalidateRect(tb.hwnd, nullptr, TRUE);
  } else if (old != state) {
    invalidate_button(tb, i);
  }
  return TRUE;
}

LRESULT get_state(const toolbar& tb, int command) {
  int i = index_of_command(tb, command);
  return i < 0 ? -1 : tb.buttons[static_cast<size_t>(i)].state;
}

BOOL enable_button(toolbar& tb, int command, bool enable) {
  int i = index_of_command(tb, command);
  if (i < 0) return FALSE;
  BYTE s = tb.buttons[static_cast<size_t>(i)].state;
  return set_state(tb, command,
                   static_cast<BYTE>(enable ? (s | TBSTATE_ENABLED) : (s & ~TBSTATE_ENABLED)));
}

BOOL get_button(const toolbar& tb, int index, TBBUTTON* out) {
  if (!out || index < 0 || index >= static_cast<int>(tb.buttons.size())) return FALSE;
  const button& b = tb.buttons[static_cast<size_t>(index)];
  *out = TBBUTTON{};
  out->iBitmap = b.image;
  out->idCommand = b.command;
  out->fsState = b.state;
  out->fsStyle = b.style;
  out->dwData = b.data;
  out->iString = b.own_text ? reinterpret_cast<INT_PTR>(b.text.c_str()) : b.string;
  return TRUE;
}

LRESULT set_button_info(toolbar& tb, int id, const TBBUTTONINFOA* in) {
  // A width of one's own is not served: refuse it rather than ignore it.
  if (!in || in->cbSize != sizeof(TBBUTTONINFOA) || (in->dwMask & TBIF_SIZE)) return FALSE;
  int i = (in->dwMask & TBIF_BYINDEX) ? id : index_of_command(tb, id);
  if (i < 0 || i >= static_cast<int>(tb.buttons.size())) return FALSE;
  button& b = tb.buttons[static_cast<size_t>(i)];
  if (in->dwMask & TBIF_LPARAM) b.data = in->lParam;
  if (in->dwMask & TBIF_IMAGE) b.image = in->iImage;
  if (in->dwMask & TBIF_COMMAND) b.command = in->idCommand;
  bool relayout = false;
  if (in->dwMask & TBIF_STYLE) {
    relayout = b.style != in->fsStyle;
    b.style = in->fsStyle;
  }
  if (in->dwMask & TBIF_TEXT) {
    b.string = kNoString;
    b.own_text = in->pszText != nullptr;
    b.text = in->pszText ? in->pszText : "";
    relayout = true;
  }
  if (in->dwMask & TBIF_STATE) set_state(tb, b.command, in->fsState);
  if (relayout) {
    layout(tb);
    InvalidateRect(tb.hwnd, nullptr, TRUE);
  } else {
    invalidate_button(tb, i);
  }
  return TRUE;
}

LRESULT get_button_info(const toolbar& tb, int id, TBBUTTONINFOA* out) {
  if (!out || out->cbSize != sizeof(TBBUTTONINFOA)) return -1;
  int i = (out->dwMask & TBIF_BYINDEX) ? id : index_of_command(tb, id);
  if (i < 0 || i >= static_cast<int>(tb.buttons.size())) return -1;
  const button& b = tb.buttons[static_cast<size_t>(i)];
  if (out->dwMask & TBIF_LPARAM) out->lParam = b.data;
  if (out->dwMask & TBIF_IMAGE) out->iImage = b.image;
  if (out->dwMask & TBIF_COMMAND) out->idCommand = b.command;
  if (out->dwMask & TBIF_STATE) out->fsState = b.state;
  if (out->dwMask & TBIF_STYLE) out->fsStyle = b.style;
  if (out->dwMask & TBIF_SIZE) out->cx = static_cast<WORD>(b.rect.right - b.rect.left);
  if (out->dwMask & TBIF_TEXT) cc::copy_text(button_text(tb, b), out->pszText, out->cchText);
  return i;
}

void free_images(toolbar& tb) {
  if (tb.images) ImageList_Destroy(tb.images);
  tb.images = nullptr;
}

}  // namespace hb::cc::tb
