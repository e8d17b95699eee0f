// Small executable files with icon resources, written by hb_log's tests:
// a 32-bit PE image with one resource section, and the damage a file from
// outside may carry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

namespace logtest {

// One image of an icon: a square of one colour at a bit count (4, 8, 32).
struct icon_image_spec {
  int size;
  int bits;
  COLORREF color;
  uint16_t id;  // its id in the icon directory
  uint16_t named_as = 0;  // the id the group gives it, when not id
};

// One group: its images, by id.
struct icon_group_spec {
  std::vector<icon_image_spec> images;
};

struct pe_spec {
  std::vector<icon_group_spec> groups;
  uint16_t optional_header_size = 224;
};

// The file's bytes, and the offsets a test damages.
struct pe_file {
  std::vector<uint8_t> bytes;
  uint32_t pe_offset = 0;
  uint32_t section_table = 0;
  uint32_t resources = 0;       // the resource directory in the file
  uint32_t first_group = 0;     // the first group's data in the file
  uint32_t first_data_entry = 0;
};

pe_file make_pe(const pe_spec& spec);
void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);
void put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value);
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace logtest
