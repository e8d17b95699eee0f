// The start page of the root and of folder nodes: a window that the brand
// library's renderer draws, with a link per child node and one for the
// repair of the log database.
#pragma once

#include <windows.h>

#include "interfaces/brandres.h"
#include "ui/win_impl.h"

class ax_ctrl;

class inet_view : public win_impl {
 public:
  static constexpr UINT_PTR host_check_timer = 777;
  // Children past this many get no link: their ids would reach the
  // control's own messages.
  static constexpr int max_children = 201;

  inet_view() = default;
  ~inet_view() override;

  void set_owner(ax_ctrl* owner) { owner_ = owner; }
  bool is_root() const { return is_root_; }
  start_page_renderer* renderer() const { return renderer_; }

  LRESULT on_create(CREATESTRUCTA* cs) override;
  LRESULT on_destroy() override;
  LRESULT on_timer(UINT_PTR timer_id) override;

 private:
  void start_renderer();
  HMENU build_child_menu();
  void release_renderer();

  ax_ctrl* owner_ = nullptr;
  bool is_root_ = true;
  HMODULE brandres_ = nullptr;
  start_page_renderer* renderer_ = nullptr;
  UINT_PTR timer_ = 0;
};
