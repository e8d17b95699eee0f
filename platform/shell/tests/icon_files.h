// Icon files written byte by byte for the shell's tests: icon images of one
// colour each (so a test sees which image was taken), ".ico" files, and PE
// files (32- or 64-bit optional header) whose resource section holds named
// and numbered icon groups.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace shelltest {

using bytes = std::vector<uint8_t>;

inline void put16(bytes& b, size_t at, uint16_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8);
}
inline void put32(bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
inline void append(bytes& b, const bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// An icon image (BITMAPINFOHEADER, colours, XOR rows, AND rows) of size x
// size pixels in one colour (0xRRGGBB), at 4, 8, 24 or 32 bits per pixel.
inline bytes dib_image(int size, int bits, uint32_t rgb) {
  bytes b;
  put32(b, 0, 40);
  put32(b, 4, uint32_t(size));
  put32(b, 8, uint32_t(size * 2));
  put16(b, 12, 1);
  put16(b, 14, uint16_t(bits));
  put32(b, 16, 0);
  b.resize(40, 0);
  uint8_t blue = uint8_t(rgb), green = uint8_t(rgb >> 8), red = uint8_t(rgb >> 16);
  if (bits <= 8) {
    bytes palette(4u << bits, 0);
    palette[4] = blue, palette[5] = green, palette[6] = red;  // index 1
    append(b, palette);
  }
  size_t stride = ((size_t(size) * bits + 31) / 32) * 4;
  for (int y = 0; y < size; ++y) {
    bytes row(stride, 0);
    for (int x = 0; x < size; ++x) {
      if (bits == 4) row[x / 2] |= uint8_t(x % 2 ? 0x01 : 0x10);
      if (bits == 8) row[x] = 1;
      if (bits >= 24) {
        size_t at = size_t(x) * (bits / 8);
        row[at] = blue, row[at + 1] = green, row[at + 2] = red;
        if (bits == 32) row[at + 3] = 0xFF;
      }
    }
    append(b, row);
  }
  size_t mask_stride = ((size_t(size) + 31) / 32) * 4;
  b.resize(b.size() + mask_stride * size, 0);
  return b;
}

struct ico_entry {
  int size;
  int bits;
  bytes image;
};

// An ".ico" file: the icon directory, then the images.
inline bytes ico_file(const std::vector<ico_entry>& entries) {
  bytes b;
  put16(b, 0, 0);
  put16(b, 2, 1);
  put16(b, 4, uint16_t(entries.size()));
  size_t at = 6 + 16 * entries.size();
  b.resize(at, 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    size_t e = 6 + 16 * i;
    b[e] = uint8_t(entries[i].size % 256);
    b[e + 1] = uint8_t(entries[i].size % 256);
    put16(b, e + 4, 1);
    put16(b, e + 6, uint16_t(entries[i].bits));
    put32(b, e + 8, uint32_t(entries[i].image.size()));
    put32(b, e + 12, uint32_t(b.size()));
    append(b, entries[i].image);
  }
  return b;
}

// A resource: a type and a name (a number, or a text), and its bytes.
using res_name = std::variant<uint16_t, std::string>;
struct resource {
  uint16_t type;
  res_name name;
  bytes data;
};

// A resource directory (root, type and name directories, one language each)
// whose data entries count from base (the section's address in the image).
inline bytes resource_area(std::vector<resource> list, uint32_t base) {
  // Named entries before numbered ones, each kind in order.
  std::map<uint16_t, std::vector<const resource*>> by_type;
  for (auto& r : list) by_type[r.type].push_back(&r);
  for (auto& [type, rs] : by_type)
    std::stable_sort(rs.begin(), rs.end(), [](const resource* a, const resource* b) {
      if (a->name.index() != b->name.index()) return a->name.index() > b->name.index();
      return a->name.index() == 0 && std::get<0>(a->name) < std::get<0>(b->name);
    });
  auto dir_size = [](size_t n) { return 16 + 8 * n; };
  size_t at = dir_size(by_type.size());
  std::map<uint16_t, size_t> type_dir;
  for (auto& [type, rs] : by_type) type_dir[type] = at, at += dir_size(rs.size());
  std::map<const resource*, size_t> lang_dir, name_text, data_entry, data_at;
  for (auto& [type, rs] : by_type)
    for (auto* r : rs) lang_dir[r] = at, at += dir_size(1);
  for (auto& [type, rs] : by_type)
    for (auto* r : rs)
      if (r->name.index() == 1) name_text[r] = at, at += (2 + 2 * std::get<1>(r->name).size() + 3) & ~size_t{3};
  for (auto& [type, rs] : by_type)
    for (auto* r : rs) data_entry[r] = at, at += 16;
  for (auto& [type, rs] : by_type)
    for (auto* r : rs) data_at[r] = at, at += (r->data.size() + 3) & ~size_t{3};
  bytes b(at, 0);
  put16(b, 14, uint16_t(by_type.size()));
  size_t e = 16;
  for (auto& [type, rs] : by_type) {
    put32(b, e, type);
    put32(b, e + 4, 0x80000000u | uint32_t(type_dir[type]));
    e += 8;
    size_t d = type_dir[type], named = 0;
    for (auto* r : rs) named += r->name.index() == 1;
    put16(b, d + 12, uint16_t(named));
    put16(b, d + 14, uint16_t(rs.size() - named));
    for (size_t i = 0; i < rs.size(); ++i) {
      const resource* r = rs[i];
      size_t ne = d + 16 + 8 * i;
      if (r->name.index() == 1) {
        const std::string& text = std::get<1>(r->name);
        put32(b, ne, 0x80000000u | uint32_t(name_text[r]));
        put16(b, name_text[r], uint16_t(text.size()));
        for (size_t c = 0; c < text.size(); ++c) put16(b, name_text[r] + 2 + 2 * c, uint8_t(text[c]));
      } else {
        put32(b, ne, std::get<0>(r->name));
      }
      put32(b, ne + 4, 0x80000000u | uint32_t(lang_dir[r]));
      put16(b, lang_dir[r] + 14, 1);
      put32(b, lang_dir[r] + 16, 0x0409);
      put32(b, lang_dir[r] + 20, uint32_t(data_entry[r]));
      put32(b, data_entry[r], base + uint32_t(data_at[r]));
      put32(b, data_entry[r] + 4, uint32_t(r->data.size()));
      std::memcpy(b.data() + data_at[r], r->data.data(), r->data.size());
    }
  }
  return b;
}

// A group directory naming icon images by id.
struct group_entry {
  int size;
  int bits;
  uint32_t bytes_in_image;
  uint16_t id;
};
inline bytes group_icon(const std::vector<group_entry>& entries) {
  bytes b;
  put16(b, 0, 0);
  put16(b, 2, 1);
  put16(b, 4, uint16_t(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    size_t e = 6 + 14 * i;
    b.resize(e + 14, 0);
    b[e] = uint8_t(entries[i].size % 256);
    b[e + 1] = uint8_t(entries[i].size % 256);
    put16(b, e + 4, 1);
    put16(b, e + 6, uint16_t(entries[i].bits));
    put32(b, e + 8, entries[i].bytes_in_image);
    put16(b, e + 12, entries[i].id);
  }
  return b;
}

// Where a PE file's parts lie, for tests that damage them.
struct pe_layout {
  size_t optional = 0;       // the optional header
  size_t section_table = 0;  // the section table
  size_t resources = 0;      // the resource section's bytes
  uint32_t resource_rva = 0x1000;
};

// A PE file with one section, ".rsrc", after some bytes of code; the
// optional header is the 32-bit (224 bytes) or the 64-bit one (240 bytes).
inline bytes pe_file(const std::vector<resource>& resources, bool pe64, size_t code_bytes = 0x200,
                     pe_layout* layout = nullptr) {
  pe_layout l;
  bytes b(0x40, 0);
  b[0] = 'M', b[1] = 'Z';
  put32(b, 60, 0x40);
  append(b, {'P', 'E', 0, 0});
  size_t file_header = b.size();
  b.resize(file_header + 20, 0);
  put16(b, file_header, pe64 ? 0x8664 : 0x014C);
  put16(b, file_header + 2, 1);
  uint16_t optional_size = pe64 ? 240 : 224;
  put16(b, file_header + 16, optional_size);
  l.optional = b.size();
  b.resize(l.optional + optional_size, 0);
  put16(b, l.optional, pe64 ? 0x20B : 0x10B);
  size_t count_at = l.optional + (pe64 ? 108 : 92);
  put32(b, count_at, 16);
  l.section_table = b.size();
  b.resize(l.section_table + 40, 0);
  size_t raw = (b.size() + code_bytes + 0x1FF) & ~size_t{0x1FF};
  bytes area = resource_area(resources, l.resource_rva);
  put32(b, count_at + 4 + 8 * 2, l.resource_rva);
  put32(b, count_at + 4 + 8 * 2 + 4, uint32_t(area.size()));
  std::memcpy(b.data() + l.section_table, ".rsrc\0\0\0", 8);
  put32(b, l.section_table + 8, uint32_t(area.size()));
  put32(b, l.section_table + 12, l.resource_rva);
  put32(b, l.section_table + 16, uint32_t(area.size()));
  put32(b, l.section_table + 20, uint32_t(raw));
  b.resize(raw, 0xCC);
  l.resources = raw;
  append(b, area);
  if (layout) *layout = l;
  return b;
}

}  // namespace shelltest
