// The start page renderer of the brand library: it takes over the painting
// and the clicks of the view window it is attached to.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

#include "interfaces/brandres.h"

namespace hb::host {

class start_page final : public start_page_renderer {
 public:
  explicit start_page(int kind) : kind_(kind) {}

  BOOL attach(HWND view) override;
  BOOL set_property(int id, const void* data, int size) override;
  BOOL set_menu(HMENU menu) override;
  void set_notify_window(HWND window) override;
  BOOL get_link_rect(int index, RECT* out) override;
  void destroy() override;

 private:
  struct link {
    std::string text;
    UINT command;
  };

  ~start_page() = default;
  // The menu's links, then the repair link.
  int link_count() const { return static_cast<int>(menu_links_.size()) + 1; }
  const std::string& link_text(int index) const;
  // Where each link and the heading are drawn.
  RECT link_rect(int index) const;
  void paint(HWND view) const;
  void click(POINT at);
  int link_at(POINT at) const;
  void detach();
  static LRESULT CALLBACK view_proc(HWND view, UINT msg, WPARAM wparam, LPARAM lparam);

  int kind_;
  std::vector<link> menu_links_;
  bool has_repair_command_ = false;
  UINT repair_command_ = 0;
  HWND notify_ = nullptr;
  HWND view_ = nullptr;
  WNDPROC view_own_proc_ = nullptr;
};

}  // namespace hb::host
