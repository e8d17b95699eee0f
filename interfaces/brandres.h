// The product's brand library "brandres.dll" as the log viewer calls it: the
// renderer of the log views' start page and the About box's logo.
#pragma once

#include <windows.h>

inline constexpr char brandres_module_name[] = "brandres.dll";

// Kinds of create_render.
namespace render_kind {
constexpr int root = 2;   // the root of the log tree
constexpr int other = 3;  // any other node with children
}  // namespace render_kind

// Properties of set_property.
namespace render_property {
constexpr int repair_command = 1;  // 4 bytes: the command id a repair link posts
}  // namespace render_property

// The start page: a link per menu item and one for the database repair; a
// click posts WM_COMMAND with the item's id, or the repair command, to the
// notify window. Slots in table order.
class start_page_renderer {
 public:
  virtual BOOL attach(HWND view) = 0;  // 0: draws into the view window
  virtual BOOL set_property(int id, const void* data, int size) = 0;  // 1
  virtual BOOL set_menu(HMENU menu) = 0;            // 2: read now; the caller destroys it
  virtual void set_notify_window(HWND window) = 0;  // 3
  // 4: where link index is drawn in the view's client area (the menu's
  // items first, then the repair link); false when there is no such link.
  virtual BOOL get_link_rect(int index, RECT* out) = 0;
  virtual void destroy() = 0;  // 5: leaves the view and frees the renderer

 protected:
  ~start_page_renderer() = default;
};

// The exports, by name. The About box's logo is a new bitmap the caller
// deletes.
using create_render_fn = start_page_renderer* (*)(int kind);
using get_about_bmp_fn = HBITMAP (*)();
