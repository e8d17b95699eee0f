// The "Trashcan" pane's window: links dropped on it go to the banner
// blocker in the firewall host through the shared section "ad_string" and
// message 2258 to its hidden window.
#pragma once

#include <objidl.h>
#include <windows.h>

#include "ui/win_impl.h"

inline constexpr UINT trash_message = WM_USER + 1234;
inline constexpr const char* trash_section_name = "ad_string";
inline constexpr SIZE_T trash_block_limit = 0x80000;
inline constexpr DWORD trash_effect_link = 4;  // DROPEFFECT_LINK
inline constexpr int trash_icon_id = 102;

class trash_can_impl : public win_impl {
 public:
  trash_can_impl();
  ~trash_can_impl() override;

  // The drop target's steps. The object is registered with OLE as the
  // window's drop target by register_drop_target once the platform offers
  // OLE drag and drop; until then a test drives these directly.
  DWORD drag_enter(IDataObject* data);
  DWORD drag_over() const { return effect_; }
  HRESULT drop(IDataObject* data, DWORD* effect);

  void set_side_bar(HWND side_bar) { side_bar_ = side_bar; }

  void on_attach() override;
  LRESULT on_create(CREATESTRUCTA* cs) override;
  LRESULT on_destroy() override;
  LRESULT on_erase_bkgnd(HDC hdc) override { return 1; }
  LRESULT on_paint() override;
  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;

  // Draws the window's face into dc.
  void paint(HDC dc);

 private:
  // The seam where RegisterDragDrop and RevokeDragDrop belong.
  void register_drop_target() {}
  void revoke_drop_target() {}
  // The hand-over of a locked text block of size bytes.
  HRESULT hand_over(HWND receiver, const char* text, SIZE_T size);
  void refuse(const char* text, const char* caption);

  HICON icon_ = nullptr;
  LOGFONTA caption_font_{};
  HWND side_bar_ = nullptr;
  DWORD effect_ = 0;
  FORMATETC format_{};
};
