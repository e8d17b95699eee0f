// The icon groups of a file, as ExtractIconExA reads them: the group icons of
// a module file's resource area (PE or ours) or the one group of an ".ico"
// file. Every count, offset and size is checked against the file; an image
// handed out lies wholly inside what was read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resources/module_file.h"

namespace hb::shell {

// One image of a group: its size and colour depth as the image itself
// says (the group's own entry where the image does not), and its bytes.
struct icon_image {
  int width = 0;
  int height = 0;
  int bits = 0;
  const uint8_t* bytes = nullptr;
  uint32_t size = 0;
};

class icon_file {
 public:
  // Reads the file's icon directory; false (nothing to extract) when the
  // file is no regular file, or holds no icons in a form read here.
  bool open(const std::string& path);
  // The number of groups.
  size_t group_count() const;
  // The position of the group with the given id; -1 when there is none.
  int position_of_id(int id) const;
  // The images of the group at a position whose bytes could be read.
  std::vector<icon_image> images(size_t position);

 private:
  struct group {
    bool is_number = true;
    uint16_t id = 0;
    const uint8_t* bytes = nullptr;  // the group directory (module files)
    uint32_t size = 0;
  };
  bool open_ico(const std::string& path);
  bool open_module(const std::string& path);
  const uint8_t* module_image(uint16_t id, uint32_t& size) const;

  bool ico_ = false;
  res::module_file_resources module_;
  std::vector<group> groups_;
  std::vector<std::pair<uint16_t, const IMAGE_RESOURCE_DATA_ENTRY*>> icons_;  // RT_ICON by id
  std::vector<uint8_t> ico_bytes_;  // the span of an ".ico" file its images lie in
  std::vector<std::pair<uint32_t, uint32_t>> ico_images_;  // offset in ico_bytes_, size
};

}  // namespace hb::shell
