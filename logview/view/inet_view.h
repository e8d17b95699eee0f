// The start page of the root and of folder nodes: a window that the brand
// library's renderer draws, with a link per child node and one for the
// repair of the log database.
#pragma once

#include <windows.h>

#include <cstdint>

#include "interfaces/brandres.h"
#include "ui/win_impl.h"

class ax_ctrl;

class inet_view : public win_impl {
 public:
  static constexpr UINT_PTR host_check_timer = 777;
  // Children past this many get no link: their ids would reach the
  // control's own messages.
  static constexpr int max_children = 201;

  inet_view();
  ~inet_view() override;

  void set_owner(ax_ctrl* owner) { owner_ = owner; }
  bool is_root() const { return is_root_; }
  start_page_renderer* renderer() const { return renderer_; }
  // The host's window as the last check found it, and the number of the
  // engine's close-logs message read then (0xFFFFFFFF: none).
  HWND last_host_window() const { return last_host_window_; }
  uint32_t close_message() const { return close_message_; }

  LRESULT on_create(CREATESTRUCTA* cs) override;
  LRESULT on_destroy() override;
  LRESULT on_nc_destroy() override;
  LRESULT on_timer(UINT_PTR timer_id) override;
  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void start_renderer();
  HMENU build_child_menu();
  void release_renderer();
  void release_library();
  void check_host();
  void on_close_logs();

  ax_ctrl* owner_ = nullptr;
  bool is_root_ = true;
  uint32_t close_message_ = 0xFFFFFFFF;
  HMODULE brandres_ = nullptr;
  start_page_renderer* renderer_ = nullptr;
  HWND last_host_window_ = nullptr;
  UINT_PTR timer_ = 0;
  unsigned host_check_period_ = 0;  // the host clock's period of the last check
};
