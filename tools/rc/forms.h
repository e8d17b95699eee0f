// The platform's published binary resource forms, written from parsed
// statements: string blocks, dialog templates, menu templates, accelerator
// tables, group icons and cursors, and the version resource.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "rc_error.h"

namespace hb::rc {

// A number (written 0xFFFF, number) or a text, as dialog templates hold
// their menu, class and texts.
struct name_or_id {
  bool is_number = false;
  uint16_t number = 0;
  std::u16string text;
};

struct dialog_control {
  uint32_t help_id = 0, ex_style = 0, style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t id = 0;
  name_or_id window_class, text;
  std::vector<uint8_t> creation_data;
};

struct dialog_form {
  bool extended = false;
  uint32_t help_id = 0, ex_style = 0, style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  name_or_id menu, window_class;
  std::u16string caption;
  uint16_t point_size = 0, weight = 0;
  uint8_t italic = 0, charset = 1;
  std::u16string face;
  std::vector<dialog_control> controls;
};

// DLGTEMPLATE or DLGTEMPLATEEX with its items.
std::vector<uint8_t> write_dialog(const dialog_form& d);

struct menu_item {
  uint32_t type = 0;    // MENU: the mtOption flags; MENUEX: MFT_ flags
  uint32_t state = 0;   // MENUEX only
  uint32_t id = 0;
  uint32_t help_id = 0; // MENUEX pop-ups
  bool popup = false;
  std::u16string text;
  std::vector<menu_item> children;
};

// Standard template (MENUITEMTEMPLATEHEADER and MENUITEMTEMPLATE items).
std::vector<uint8_t> write_menu(const std::vector<menu_item>& items);
// Extended template (MENUEX_TEMPLATE_HEADER and MENUEX_TEMPLATE_ITEM items).
std::vector<uint8_t> write_menuex(const std::vector<menu_item>& items);

struct accelerator {
  uint16_t flags = 0, key = 0, id = 0;
};
std::vector<uint8_t> write_accelerators(const std::vector<accelerator>& table);

// MESSAGE_RESOURCE_DATA of messages by their full ids (severity included).
std::vector<uint8_t> write_message_table(const std::map<uint32_t, std::u16string>& messages);

// One block of 16 counted strings.
std::vector<uint8_t> write_string_block(const std::array<std::u16string, 16>& strings);

struct version_entry {
  std::u16string key;
  bool text = false;             // wType 1
  uint16_t value_length = 0;     // characters for text values, bytes otherwise
  std::vector<uint8_t> value;
  std::vector<version_entry> children;
};
std::vector<uint8_t> write_version_node(const version_entry& node);

// The images of an .ico or .cur file: each becomes an RT_ICON or RT_CURSOR
// resource, and the group resource lists them.
struct icon_image {
  uint8_t width = 0, height = 0, colors = 0;
  uint16_t planes = 0, bit_count = 0;
  uint16_t hot_x = 0, hot_y = 0;  // cursors
  std::vector<uint8_t> bits;
};
std::vector<icon_image> read_icon_file(const std::vector<uint8_t>& file, bool cursor,
                                       const location& where);
// RT_ICON/RT_CURSOR data of one image (a cursor's starts with its hot spot).
std::vector<uint8_t> write_icon_image(const icon_image& image, bool cursor);
// RT_GROUP_ICON / RT_GROUP_CURSOR naming the images by their resource ids.
std::vector<uint8_t> write_icon_group(const std::vector<icon_image>& images,
                                      const std::vector<uint16_t>& ids, bool cursor);

}  // namespace hb::rc
