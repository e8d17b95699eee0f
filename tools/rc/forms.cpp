// The binary resource forms written from parsed statements.
#include "forms.h"

#include "bytes.h"

namespace hb::rc {

namespace {

// Turns parsed dialogs, menus, accelerators, strings, version data and icons into their binary
// resource forms, each built in a fresh byte_writer. Alignment is therefore counted from the start
// of the resource. Menus and version nodes nest, and their writers recurse over the children.
// Icons and cursors take two steps: read_icon_file splits a file into images, then
// write_icon_image and write_icon_group write the images and the directory that refers to them by
// id.
void name_or_number(byte_writer& b, const name_or_id& v) {
  if (v.is_number) {
    b.u16(0xFFFF);
    b.u16(v.number);
  } else {
    // An empty text becomes a single zero word.
    b.wstr(v.text);
  }
}

constexpr uint32_t kSetFont = 0x40;  // DS_SETFONT, also part of DS_SHELLFONT

void menu_items(byte_writer& b, const std::vector<menu_item>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const menu_item& m = items[i];
    // The end mark is cleared and then set from the position alone, since a mark on an earlier
    // item would end the list too soon.
    uint16_t flags = static_cast<uint16_t>(m.type & ~0x80u);
    if (m.popup) flags |= 0x10;          // MF_POPUP
    if (i + 1 == items.size()) flags |= 0x80;  // MF_END
    b.u16(flags);
    // A popup has no id in this form; its children follow its text directly and carry an end mark
    // of their own.
    if (!m.popup) b.u16(m.id);
    b.wstr(m.text);
    if (m.popup) menu_items(b, m.children);
  }
}

void menuex_items(byte_writer& b, const std::vector<menu_item>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const menu_item& m = items[i];
    b.u32(m.type);
    b.u32(m.state);
    b.u32(m.id);
    // Bit 0x01 says that children follow and 0x80 that this is the last item of its level, so a
    // popup in last place gets 0x81.
    uint16_t res_info = (m.popup ? 0x01 : 0) | (i + 1 == items.size() ? 0x80 : 0);
    b.u16(res_info);
    b.wstr(m.text);
    b.align4();
    if (m.popup) {
      // The help id exists for popups alone and comes after the padding, just before the children.
      b.u32(m.help_id);
      menuex_items(b, m.children);
    }
  }
}

uint16_t le16(const std::vector<uint8_t>& v, size_t at) { return static_cast<uint16_t>(v[at] | (v[at + 1] << 8)); }
uint32_t le32(const std::vector<uint8_t>& v, size_t at) {
  // The high half is widened to unsigned before the shift, so its top bit never lands in a signed
  // int's sign.
  return static_cast<uint32_t>(le16(v, at)) | (static_cast<uint32_t>(le16(v, at + 2)) << 16);
}

}  // namespace

std::vector<uint8_t> write_dialog(const dialog_form& d) {
  byte_writer b;
  // The font block is written only when the style has this bit, because a reader uses the same bit
  // to decide whether the block is there.
  bool font = (d.style & kSetFont) != 0;
  if (d.extended) {
    // These two words tell the extended form from the plain one. The extended form also puts the
    // extended style before the style, where the plain form has it after.
    b.u16(1);
    b.u16(0xFFFF);
    b.u32(d.help_id);
    b.u32(d.ex_style);
    b.u32(d.style);
  } else {
    b.u32(d.style);
    b.u32(d.ex_style);
  }
  b.u16(static_cast<uint16_t>(d.controls.size()));
  b.u16(static_cast<uint16_t>(d.x));
  b.u16(static_cast<uint16_t>(d.y));
  b.u16(static_cast<uint16_t>(d.cx));
  b.u16(static_cast<uint16_t>(d.cy));
  name_or_number(b, d.menu);
  name_or_number(b, d.window_class);
  b.wstr(d.caption);
  if (font) {
    b.u16(d.point_size);
    if (d.extended) {
      b.u16(d.weight);
      b.u8(d.italic);
      b.u8(d.charset);
    }
    b.wstr(d.face);
  }
  for (const dialog_control& c : d.controls) {
    // Padding comes before each control, not after it, so the template has none at its end.
    b.align4();
    if (d.extended) {
      b.u32(c.help_id);
      b.u32(c.ex_style);
      b.u32(c.style);
    } else {
      b.u32(c.style);
      b.u32(c.ex_style);
    }
    b.u16(static_cast<uint16_t>(c.x));
    b.u16(static_cast<uint16_t>(c.y));
    b.u16(static_cast<uint16_t>(c.cx));
    b.u16(static_cast<uint16_t>(c.cy));
    if (d.extended) b.u32(c.id);
    else b.u16(c.id);
    name_or_number(b, c.window_class);
    name_or_number(b, c.text);
    b.u16(static_cast<uint16_t>(c.creation_data.size()));
    b.raw(c.creation_data);
  }
  return b.take();
}

std::vector<uint8_t> write_menu(const std::vector<menu_item>& items) {
  byte_writer b;
  b.u16(0);  // version
  b.u16(0);  // header size beyond the header
  menu_items(b, items);
  return b.take();
}

std::vector<uint8_t> write_menuex(const std::vector<menu_item>& items) {
  byte_writer b;
  b.u16(1);  // version
  b.u16(4);  // offset of the items from the offset word's end
  b.u32(0);  // help id
  menuex_items(b, items);
  return b.take();
}

std::vector<uint8_t> write_accelerators(const std::vector<accelerator>& table) {
  byte_writer b;
  for (size_t i = 0; i < table.size(); ++i) {
    // The last entry carries the end mark; an empty table gives no bytes at all.
    b.u16(table[i].flags | (i + 1 == table.size() ? 0x80 : 0));
    b.u16(table[i].key);
    b.u16(table[i].id);
    // Pads each entry to 8 bytes.
    b.u16(0);
  }
  return b.take();
}

std::vector<uint8_t> write_string_block(const std::array<std::u16string, 16>& strings) {
  byte_writer b;
  // All 16 slots are written, an empty one as a zero length word, because a string is found by
  // counting from the first slot.
  for (const auto& s : strings) {
    b.u16(static_cast<uint16_t>(s.size()));
    b.wstr(s, false);
  }
  return b.take();
}

namespace {

void version_node(byte_writer& b, const version_entry& n) {
  size_t start = b.size();
  // Holds the place of the node's length, which is known only after the children are written.
  b.u16(0);
  // Written as given, not worked out from the size of the value.
  b.u16(n.value_length);
  b.u16(n.text ? 1 : 0);
  b.wstr(n.key);
  b.align4();
  b.raw(n.value);
  for (const version_entry& c : n.children) {
    // The padding falls before the child's start, so it counts in the parent's length and not in
    // the child's.
    b.align4();
    version_node(b, c);
  }
  b.put_u16(start, static_cast<uint32_t>(b.size() - start));
}

}  // namespace

std::vector<uint8_t> write_version_node(const version_entry& node) {
  byte_writer b;
  version_node(b, node);
  return b.take();
}

std::vector<icon_image> read_icon_file(const std::vector<uint8_t>& file, bool cursor,
                                       const location& where) {
  const char* kind = cursor ? "cursor" : "icon";
  // The size test comes first, so the header reads after it stay inside the file.
  if (file.size() < 6 || le16(file, 0) != 0 || le16(file, 2) != (cursor ? 2 : 1))
    throw compile_error(where, std::string("not an ") + (cursor ? "cursor" : "icon") + " file");
  size_t count = le16(file, 4);
  // The directory is 6 bytes plus 16 for each image: two images need at least 38 bytes.
  if (count == 0 || file.size() < 6 + 16 * count)
    throw compile_error(where, std::string("bad ") + kind + " file");
  std::vector<icon_image> out;
  for (size_t i = 0; i < count; ++i) {
    size_t e = 6 + 16 * i;
    icon_image img;
    img.width = file[e];
    img.height = file[e + 1];
    img.colors = file[e + 2];
    // The same two words mean planes and bit depth in an icon but the hot spot in a cursor.
    uint16_t w1 = le16(file, e + 4), w2 = le16(file, e + 6);
    uint32_t size = le32(file, e + 8), offset = le32(file, e + 12);
    // Subtracting after the offset is checked avoids the overflow that offset + size could have.
    // With 100 bytes and offset 90, a size of 20 is refused because only 10 remain.
    if (offset > file.size() || size > file.size() - offset)
      throw compile_error(where, std::string("bad ") + kind + " file: image outside the file");
    img.bits.assign(file.begin() + offset, file.begin() + offset + size);
    bool png = size >= 8 && img.bits[0] == 0x89 && img.bits[1] == 'P';
    if (cursor) {
      img.hot_x = w1;
      img.hot_y = w2;
    } else {
      img.planes = w1;
      img.bit_count = w2;
    }
    // The group names planes and depth; take them from the image header.
    if (!png && size >= 16) {
      // Both fields end by byte 16 of the bitmap header, hence the size test above.
      img.planes = le16(img.bits, 12);
      img.bit_count = le16(img.bits, 14);
    } else if (png && img.bit_count == 0) {
      img.planes = 1;
      img.bit_count = 32;
    }
    out.push_back(std::move(img));
  }
  return out;
}

std::vector<uint8_t> write_icon_image(const icon_image& image, bool cursor) {
  byte_writer b;
  if (cursor) {
    b.u16(image.hot_x);
    b.u16(image.hot_y);
  }
  b.raw(image.bits);
  return b.take();
}

// ids runs parallel to images and must be at least as long.
std::vector<uint8_t> write_icon_group(const std::vector<icon_image>& images,
                                      const std::vector<uint16_t>& ids, bool cursor) {
  byte_writer b;
  b.u16(0);
  b.u16(cursor ? 2 : 1);
  b.u16(static_cast<uint16_t>(images.size()));
  for (size_t i = 0; i < images.size(); ++i) {
    const icon_image& img = images[i];
    if (cursor) {
      // The file stores 256 as 0 because its size fields are single bytes. The cursor form has
      // words, so 0 becomes 256 here and the doubled height 512; icons keep the byte as it is.
      uint16_t w = img.width ? img.width : 256, h = img.height ? img.height : 256;
      b.u16(w);
      b.u16(h * 2);  // colour and mask rows, as the image header counts them
      b.u16(img.planes);
      b.u16(img.bit_count);
      // The extra 4 bytes are the hot spot that write_icon_image puts before the image.
      b.u32(static_cast<uint32_t>(img.bits.size() + 4));
    } else {
      b.u8(img.width);
      b.u8(img.height);
      b.u8(img.colors);
      b.u8(0);
      b.u16(img.planes);
      b.u16(img.bit_count);
      b.u32(static_cast<uint32_t>(img.bits.size()));
    }
    b.u16(ids[i]);
  }
  return b.take();
}

}  // namespace hb::rc
