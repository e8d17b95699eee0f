// Building the resource area: the directory levels, then the data.
#include "area.h"

#include <algorithm>
#include <map>

#include "bytes.h"

namespace hb::rc {

namespace {

constexpr uint32_t kSubdirectory = 0x80000000u;

void directory_header(byte_writer& b, size_t id_entries, uint32_t stamp = 0) {
  b.u32(0);  // characteristics
  b.u32(stamp);
  b.u16(0);  // major version
  b.u16(0);  // minor version
  b.u16(0);  // named entries
  b.u16(static_cast<uint32_t>(id_entries));
}

}  // namespace

std::vector<uint8_t> build_area(std::vector<resource> resources) {
  std::stable_sort(resources.begin(), resources.end(), [](const resource& a, const resource& b) {
    if (a.type != b.type) return a.type < b.type;
    if (a.name != b.name) return a.name < b.name;
    return a.language < b.language;
  });
  for (size_t i = 1; i < resources.size(); ++i) {
    const resource& a = resources[i - 1];
    const resource& b = resources[i];
    if (a.type == b.type && a.name == b.name && a.language == b.language)
      throw compile_error(b.where, "duplicate resource: type " + std::to_string(b.type) + ", id " +
                                       std::to_string(b.name) + ", language " +
                                       std::to_string(b.language));
  }

  // type -> name -> indexes of its language versions
  std::map<uint16_t, std::map<uint16_t, std::vector<size_t>>> tree;
  for (size_t i = 0; i < resources.size(); ++i) tree[resources[i].type][resources[i].name].push_back(i);

  // Sizes of each level give every offset before anything is written.
  size_t root_size = 16 + 8 * tree.size();
  size_t types_size = 0, langs_size = 0;
  for (const auto& [type, names] : tree) {
    types_size += 16 + 8 * names.size();
    for (const auto& [name, langs] : names) langs_size += 16 + 8 * langs.size();
  }
  size_t entries_at = root_size + types_size + langs_size;
  size_t data_at = entries_at + 16 * resources.size();

  byte_writer b;
  directory_header(b, tree.size(), kAreaRelativeStamp);
  size_t next_type_dir = root_size;
  for (const auto& [type, names] : tree) {
    b.u32(type);
    b.u32(kSubdirectory | static_cast<uint32_t>(next_type_dir));
    next_type_dir += 16 + 8 * names.size();
  }
  size_t next_lang_dir = root_size + types_size;
  for (const auto& [type, names] : tree) {
    directory_header(b, names.size());
    for (const auto& [name, langs] : names) {
      b.u32(name);
      b.u32(kSubdirectory | static_cast<uint32_t>(next_lang_dir));
      next_lang_dir += 16 + 8 * langs.size();
    }
  }
  // Data entries follow the order of the walk below, which is the sorted order.
  size_t entry_index = 0;
  std::vector<size_t> order;
  for (const auto& [type, names] : tree) {
    for (const auto& [name, langs] : names) {
      directory_header(b, langs.size());
      for (size_t i : langs) {
        b.u32(resources[i].language);
        b.u32(static_cast<uint32_t>(entries_at + 16 * entry_index++));
        order.push_back(i);
      }
    }
  }
  size_t pos = data_at;
  std::vector<size_t> data_offsets;
  for (size_t i : order) {
    pos = (pos + 3) & ~size_t{3};
    data_offsets.push_back(pos);
    pos += resources[i].data.size();
  }
  for (size_t k = 0; k < order.size(); ++k) {
    b.u32(static_cast<uint32_t>(data_offsets[k]));
    b.u32(static_cast<uint32_t>(resources[order[k]].data.size()));
    b.u32(0);  // code page
    b.u32(0);  // reserved
  }
  for (size_t k = 0; k < order.size(); ++k) {
    b.align4();
    b.raw(resources[order[k]].data);
  }
  b.align4();
  return b.take();
}

}  // namespace hb::rc
