// Dialog templates, classic (DLGTEMPLATE) and extended (DLGTEMPLATEEX),
// held with their controls in editable form. Geometry is in dialog units;
// each object keeps its geometry as loaded beside the current one, which
// the layout adjustment changes.
#pragma once

#include <string>
#include <vector>

#include "base/list.h"
#include "base/resources/rc_data.h"
#include "base/resources/sz_or_ord.h"

struct dlg_rect {
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  bool operator==(const dlg_rect&) const = default;
};

struct _dialog_item_data {
  static constexpr DWORD static_id = 0xFFFFFFFF;  // id -1
  static constexpr WORD class_button = 0x80;
  static constexpr WORD class_edit = 0x81;
  static constexpr WORD class_static = 0x82;
  static constexpr WORD class_listbox = 0x83;
  static constexpr WORD class_scrollbar = 0x84;
  static constexpr WORD class_combobox = 0x85;

  virtual ~_dialog_item_data() = default;
  static void free(_dialog_item_data* item) { delete item; }

  // Whether the id reads as -1: 0xFFFF in a classic template, 0xFFFFFFFF
  // in an extended one.
  bool is_static_id(bool extended) const { return id == (extended ? static_id : 0xFFFFu); }
  bool is_class(WORD predefined) const { return window_class.is_number && window_class.number == predefined; }

  DWORD id = 0;
  DWORD help_id = 0;
  DWORD style = 0;
  DWORD ex_style = 0;
  dlg_rect rect;
  dlg_rect loaded;
  sz_or_ord text;
  std::u16string loaded_text;  // the text as loaded when it was a non-empty text
  sz_or_ord window_class;
  // Text measures of the layout adjustment: new width and height, loaded
  // width and height.
  SHORT w = 0, h = 0, w0 = 0, h0 = 0;
  std::vector<BYTE> creation_data;
  bool changed = false;
};

void free_dialog_item(_dialog_item_data* item);

class _dialog_data : public _rc_data {
 public:
  static constexpr DWORD ds_setfont = 0x40;
  using _rc_data::_rc_data;

  DWORD size() const override;
  BYTE* write(BYTE* dest, DWORD room) override;
  const BYTE* read(const BYTE* src, DWORD size) override;
  // Adapts font and layout to the language and the translated texts.
  bool prepare(const char* language) override;
  // The moves of the layout adjustment for one changed control (see
  // dialog_layout): column alignment, neighbours to the right, below.
  void align_column(_dialog_item_data* item);
  void push_right(_dialog_item_data* item);
  void push_down(_dialog_item_data* item, int dy);

  bool has_font() const { return (style & ds_setfont) != 0; }
  // The control that a script line addresses: for id -1 the index-th (from
  // 0) control with id -1 and a non-empty text, else the first with the id.
  _dialog_item_data* find_item(DWORD control_id, int index) const;

  _list_t<_dialog_item_data*, &free_dialog_item> items;
  bool extended = false;
  WORD version = 0;
  DWORD help_id = 0;
  DWORD style = 0;
  DWORD ex_style = 0;
  dlg_rect rect;
  dlg_rect loaded;
  sz_or_ord caption;
  sz_or_ord menu;
  sz_or_ord window_class;
  std::u16string font_face;
  WORD point_size = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charset = 0;
  bool changed = false;
};
