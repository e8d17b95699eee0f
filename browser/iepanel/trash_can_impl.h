// The "Trashcan" pane's window: links dropped on it go to the banner
// blocker in the firewall host through the shared section "ad_string" and
// message 2258 to its hidden window.
#pragma once

#include <objidl.h>
#include <oleidl.h>
#include <windows.h>

#include "base/com_unknown.h"
#include "ui/win_impl.h"

inline constexpr UINT trash_message = WM_USER + 1234;
inline constexpr const char* trash_section_name = "ad_string";
inline constexpr SIZE_T trash_block_limit = 0x80000;
inline constexpr DWORD trash_effect_link = 4;  // DROPEFFECT_LINK
inline constexpr int trash_icon_id = 102;

// The pane dialog holds the object as a member: OLE's reference, taken at
// RegisterDragDrop, is given back at RevokeDragDrop, so the count never
// reaches 0 while the dialog lives.
class trash_can_impl : public IDropTarget, public win_impl, public com_unknown {
 public:
  trash_can_impl();
  ~trash_can_impl() override;

  COM_UNKNOWN_FORWARD
  IUnknown* find_interface(REFIID iid) override;

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL at, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override;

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
  // The hand-over of a locked text block of size bytes.
  HRESULT hand_over(HWND receiver, const char* text, SIZE_T size);
  void refuse(const char* text, const char* caption);

  HICON icon_ = nullptr;
  LOGFONTA caption_font_{};
  HWND side_bar_ = nullptr;
  DWORD effect_ = 0;
  FORMATETC format_{};
};
