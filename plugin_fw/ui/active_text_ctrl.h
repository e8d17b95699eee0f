// The hyper-text rule description control: a scrolling window of wrapped
// paragraphs made of text items in three styles (plain, read-only, links).
// Links can be clicked or reached with the keyboard, show a dotted focus
// frame and tell the parent through WM_NOTIFY when the current link changes
// (atn_current_changed) and when one is activated (atn_activated). The
// plug-ins' rule pages build a rule's description in it item by item.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include <windows.h>

#include "base/list.h"
#include "ui/win_impl.h"

class active_text_ctrl;
struct active_text_item;

// The control's private messages.
constexpr UINT atc_insert_paragraph =
    1035;  // wParam: before (0: at the end); lParam: atc_item_info*
constexpr UINT atc_clear_paragraph = 1036;   // wParam: paragraph
constexpr UINT atc_delete_paragraph = 1037;  // wParam: paragraph
constexpr UINT atc_insert_item = 1038;  // wParam: before (0: at the end); lParam: atc_item_info*
constexpr UINT atc_delete_item = 1039;  // wParam: item
constexpr UINT atc_set_item = 1040;     // wParam: item; lParam: atc_item_info*
constexpr UINT atc_get_item = 1041;     // wParam: item; lParam: atc_item_info*
constexpr UINT atc_get_style = 1042;    // wParam: 0 plain, 1 link, 2 read-only

// Notification codes.
constexpr UINT atn_current_changed = 1025;
constexpr UINT atn_activated = 1026;

// Bits of atc_item_info::mask.
constexpr UINT atc_mask_text = 1;   // text (items) or indent (paragraphs)
constexpr UINT atc_mask_value = 2;  // paragraphs: value
constexpr UINT atc_mask_data = 4;   // items: data

// What the insert and item messages take.
struct atc_item_info {
  UINT mask;
  LONG_PTR text;       // items: const char*; paragraphs: the indent
  LONG_PTR value;      // paragraphs only
  LONG_PTR data;       // items only: the owner's value
  LONG_PTR style;      // items only: a style handle, 0 the plain style
  LONG_PTR paragraph;  // items only: the paragraph that receives the item
};

// The record after the NMHDR of atn_current_changed.
struct atn_current_changed_info {
  NMHDR header;
  LONG_PTR new_item;
  LONG_PTR new_data;
  LONG_PTR old_item;
  LONG_PTR old_data;
};

// The record after the NMHDR of atn_activated.
struct atn_activated_info {
  NMHDR header;
  LONG_PTR item;
  LONG_PTR data;
};

// One word: a run of the item's text without spaces or line feeds.
struct active_word {
  std::string text;
  RECT rect{};  // in content coordinates, set by the layout
  active_text_item* item = nullptr;
  static void free(active_word* word) { delete word; }
};

class text_style {
 public:
  LOGFONTA font{};
  COLORREF colour = 0;
  uint8_t owned = 1;  // the style list deletes the style
  active_text_ctrl* owner = nullptr;
  int line_height = 0;  // 0 until measured

  virtual ~text_style() = default;
  virtual void init(active_text_ctrl* control);
  virtual void attach_item(active_text_item*) {}
  virtual void detach_item(active_text_item*) {}
  virtual bool reserved_query() { return true; }
  virtual bool on_click(active_word*) { return true; }
  virtual bool draw(HDC dc, active_word* word);

  static void free(text_style* style) {
    if (style->owned) delete style;
  }
};

// Blue text without underline that does not react to clicks.
class text_style_read_only : public text_style {
 public:
  void init(active_text_ctrl* control) override;
};

// Links: underlined and blue; the current one is the keyboard's.
class active_text_style : public text_style {
 public:
  using link_list = _list_t<active_text_item*>;
  link_list links;
  std::unordered_map<const active_text_item*, link_list::node*> link_nodes;
  link_list::node* current = nullptr;

  void init(active_text_ctrl* control) override;
  void attach_item(active_text_item* item) override;
  void detach_item(active_text_item* item) override;
  bool on_click(active_word* word) override;
  // Tab, Shift+Tab, Up and Down move the current link (wrapping); Enter and
  // Space activate it.
  virtual bool on_key(UINT virtual_key);
};

struct active_text_paragraph;

struct active_text_item : _list_t<active_word*, &active_word::free> {
  LONG_PTR data = 0;
  text_style* style = nullptr;
  active_text_paragraph* paragraph = nullptr;
  void* handle = nullptr;  // its node in the paragraph

  ~active_text_item() override;
  static void free(active_text_item* item) { delete item; }
};

struct active_text_paragraph : _list_t<active_text_item*, &active_text_item::free> {
  int indent = 0;  // before the first word of its first line
  RECT rect{};
  LONG_PTR value = 0;

  static void free(active_text_paragraph* paragraph) { delete paragraph; }
};

class active_text_ctrl : public win_impl {
 public:
  using paragraph_list = _list_t<active_text_paragraph*, &active_text_paragraph::free>;
  using item_list = _list_t<active_text_item*, &active_text_item::free>;
  using style_list = _list_t<text_style*, &text_style::free>;

  style_list styles;
  paragraph_list paragraphs;
  text_style plain_style;
  active_text_style link_style;
  text_style_read_only read_only_style;
  LONG_PTR plain_handle = 0, link_handle = 0, read_only_handle = 0;
  // Every valid handle with what it names; everything a caller passes is
  // looked up here first.
  enum class handle_kind { style, paragraph, item };
  std::unordered_map<LONG_PTR, handle_kind> handles;
  int margin_x = 1, margin_y = 1;
  int paragraph_gap = 0;
  int word_gap = 3;
  int line_gap = 1;
  int focus_pad_x = 1, focus_pad_y = 1;
  RECT content{};
  uint8_t auto_layout = 0;

  active_text_ctrl();
  ~active_text_ctrl() override;

  // Once after construction: the three styles and the spacing.
  void init_styles();
  // The child window (class "defwindowclass").
  bool create_control(DWORD style, const RECT& rect, HWND parent, UINT id, DWORD ex_style = 0);

  LONG_PTR insert_paragraph(const atc_item_info* info, LONG_PTR before);
  LONG_PTR insert_item(const atc_item_info* info, LONG_PTR before);
  bool clear_paragraph(LONG_PTR paragraph);
  bool delete_paragraph(LONG_PTR paragraph);
  bool delete_item(LONG_PTR item);
  bool set_item(LONG_PTR item, const atc_item_info* info);
  bool get_item(LONG_PTR item, atc_item_info* info);
  LONG_PTR get_style(WPARAM which) const;

  // Every paragraph goes.
  void clear();
  // A paragraph at the end: mask bit 1 takes the indent from first, bit 2
  // the value from second.
  LONG_PTR add_paragraph(UINT mask, LONG_PTR first, LONG_PTR second);
  // An item of text at the end of a paragraph; style 0 plain, 1 link, 2
  // read-only.
  LONG_PTR add_item(const char* text, int style, LONG_PTR paragraph);

  // With auto_layout: layout to the client width, scroll bars, repaint.
  void recalc_layout();
  void layout(int width);
  void update_scroll_bars();
  void invalidate(const RECT* rect, bool erase);

  // Makes the link node current (a click, a key), scrolls it into view and
  // tells the parent.
  void set_current_link(active_text_style::link_list::node* link);
  void notify_activated(active_text_item* item);
  // A link's words' bounding box widened by the pads, in content
  // coordinates; empty when it has no words.
  RECT link_box(const active_text_item* item) const;

  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  LRESULT on_paint() override;
  LRESULT on_size(int width, int height, UINT size_type) override;
  LRESULT on_lbutton_down(POINT* pt) override;
  LRESULT on_key_down(UINT vkey) override;
  LRESULT on_get_dlg_code(MSG* msg) override;
  LRESULT on_set_focus(HWND losing) override;
  LRESULT on_kill_focus(HWND receiving) override;
  LRESULT on_hscroll(UINT code, int pos, HWND bar) override;
  LRESULT on_vscroll(UINT code, int pos, HWND bar) override;

 private:
  active_text_paragraph* paragraph_of(LONG_PTR handle) const;
  active_text_item* item_of(LONG_PTR handle) const;
  text_style* style_of(LONG_PTR handle) const;
  void forget_items(active_text_paragraph& paragraph);
  void after_change();
  void invalidate_link(const active_text_item* item, bool erase);
  void scroll_into_view(const RECT& box);
  void draw_focus_frame(HDC dc);
  void send_notification(UINT code, void* record);
  // Scrolls one bar as the scroll code asks; answers 1.
  LRESULT scroll(int bar, UINT code, int thumb);
};

// Splits text at spaces and line feeds into the item's words.
void split_words(active_text_item& item, const char* text);
