// The parts a log view hands to the frame that hosts it, asked for with
// the view query message: its named command table (command_site), its
// menu and command interface (plugin_ui2, also answered for plugin_ui),
// its message filter (msg_listener), and the frame's services lent to the
// view (server_ui). The log viewer plug-in serves the view side; the
// stand-alone viewer and the host's main window use it.
#pragma once

#include <cstdint>

#include <windows.h>

inline constexpr IID IID_command_site = {0x6d1c0a82, 0x3b5e, 0x4f0a,
                                         {0x9c, 0x21, 0x4e, 0x7a, 0x10, 0x52, 0xb3, 0x01}};
inline constexpr IID IID_plugin_ui = {0x6d1c0a83, 0x3b5e, 0x4f0a,
                                      {0x9c, 0x21, 0x4e, 0x7a, 0x10, 0x52, 0xb3, 0x01}};
inline constexpr IID IID_plugin_ui2 = {0x6d1c0a84, 0x3b5e, 0x4f0a,
                                       {0x9c, 0x21, 0x4e, 0x7a, 0x10, 0x52, 0xb3, 0x01}};
inline constexpr IID IID_msg_listener = {0x6d1c0a85, 0x3b5e, 0x4f0a,
                                         {0x9c, 0x21, 0x4e, 0x7a, 0x10, 0x52, 0xb3, 0x01}};

// Sent to a view window: wParam the const GUID* of a part, lParam a void**
// that receives it without a reference; answered 1 when the view has it.
constexpr UINT view_query_message = 1724;

// A table of named commands: ids, names compared without case, and texts
// from a module's string table ("menu text\nhint").
class command_site {
 public:
  virtual int execute(int id) = 0;
  // 1 enabled, 2 enabled and checked, anything else disabled.
  virtual int query_state(int id) = 0;
  // which: 0 the menu text, 1 the hint; 1 when copied.
  virtual int get_text(int id, char* buffer, unsigned size, int which) = 0;
  // -1 for a name that is not in the table.
  virtual int find_id(const char* name) = 0;
  // Deletes the object that owns the table.
  virtual void destroy() = 0;
  virtual void set_owner(void* module) = 0;
  virtual void add_command(int id, const char* name, int menu_text_id, int hint_id) = 0;
  // The owner's executor: execute 0 asks for the state, 1 carries it out.
  virtual int on_command(int id, int execute) = 0;

 protected:
  ~command_site() = default;
};

// The frame's services lent to a view while it is shown.
class server_ui {
 public:
  // A frame menu id for one of the view's command ids.
  virtual int alloc_command_id(int value, int temporary) = 0;
  virtual bool free_command_id(int menu_id) = 0;
  // The view's command id behind a frame menu id; -1 when none.
  virtual int find_command_value(int menu_id) = 0;
  virtual HWND get_frame_value() = 0;

 protected:
  ~server_ui() = default;
};

// Menu merging and the commands of a view, in the frame's terms.
class plugin_ui2 {
 public:
  virtual bool attach(server_ui* frame) = 0;
  // kind: 1 the frame's main menu, 2 a context menu.
  virtual bool merge_menu(HMENU menu, int kind) = 0;
  virtual bool get_menu_name(int kind, char* buffer, unsigned size) = 0;
  virtual HACCEL get_accelerators() = 0;
  virtual bool is_busy() = 0;
  virtual bool can_rename() = 0;
  virtual bool rename(const char* new_name) = 0;

 protected:
  ~plugin_ui2() = default;
};

// Sees every queued message of the frame before it is dispatched.
class msg_listener {
 public:
  // Non-zero when the view handled the message.
  virtual int translate(MSG* message) = 0;

 protected:
  ~msg_listener() = default;
};
