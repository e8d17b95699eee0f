// The shell link file's binary form: what the link object keeps and how it
// is written and read back. Used by the link object and its tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hb::shell {

struct link_fields {
  std::string path;  // the target, as the link's local base path
  std::string description;
  std::string working_dir;
  std::string arguments;
  std::string icon_path;
  int icon_index = 0;
  int show_cmd = 1;  // SW_SHOWNORMAL
  uint16_t hotkey = 0;
};

std::vector<uint8_t> encode_link(const link_fields& link);
// Nothing when the bytes are not a whole, sound link: every size and offset
// is checked against the bytes given.
std::optional<link_fields> decode_link(const std::vector<uint8_t>& bytes);

}  // namespace hb::shell
