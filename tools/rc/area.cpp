// Building the resource area: the directory levels, the type names, then the data.
#include "area.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "bytes.h"

namespace hb::rc {

namespace {

// Lays out a resource area in one forward pass. build_area sorts the resources, refuses
// duplicates, groups them by type, name and language, and works out the size of each level so that
// offsets are known before the first byte is written. It then writes the root, the type
// directories, the language directories, the type names, the data entries and the data. Offsets
// are not patched afterwards, so the size sums and the writing loops must change together.
constexpr uint32_t kSubdirectory = 0x80000000u;
// The same bit as kSubdirectory but in the other word of an entry: here it marks the first word as
// the offset of a string.
constexpr uint32_t kNameIsString = 0x80000000u;

// Named types come first, by name, then numbered ones, as the platform's
// directories keep them.
struct type_key {
  // Compared first, and false sorts before true, which puts the named types in front.
  bool numbered = true;
  std::u16string name;
  uint16_t id = 0;
  bool operator<(const type_key& o) const {
    return std::tie(numbered, name, id) < std::tie(o.numbered, o.name, o.id);
  }
};

type_key key_of(const resource& r) {
  // A type name wins over the number; key_of then leaves id at 0, so a leftover number cannot
  // split one named type in two.
  if (r.type_name.empty()) return {true, {}, r.type};
  return {false, r.type_name, 0};
}

std::string describe(const type_key& k) {
  if (k.numbered) return std::to_string(k.id);
  return std::string(k.name.begin(), k.name.end());  // names are ASCII identifiers
}

// Writes 16 bytes, the 16 in the size sums of build_area; the entries that follow take 8 bytes
// each.
void directory_header(byte_writer& b, size_t named_entries, size_t id_entries, uint32_t stamp = 0) {
  b.u32(0);  // characteristics
  b.u32(stamp);
  b.u16(0);  // major version
  b.u16(0);  // minor version
  b.u16(static_cast<uint32_t>(named_entries));
  b.u16(static_cast<uint32_t>(id_entries));
}

}  // namespace

std::vector<uint8_t> build_area(std::vector<resource> resources) {
  // The stable sort keeps equal resources in script order, so the duplicate error points at the
  // later one.
  std::stable_sort(resources.begin(), resources.end(), [](const resource& a, const resource& b) {
    type_key ka = key_of(a), kb = key_of(b);
    if (ka < kb || kb < ka) return ka < kb;
    if (a.name != b.name) return a.name < b.name;
    return a.language < b.language;
  });
  // Sorting has made duplicates neighbours, so comparing each resource with the one before it is
  // enough.
  for (size_t i = 1; i < resources.size(); ++i) {
    const resource& a = resources[i - 1];
    const resource& b = resources[i];
    type_key ka = key_of(a), kb = key_of(b);
    if (!(ka < kb) && !(kb < ka) && a.name == b.name && a.language == b.language)
      throw compile_error(b.where, "duplicate resource: type " + describe(kb) + ", id " +
                                       std::to_string(b.name) + ", language " +
                                       std::to_string(b.language));
  }

  // type -> name -> indexes of its language versions
  std::map<type_key, std::map<uint16_t, std::vector<size_t>>> tree;
  // Indexes are added in sorted order, so each language list is already ascending.
  for (size_t i = 0; i < resources.size(); ++i) tree[key_of(resources[i])][resources[i].name].push_back(i);
  size_t named_types = 0;
  for (const auto& [type, names] : tree) named_types += type.numbered ? 0 : 1;

  // Sizes of each level give every offset before anything is written.
  size_t root_size = 16 + 8 * tree.size();
  // One numbered type with one name and one language gives three directories of 24 bytes, entries
  // at 72 and data at 88. If the type is named UIFILE, its string adds 2 + 12 bytes, and 86 rounds
  // up to entries at 88.
  size_t types_size = 0, langs_size = 0, strings_size = 0;
  for (const auto& [type, names] : tree) {
    types_size += 16 + 8 * names.size();
    for (const auto& [name, langs] : names) langs_size += 16 + 8 * langs.size();
    if (!type.numbered) strings_size += 2 + 2 * type.name.size();
  }
  size_t strings_at = root_size + types_size + langs_size;
  size_t entries_at = (strings_at + strings_size + 3) & ~size_t{3};
  size_t data_at = entries_at + 16 * resources.size();

  byte_writer b;
  directory_header(b, named_types, tree.size() - named_types, kAreaRelativeStamp);
  size_t next_type_dir = root_size, next_string = strings_at;
  for (const auto& [type, names] : tree) {
    if (type.numbered) {
      b.u32(type.id);
    } else {
      b.u32(kNameIsString | static_cast<uint32_t>(next_string));
      next_string += 2 + 2 * type.name.size();
    }
    b.u32(kSubdirectory | static_cast<uint32_t>(next_type_dir));
    next_type_dir += 16 + 8 * names.size();
  }
  size_t next_lang_dir = root_size + types_size;
  for (const auto& [type, names] : tree) {
    directory_header(b, 0, names.size());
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
      directory_header(b, 0, langs.size());
      for (size_t i : langs) {
        b.u32(resources[i].language);
        // The high bit stays clear here, which marks the offset as a data entry and not a further
        // directory.
        b.u32(static_cast<uint32_t>(entries_at + 16 * entry_index++));
        order.push_back(i);
      }
    }
  }
  // The type names: a length, then the UTF-16 characters without a terminator.
  for (const auto& [type, names] : tree) {
    if (type.numbered) continue;
    b.u16(static_cast<uint32_t>(type.name.size()));
    b.wstr(type.name, false);
  }
  // Brings the buffer to entries_at, which was rounded up the same way.
  b.align4();
  size_t pos = data_at;
  std::vector<size_t> data_offsets;
  for (size_t i : order) {
    // Must round as align4 does in the data loop below: after 5 bytes at 88, the next item starts
    // at 96.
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
