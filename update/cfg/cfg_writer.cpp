// Writing the host's configuration file, version 3.
#include <map>
#include <string>

#include "interfaces/machine_conf_format.h"
#include "update/cfg/cfg_tree.h"

namespace {

namespace mc = machine_conf;

using name_ids = std::map<std::string, uint32_t>;

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Writes the low width bytes, lowest first, and nothing for width 0; width must be large enough
// for v.
void put_length(std::vector<uint8_t>& out, uint32_t v, uint8_t width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Gathers the names of the whole tree with a placeholder id of 0. A name used in several places
// gets one table row; names that differ in case get separate ones.
void collect_names(const cfg_node& node, name_ids& names) {
  for (const cfg_child& child : node.children) {
    names.emplace(child.name, 0);
    for (const cfg_node& e : child.entries) collect_names(e, names);
  }
}

void put_entry(std::vector<uint8_t>& out, const cfg_node& e, const name_ids& names);

void put_children(std::vector<uint8_t>& out, const cfg_node& s, const name_ids& names) {
  for (const cfg_child& child : s.children) {
    // at() throws for an unknown name, so collect_names must have walked this same tree first.
    uint32_t id = names.at(child.name);
    // A single entry is followed by its name's id, the order read_children expects. Any other
    // count, zero included, takes the list form with the id in front.
    if (child.entries.size() == 1) {
      put_entry(out, child.entries.front(), names);
      put_u32(out, id);
      continue;
    }
    out.push_back(mc::tag_list);
    put_u32(out, id);
    for (const cfg_node& e : child.entries) put_entry(out, e, names);
    out.push_back(mc::tag_list_end);
  }
}

// A value's tag is the digit of its length's width, so width 2 writes '2'; a section writes its
// tag and then the width as a plain byte. With width 0 the offset is dropped and reads back as 0.
void put_entry(std::vector<uint8_t>& out, const cfg_node& e, const name_ids& names) {
  uint8_t width = mc::size_class(e.length);
  if (!e.section) {
    out.push_back(static_cast<uint8_t>('0' + width));
  } else {
    out.push_back(mc::tag_section);
    out.push_back(width);
  }
  if (width) {
    put_u32(out, e.offset);
    put_length(out, e.length, width);
  }
  if (!e.section) return;
  put_children(out, e, names);
  out.push_back(mc::tag_section_end);
}

}  // namespace

// The order is fixed by the reader: header, data block, name table, tree. Ids are given out while
// the table is written, so the tree has to come after it.
bool encode_cfg(const cfg_node& root, const uint8_t* data, uint32_t data_length, std::vector<uint8_t>& out) {
  out.clear();
  // The map sorts the texts case-sensitively, as the table lists them.
  name_ids names;
  collect_names(root, names);
  // A name the reader refuses is not written: the file would not load.
  for (const auto& [text, id] : names)
    if (text.size() + 1 > mc::max_name_length) return false;
  put_u32(out, mc::magic);
  put_u32(out, mc::current_version);
  put_u32(out, data_length);
  // An index rather than a pointer, because the insert may move the buffer.
  size_t block = out.size();
  out.insert(out.end(), data, data + data_length);
  // Only the copy in out is changed. decode_cfg runs the same function on version 3, so the two
  // calls must cancel out.
  mc::combine_data(out.data() + block, data_length);
  // Ids start at 1 because an id of 0 ends the table.
  uint32_t next = 1;
  for (auto& [text, id] : names) {
    id = next++;
    put_u32(out, id);
    put_u32(out, static_cast<uint32_t>(text.size() + 1));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
  }
  put_u32(out, 0);
  put_entry(out, root, names);
  return true;
}
