// Writes small PE files with icon groups for hb_log's icon tests.
#include "pe_writer.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace logtest {
namespace {

// The section is addressed in two ways: an offset s in it is at file byte 0x200 + s and, once
// loaded, at image address 0x1000 + s. The headers occupy the file up to kSectionFile.
constexpr uint32_t kSectionAddress = 0x1000;
constexpr uint32_t kSectionFile = 0x200;

void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}

// An icon image: the header, the palette, the pixels of one colour, an
// empty mask.
std::vector<uint8_t> icon_image(const icon_image_spec& im) {
  std::vector<uint8_t> out(40, 0);
  put32(out, 0, 40);
  put32(out, 4, static_cast<uint32_t>(im.size));
  // An icon's header counts the colour rows and the mask rows together, so a 16 pixel image states
  // a height of 32.
  put32(out, 8, static_cast<uint32_t>(im.size * 2));
  put16(out, 12, 1);
  put16(out, 14, static_cast<uint16_t>(im.bits));
  uint8_t r = GetRValue(im.color), g = GetGValue(im.color), b = GetBValue(im.color);
  int colors = im.bits <= 8 ? 1 << im.bits : 0;
  // Entry 1 holds the colour, in blue, green, red order, and the other entries are black, so the
  // pixels below are all index 1. A 32-bit image has no palette.
  for (int i = 0; i < colors; ++i) append(out, i == 1 ? std::vector<uint8_t>{b, g, r, 0} : std::vector<uint8_t>{0, 0, 0, 0});
  // Rows are padded to four bytes: 17 pixels at 8 bits are 136 bits, which round up to 5 words, or
  // 20 bytes.
  size_t stride = ((static_cast<size_t>(im.size) * im.bits + 31) / 32) * 4;
  for (int y = 0; y < im.size; ++y) {
    std::vector<uint8_t> row(stride, 0);
    for (int x = 0; x < im.size; ++x) {
      if (im.bits == 32) {
        row[x * 4] = b, row[x * 4 + 1] = g, row[x * 4 + 2] = r, row[x * 4 + 3] = 255;
      } else if (im.bits == 8) {
        row[x] = 1;
      } else {
        // Two pixels share a byte, the even one in the high half, so a full pair becomes 0x11.
        row[x / 2] |= static_cast<uint8_t>(x % 2 ? 0x01 : 0x10);
      }
    }
    append(out, row);
  }
  // The mask has one bit per pixel in rows padded to four bytes, and zero bits leave the pixel
  // opaque. A 16 pixel image at 4 bits thus takes 40 + 64 + 128 + 64 = 296 bytes.
  out.resize(out.size() + ((static_cast<size_t>(im.size) + 31) / 32) * 4 * im.size, 0);
  return out;
}

// The images map must hold the id of each image in the group, as at() throws otherwise.
std::vector<uint8_t> group_data(const icon_group_spec& group, const std::map<uint16_t, std::vector<uint8_t>>& images) {
  std::vector<uint8_t> out(6, 0);
  put16(out, 2, 1);
  put16(out, 4, static_cast<uint16_t>(group.images.size()));
  for (const icon_image_spec& im : group.images) {
    std::vector<uint8_t> entry(14, 0);
    // A size of 256 becomes 0 in this byte, which is how the format writes 256.
    entry[0] = static_cast<uint8_t>(im.size);
    entry[1] = static_cast<uint8_t>(im.size);
    put16(entry, 4, 1);
    put16(entry, 6, static_cast<uint16_t>(im.bits));
    put32(entry, 8, static_cast<uint32_t>(images.at(im.id).size()));
    // With named_as set, the group points at another id while the byte count above is still that
    // of the real image, so a test can make a group name an icon that is absent.
    put16(entry, 12, im.named_as ? im.named_as : im.id);
    append(out, entry);
  }
  return out;
}

// A directory of numbered entries; each target is an offset in the
// section, with the subdirectory bit when it names a directory.
std::vector<uint8_t> directory(const std::vector<std::pair<uint32_t, uint32_t>>& entries) {
  std::vector<uint8_t> out(16, 0);
  // Offset 14 counts the entries with numeric ids; the count of named ones at offset 12 stays 0.
  put16(out, 14, static_cast<uint16_t>(entries.size()));
  for (auto [id, target] : entries) {
    std::vector<uint8_t> e(8, 0);
    put32(e, 0, id);
    put32(e, 4, target);
    append(out, e);
  }
  return out;
}

}  // namespace

// Writes the low byte first and never grows the vector: at + 4 must lie within its size.
void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // An empty vector has no data pointer for fwrite to take.
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The close comes first in the condition, so it runs even after a failed write; it can fail
  // itself when buffered bytes are flushed.
  return std::fclose(f) == 0 && ok;
}

pe_file make_pe(const pe_spec& spec) {
  std::map<uint16_t, std::vector<uint8_t>> images;  // by id, ascending as a directory keeps them
  // An id used twice keeps the image met last, and both groups then refer to that one.
  for (const icon_group_spec& g : spec.groups)
    for (const icon_image_spec& im : g.images) images[im.id] = icon_image(im);
  // Groups are built only once the map is complete, because each entry states its image's byte
  // count.
  std::vector<std::vector<uint8_t>> groups;
  for (const icon_group_spec& g : spec.groups) groups.push_back(group_data(g, images));

  // Layout of the section: root, two type directories, one language
  // directory per resource, the data entries, then the data.
  const uint32_t bit = 0x80000000u;
  size_t resources = images.size() + groups.size();
  uint32_t root_size = 16 + 2 * 8;
  // The offsets follow from 16 bytes per directory and 8 per entry. For one group of two images:
  // icons_dir 32, groups_dir 64, languages 88, data_entries 160 and data 208.
  uint32_t icons_dir = root_size;
  uint32_t groups_dir = icons_dir + 16 + 8 * static_cast<uint32_t>(images.size());
  uint32_t languages = groups_dir + 16 + 8 * static_cast<uint32_t>(groups.size());
  uint32_t data_entries = languages + 24 * static_cast<uint32_t>(resources);
  uint32_t data = data_entries + 16 * static_cast<uint32_t>(resources);

  std::vector<uint8_t> section;
  // Type 3 is an icon and 14 a group of icons, in ascending order as the format wants them.
  append(section, directory({{3, bit | icons_dir}, {14, bit | groups_dir}}));
  std::vector<std::pair<uint32_t, uint32_t>> icon_entries, group_entries;
  uint32_t n = 0;
  // The counter n runs on from the images into the groups. The language directories, data entries
  // and blobs must keep this same order, or an id would lead to another resource's bytes.
  for (auto& [id, bytes] : images) icon_entries.emplace_back(id, bit | (languages + 24 * n++));
  for (size_t g = 0; g < groups.size(); ++g) group_entries.emplace_back(static_cast<uint32_t>(g + 1), bit | (languages + 24 * n++));
  append(section, directory(icon_entries));
  append(section, directory(group_entries));
  for (uint32_t i = 0; i < resources; ++i) append(section, directory({{0x409, data_entries + 16 * i}}));
  std::vector<const std::vector<uint8_t>*> blobs;
  for (auto& [id, bytes] : images) blobs.push_back(&bytes);
  for (auto& g : groups) blobs.push_back(&g);
  uint32_t at = data;
  for (const auto* blob : blobs) {
    std::vector<uint8_t> e(16, 0);
    // Unlike the directory entries, which hold offsets in the section, a data entry holds an image
    // address.
    put32(e, 0, kSectionAddress + at);
    put32(e, 4, static_cast<uint32_t>(blob->size()));
    append(section, e);
    at += static_cast<uint32_t>(blob->size());
  }
  for (const auto* blob : blobs) append(section, *blob);

  pe_file file;
  file.pe_offset = 64;
  uint32_t optional = file.pe_offset + 24;
  // The section table starts where the stated optional header size ends, so changing that size
  // moves it. The fields written below must stay inside the 0x200 header bytes, which allows a
  // size of at most 400.
  file.section_table = optional + spec.optional_header_size;
  file.bytes.assign(kSectionFile, 0);
  file.bytes[0] = 'M';
  file.bytes[1] = 'Z';
  put32(file.bytes, 60, file.pe_offset);
  file.bytes[64] = 'P';
  file.bytes[65] = 'E';
  put16(file.bytes, 68, 0x14C);
  put16(file.bytes, 70, 1);
  put16(file.bytes, 84, spec.optional_header_size);
  put16(file.bytes, optional, 0x10B);
  put32(file.bytes, optional + 92, 16);
  // The resource directory is the third of the 8-byte data directories that start at offset 96.
  put32(file.bytes, optional + 96 + 16, kSectionAddress);
  put32(file.bytes, optional + 96 + 20, static_cast<uint32_t>(section.size()));
  std::copy_n(".rsrc", 5, file.bytes.begin() + file.section_table);
  put32(file.bytes, file.section_table + 8, static_cast<uint32_t>(section.size()));
  put32(file.bytes, file.section_table + 12, kSectionAddress);
  put32(file.bytes, file.section_table + 16, static_cast<uint32_t>(section.size()));
  put32(file.bytes, file.section_table + 20, kSectionFile);
  file.resources = kSectionFile;
  file.first_data_entry = kSectionFile + data_entries;
  file.first_group = kSectionFile + data;
  // The group blobs follow all the image blobs, so the first group lies past the sum of the image
  // sizes.
  for (const auto& [id, bytes] : images) file.first_group += static_cast<uint32_t>(bytes.size());
  append(file.bytes, section);
  return file;
}

}  // namespace logtest
