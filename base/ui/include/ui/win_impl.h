// The window framework: every window of the system is an object derived from
// win_impl. The object owns its own window procedure (a thunk that reaches
// process_message of this object), maps messages to virtual handlers and may
// delete itself once its window is gone.
#pragma once

#include <memory>

#include <windows.h>

struct tagMEASUREITEMSTRUCT;
struct tagDRAWITEMSTRUCT;
struct tagCOMPAREITEMSTRUCT;

// Private messages of the framework.
constexpr UINT WM_HB_REFLECT = 2026;       // wparam: int* handled, lparam: MSG* of the parent
constexpr UINT WM_HB_CHILD_FOCUS = 2027;   // lparam: the window that received the focus
constexpr UINT WM_HB_MESSAGE_1803 = 1803;

// The root of the hierarchy.
class message_filter {
 public:
  virtual ~message_filter() = default;
  virtual LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) { return 0; }
};

class window_thunk;

class win_impl : public message_filter {
 public:
  win_impl();
  ~win_impl() override;
  win_impl(const win_impl&) = delete;
  win_impl& operator=(const win_impl&) = delete;

  // The dispatcher.
  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  virtual int window_proc_index();
  virtual bool attach(HWND hwnd, bool own_class);
  virtual LRESULT detach();
  virtual bool create(DWORD style, const RECT& rect, LPCSTR text, HWND parent, HMENU menu_or_id,
                      LPCSTR class_name = nullptr);
  virtual bool create_ex(DWORD style, const RECT& rect, LPCSTR text, HWND parent, HMENU menu_or_id,
                         LPCSTR class_name, DWORD ex_style);
  virtual void on_attach();
  virtual LRESULT on_create(CREATESTRUCTA* cs);
  virtual LRESULT on_close();
  virtual LRESULT on_destroy();
  virtual LRESULT on_paint();
  virtual LRESULT on_nc_destroy();
  virtual LRESULT on_size(int width, int height, UINT size_type);
  virtual LRESULT on_show_window(bool shown, LPARAM status);
  virtual LRESULT on_init_dialog();
  virtual LRESULT on_timer(UINT_PTR timer_id);
  virtual LRESULT on_command(WPARAM wparam);
  virtual LRESULT on_sys_command(UINT command);
  virtual LRESULT on_mouse_move(POINT* pt);
  virtual LRESULT on_lbutton_down(POINT* pt);
  virtual LRESULT on_lbutton_up(POINT* pt);
  virtual LRESULT on_rbutton_down(POINT* pt);
  virtual LRESULT on_rbutton_up(POINT* pt);
  virtual LRESULT on_get_min_max_info(MINMAXINFO* info);
  virtual LRESULT on_key_down(UINT vkey);
  virtual LRESULT on_key_up(UINT vkey);
  virtual LRESULT on_char(UINT ch);
  virtual LRESULT on_get_dlg_code(MSG* msg);
  virtual LRESULT on_notify(int control_id, NMHDR* header);
  virtual LRESULT on_measure_item(int control_id, tagMEASUREITEMSTRUCT* record);
  virtual LRESULT on_draw_item(int control_id, tagDRAWITEMSTRUCT* record);
  virtual LRESULT on_compare_item(int control_id, tagCOMPAREITEMSTRUCT* record);
  virtual LRESULT on_drop_files(HDROP drop);
  virtual LRESULT on_set_focus(HWND losing);
  virtual LRESULT on_kill_focus(HWND receiving);
  virtual LRESULT on_erase_bkgnd(HDC hdc);
  virtual LRESULT on_hscroll(UINT code, int pos, HWND bar);
  virtual LRESULT on_vscroll(UINT code, int pos, HWND bar);
  virtual LRESULT on_set_cursor(UINT mouse_message, UINT hit_test);
  virtual LRESULT on_activate(UINT state, HWND other);
  virtual LRESULT on_mouse_activate(UINT hit_test, UINT mouse_message);
  virtual LRESULT default_proc();
  virtual LRESULT reflect_to_child();
  virtual LRESULT on_reflected_message(MSG* parent_message, int* handled);
  virtual LRESULT on_reflected_notify(NMHDR* header, int* handled);
  virtual LRESULT on_message_1803();
  virtual LRESULT on_help(HELPINFO* info);
  virtual LRESULT on_child_focus(HWND focused);
  virtual LRESULT on_lbutton_dblclk(POINT* pt);
  virtual LRESULT on_rbutton_dblclk(POINT* pt);
  virtual LRESULT on_context_menu(POINT* pt);
  virtual LRESULT on_cancel_mode();
  virtual LRESULT on_nc_hit_test(POINT* pt);
  virtual LRESULT on_nc_lbutton_down(POINT* pt);
  virtual LRESULT on_nc_lbutton_up(POINT* pt);
  virtual LRESULT reserved_handler(WPARAM wparam, LPARAM lparam);
  virtual LRESULT on_init_menu_popup(HMENU menu, LPARAM lparam);
  virtual LRESULT on_enable(bool enabled);

  // Window procedure of "defwindowclass": attaches the object named by the
  // creation parameter at WM_NCCREATE.
  static LRESULT CALLBACK initial_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  // Where every thunk leads: a window procedure with the object in place of the window.
  static LRESULT CALLBACK common_entry(win_impl* object, UINT message, WPARAM wparam, LPARAM lparam);

  // This object's own window procedure (null before the first attach).
  WNDPROC thunk_proc() const;

  HWND window = nullptr;
  MSG current = {};  // message, wParam and lParam of the message being handled
  int depth = 0;
  int delete_after_destroy = 0;
  int subclassed = 0;
  WNDPROC previous_proc = nullptr;
  WNDPROC default_procedure = nullptr;

 private:
  std::unique_ptr<window_thunk> thunk_;  // executable memory of its own
};
