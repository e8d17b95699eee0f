// How a host shows a plug-in: the plug-in's node tree (harbelt_plugin_tree,
// answered by query_interface), the records of a node's texts, icons, state
// and menu, the node's view window (harbelt_plugin_window) with the record
// that places it, and the statistics counters a plug-in hands out
// (stat_events_int). The firewall host and the stand-alone viewer call them;
// the plug-ins serve them.
#pragma once

#include <cstdint>

#include <windows.h>

inline constexpr IID IID_harbelt_plugin_tree = {0x6d1c0a80, 0x3b5e, 0x4f0a,
                                                {0x9c, 0x21, 0x4e, 0x7a, 0x10, 0x52, 0xb3, 0x01}};
inline constexpr IID IID_stat_events_int = {0x6d1c0a81, 0x3b5e, 0x4f0a,
                                            {0x9c, 0x21, 0x4e, 0x7a, 0x10, 0x52, 0xb3, 0x01}};

// What a plugin_item_info asks for.
namespace item_info_mask {
constexpr uint32_t display_text = 1;
constexpr uint32_t key_name = 2;
constexpr uint32_t second_icon = 4;
constexpr uint32_t icon = 8;
constexpr uint32_t state = 0x10;
constexpr uint32_t menu = 0x40;
constexpr uint32_t help_path = 0x100;
}  // namespace item_info_mask

// Bit 0 of the state word: the node has a view.
constexpr uint32_t item_state_has_view = 1;

// A node's information; the caller sets the mask, the buffers and their
// sizes. 4-byte fields on the original platform, pointer-sized pointers and
// handles here, in the same order.
struct plugin_item_info {
  uint32_t mask = 0;
  char* display_text = nullptr;
  char* key_name = nullptr;
  uint32_t display_text_size = 0;
  uint32_t key_name_size = 0;
  HICON second_icon = nullptr;  // a copy the caller owns
  HICON icon = nullptr;         // a copy the caller owns
  uint32_t state = 0;
  uint32_t reserved1 = 0;
  HMENU menu = nullptr;
  uint32_t reserved2 = 0;
  char* help_path = nullptr;
};

// Where a node's view window goes: 28 bytes on the original platform.
struct plugin_window_create_info {
  uint32_t size = sizeof(plugin_window_create_info);
  HWND parent = nullptr;
  uint32_t host_node_id = 0;  // the host's own number for the node
  RECT position{};            // inside the parent
};

// A node's view window.
class harbelt_plugin_window {
 public:
  virtual void destroy_window() = 0;
  // Creates the view in info's parent; false when it made none.
  virtual BOOL create_window(plugin_window_create_info* info, HWND* out) = 0;

 protected:
  ~harbelt_plugin_window() = default;
};

// A node handle: an opaque pointer-sized value only the plug-in's tree
// understands; 0 is no node.
using plugin_node = uintptr_t;

class harbelt_plugin_tree {
 public:
  virtual plugin_node get_root() = 0;
  virtual plugin_node get_first_child(plugin_node node) = 0;
  virtual plugin_node get_parent(plugin_node node) = 0;
  virtual plugin_node get_next_sibling(plugin_node node, intptr_t unused) = 0;
  virtual intptr_t reserved(intptr_t, intptr_t) { return 0; }
  virtual BOOL get_item_info(plugin_node node, plugin_item_info* info) = 0;
  virtual harbelt_plugin_window* get_window(plugin_node node) = 0;

 protected:
  ~harbelt_plugin_tree() = default;
};

// What a counter_info asks for.
namespace counter_info_mask {
constexpr uint32_t caption = 1;
constexpr uint32_t id = 2;
}  // namespace counter_info_mask

struct counter_info {
  uint32_t mask = 0;
  char* caption = nullptr;
  uint32_t caption_size = 0;
  uint32_t id = 0;
};

// A plug-in's statistics counters; a position is an opaque walk handle,
// null after the last.
class stat_events_int {
 public:
  virtual void* get_first_counter() = 0;
  virtual void* get_next_counter(void* position) = 0;
  virtual void get_counter_info(void* position, counter_info* info) = 0;
  virtual int get_time_span() = 0;
  virtual void set_time_span(int span) = 0;

 protected:
  ~stat_events_int() = default;
};

// The entry every plug-in module exports ("get_harbelt_plugin"); the host
// owns the reference it returns.
inline constexpr char plugin_entry_export[] = "get_harbelt_plugin";
