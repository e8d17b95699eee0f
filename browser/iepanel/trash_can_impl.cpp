// The trash can's drop handling, its hand-over to the banner blocker and
// its painting.
#include "trash_can_impl.h"

#include <cstring>
#include <string>

#include "bar_settings.h"
#include "interfaces/browser_transfer.h"
#include "interfaces/panebar.h"
#include "module_state.h"
#include "ui/alpha_image.h"

namespace {

// Accepts text dropped on the window, passes it to another process and paints the window.
// DragEnter decides the effect that DragOver and Drop report later; Drop fetches the text, checks
// its size, looks for the receiver's window and leaves the rest to hand_over, which copies the
// text into a named section and sends a message. Refusals appear as message boxes. Painting takes
// its colours from the module's shared metrics, refreshed from the side bar if one is set.
std::string string_of(int id) {
  char text[256] = {};
  LoadStringA(bar_instance(), id, text, sizeof text);
  return text;
}

}  // namespace

trash_can_impl::trash_can_impl() {
  // RegisterDragDrop needs OLE initialized on its thread. The destructor makes the matching call,
  // so the object must be created and destroyed on the same thread.
  OleInitialize(nullptr);
  format_.cfFormat = CF_TEXT;
  format_.ptd = nullptr;
  format_.dwAspect = DVASPECT_CONTENT;
  format_.lindex = -1;
  format_.tymed = TYMED_HGLOBAL;
}

trash_can_impl::~trash_can_impl() {
  OleUninitialize();
}

void trash_can_impl::on_attach() {
  win_impl::on_attach();
  // Registration needs the window handle, so it happens here and not in the constructor. OLE holds
  // a reference until on_destroy revokes it.
  RegisterDragDrop(window, static_cast<IDropTarget*>(this));
  icon_ = LoadIconA(bar_instance(), MAKEINTRESOURCEA(trash_icon_id));
}

LRESULT trash_can_impl::on_create(CREATESTRUCTA* cs) {
  // The font is copied byte by byte between two types, which works only while both have the same
  // size and layout; the assertion guards the size.
  static_assert(sizeof(LOGFONTA) == sizeof(panebar_logfont));
  std::memcpy(&caption_font_, &module_metrics().caption_font, sizeof caption_font_);
  EnableWindow(window, FALSE);
  return win_impl::on_create(cs);
}

LRESULT trash_can_impl::on_destroy() {
  RevokeDragDrop(window);
  return win_impl::on_destroy();
}

IUnknown* trash_can_impl::find_interface(REFIID iid) {
  if (iid == IID_IDropTarget) return static_cast<IDropTarget*>(this);
  return nullptr;
}

HRESULT trash_can_impl::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  // The effect is kept because DragOver gets no data object to ask again.
  effect_ = data && data->QueryGetData(&format_) == S_OK ? trash_effect_link : 0;
  if (effect) *effect = effect_;
  return S_OK;
}

HRESULT trash_can_impl::DragOver(DWORD, POINTL, DWORD* effect) {
  if (effect) *effect = effect_;
  return S_OK;
}

void trash_can_impl::refuse(const char* text, const char* caption) {
  MessageBoxA(window, text, caption, MB_OK);
}

HRESULT trash_can_impl::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  STGMEDIUM medium{};
  if (!data || data->GetData(&format_, &medium) != S_OK) {
    if (effect) *effect = effect_;
    return S_OK;
  }
  const SIZE_T size = GlobalSize(medium.hGlobal);
  const std::string caption = string_of(148);
  // Both refusals below leave this value in place, so they return failure without setting it
  // themselves.
  HRESULT result = E_INVALIDARG;
  // The size is that of the memory block and not of the text: 524287 bytes pass, 524288 are
  // refused.
  if (size == 0 || size >= trash_block_limit) {
    refuse(string_of(147).c_str(), caption.c_str());
  } else if (HWND receiver = FindWindowA(trash_target_class, trash_target_title); !receiver) {
    refuse(string_of(146).c_str(), caption.c_str());
  } else {
    const auto* text = static_cast<const char*>(GlobalLock(medium.hGlobal));
    result = text ? hand_over(receiver, text, size) : E_INVALIDARG;
    if (text) GlobalUnlock(medium.hGlobal);
  }
  // Every path after a successful GetData comes through here, so the medium is released once,
  // whether the text was handed over or refused.
  ReleaseStgMedium(&medium);
  if (result == S_OK && effect) *effect = effect_;
  return result;
}

HRESULT trash_can_impl::hand_over(HWND receiver, const char* text, SIZE_T size) {
  // For a name already in use this call still returns a valid handle, and only GetLastError tells
  // the difference. It must be read before another call changes it.
  HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      static_cast<DWORD>(size), trash_section_name);
  // A section of that name that exists already is another process's: the
  // text is not written into it.
  if (section && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(section);
    section = nullptr;
  }
  if (!section) {
    refuse("Can't create memory mapped file", "Trash Bar");
    return E_INVALIDARG;
  }
  auto* view = static_cast<char*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, size));
  if (!view) {
    refuse("Can't lock memory mapped file", "Trash Bar");
    CloseHandle(section);
    return E_INVALIDARG;
  }
  // The text always ends inside the view, even from a block without NUL.
  const size_t length = strnlen(text, size - 1);
  std::memcpy(view, text, length);
  view[length] = '\0';
  UnmapViewOfFile(view);
  // SendMessageA returns only when the receiver has handled the message, so the section exists for
  // all that time. Closing it before would take the text away; closing it afterwards lets the next
  // drop create the name anew.
  SendMessageA(receiver, trash_message, 0, reinterpret_cast<LPARAM>(section));
  CloseHandle(section);
  return S_OK;
}

LRESULT trash_can_impl::on_paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  paint(dc);
  EndPaint(window, &ps);
  return 0;
}

LRESULT trash_can_impl::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  // This message brings its own device context in wparam, so the same painting runs without
  // BeginPaint.
  if (message == WM_PRINTCLIENT) {
    paint(reinterpret_cast<HDC>(wparam));
    return 0;
  }
  return win_impl::process_message(message, wparam, lparam);
}

void trash_can_impl::paint(HDC dc) {
  if (side_bar_ && IsWindow(side_bar_)) {
    panebar_metrics metrics{};
    metrics.mask = METRICS_FONT | METRICS_LINK | METRICS_GREY | METRICS_BODY;
    SendMessageA(side_bar_, PANEBAR_GET_METRICS, reinterpret_cast<WPARAM>(&metrics), 0);
    store_metrics(metrics);
  }
  // Colours are read at each paint, whereas the caption font stays the copy made in on_create.
  const bar_metrics& shared = module_metrics();
  const bool enabled = IsWindowEnabled(window) != FALSE;
  RECT rect;
  GetClientRect(window, &rect);
  HBRUSH background = CreateSolidBrush(shared.background_colour);
  FillRect(dc, &rect, background);
  DeleteObject(background);

  // The margin centres a 32-pixel icon vertically and is used on all sides. In a window of 200 by
  // 76 it is 22, which leaves a rectangle from (22, 22) to (178, 54).
  const int d = (rect.bottom - rect.top - 32) / 2;
  InflateRect(&rect, -d, -d);
  // An icon larger than the space left to it is drawn at half its size.
  if (icon_) draw_icon_alpha(dc, icon_, rect, enabled ? 0 : ALPHA_GREY);

  RECT text_rect = rect;
  // The same margin separates icon and text: with the numbers above the text starts at 22 + 22 +
  // 32 = 76.
  text_rect.left = rect.left + d + 32;
  const std::string text = string_of(119) + " " + string_of(145);
  HFONT font = CreateFontIndirectA(&caption_font_);
  HGDIOBJ old_font = SelectObject(dc, font);
  const COLORREF old_colour =
      SetTextColor(dc, enabled ? shared.text_colour : shared.disabled_text_colour);
  const int old_mode = SetBkMode(dc, TRANSPARENT);
  // DT_VCENTER works for single lines only, so the wrapped text is measured first and centred by
  // hand. A text 26 high in the 32 available moves down by 3.
  RECT measured = text_rect;
  DrawTextA(dc, text.c_str(), -1, &measured, DT_CALCRECT | DT_WORDBREAK);
  const int height = measured.bottom - measured.top;
  text_rect.top += (text_rect.bottom - text_rect.top - height) / 2;
  text_rect.bottom = text_rect.top + height;
  DrawTextA(dc, text.c_str(), -1, &text_rect, DT_WORDBREAK | DT_VCENTER);
  // The old font goes back first, because a font must not be deleted while it is selected into a
  // device context.
  SelectObject(dc, old_font);
  SetTextColor(dc, old_colour);
  SetBkMode(dc, old_mode);
  DeleteObject(font);
}
