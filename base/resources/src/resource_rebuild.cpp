// Rewriting the image's resource directory in place: the tree of the
// numbered resources, their data behind it, and the resources that no
// longer fit in one block that base + a 32-bit offset reaches.
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/resources/resource_set.h"
#include "binary.h"

namespace {

constexpr DWORD subdirectory = 0x80000000u;
constexpr DWORD page = 4096;

struct type_run {
  _resource_directory* directory;
  std::vector<_rc_data*> resources;  // numbered, ascending
};

WORD language_of(WORD type) {
  return type == hb_rc::rt_dialog || type == hb_rc::rt_string || type == hb_rc::rt_version ? 0x0800 : 0;
}

BYTE* put_directory_header(BYTE* p, WORD id_entries) {
  std::memset(p, 0, 12);
  p = hb_rc::put16(p + 12, 0);
  return hb_rc::put16(p, id_entries);
}

bool reachable(const BYTE* base, const void* block, size_t size) {
  auto b = reinterpret_cast<uintptr_t>(base);
  auto k = reinterpret_cast<uintptr_t>(block);
  return k >= b && k - b <= 0xFFFFFFFFu && size <= 0xFFFFFFFFu - (k - b);
}

}  // namespace

BYTE* _resource_set::rebuild_module_resources(const resource_image& image, image_memory& memory) {
  if (!language_[0]) set_language("en");
  if (!image.has_area()) return nullptr;
  const DWORD area_size = image.area_size;

  std::vector<type_run> runs;
  for (auto* t = directories.first(); t; t = directories.next(t)) {
    type_run run{t->value, {}};
    auto& items = t->value->items;
    for (auto* n = items.first(); n; n = items.next(n)) {
      if (n->key.is_number()) run.resources.push_back(n->value);
    }
    runs.push_back(std::move(run));
  }
  for (type_run& run : runs) {
    for (_rc_data* r : run.resources) r->prepare(language_);
  }

  // Tree size, and the leading run of resources that fit behind it.
  uint64_t tree = 16;
  for (const type_run& run : runs) tree += 24 + 48 * static_cast<uint64_t>(run.resources.size());
  if (tree >= area_size) return nullptr;
  uint64_t at = tree, overflow_total = 0;
  size_t fitting = 0;
  bool all_fit_so_far = true;
  for (const type_run& run : runs) {
    for (_rc_data* r : run.resources) {
      const uint64_t d = r->size();
      if (all_fit_so_far && at + d < area_size) {
        ++fitting;
      } else {
        all_fit_so_far = false;
        overflow_total = hb_rc::align4(static_cast<DWORD>(overflow_total + d));
      }
      at = (at + d + 3) & ~uint64_t{3};
    }
  }

  // Everything that can fail comes before the image is touched. Resources
  // that do not fit get the block even when all of them are empty: written
  // in the area, an empty one would point past its end.
  void* block = nullptr;
  if (!all_fit_so_far) {
    const uint64_t block_size = overflow_total ? overflow_total : 4;
    block = memory.allocate_near(image.base, block_size);
    if (!block || !reachable(image.base, block, block_size)) {
      if (block) memory.release(block);
      return nullptr;
    }
  }
  BYTE* const area = image.area();
  if (!memory.make_writable(area, (static_cast<size_t>(area_size) + page - 1) / page * page)) {
    if (block) memory.release(block);
    return nullptr;
  }
  std::memset(area, 0, area_size);

  // Root, type directories, language directories, data entries.
  DWORD type_dirs = 16 + 8 * static_cast<DWORD>(runs.size());
  DWORD lang_dirs = type_dirs;
  size_t total_resources = 0;
  for (const type_run& run : runs) {
    lang_dirs += 16 + 8 * static_cast<DWORD>(run.resources.size());
    total_resources += run.resources.size();
  }
  DWORD data_entries = lang_dirs + 24 * static_cast<DWORD>(total_resources);

  BYTE* p = put_directory_header(area, static_cast<WORD>(runs.size()));
  DWORD next_type = type_dirs, next_lang = lang_dirs, next_entry = data_entries;
  for (type_run& run : runs) {
    const WORD type = run.directory->id.number();
    p = hb_rc::put32(hb_rc::put32(p, type), subdirectory | next_type);
    run.directory->entry = area + next_type;
    BYTE* q = put_directory_header(area + next_type, static_cast<WORD>(run.resources.size()));
    next_type += 16 + 8 * static_cast<DWORD>(run.resources.size());
    for (_rc_data* r : run.resources) {
      q = hb_rc::put32(hb_rc::put32(q, r->id.number()), subdirectory | next_lang);
      BYTE* lang = put_directory_header(area + next_lang, 1);
      hb_rc::put32(hb_rc::put32(lang, language_of(type)), next_entry);
      r->entry = area + next_entry;
      next_lang += 24;
      next_entry += 16;
    }
  }

  // The data: the leading run in the area, the rest in the block.
  BYTE* pos = area + tree;
  DWORD room = area_size - static_cast<DWORD>(tree);
  bool in_block = false;
  for (type_run& run : runs) {
    for (_rc_data* r : run.resources) {
      if (fitting == 0 && block && !in_block) {
        in_block = true;
        pos = static_cast<BYTE*>(block);
        room = static_cast<DWORD>(overflow_total);
      }
      BYTE* aligned = reinterpret_cast<BYTE*>((reinterpret_cast<uintptr_t>(pos) + 3) & ~uintptr_t{3});
      const DWORD padding = static_cast<DWORD>(aligned - pos);
      room = room > padding ? room - padding : 0;
      pos = aligned;
      BYTE* end = r->write(pos, room);
      const DWORD written = static_cast<DWORD>(end - pos);
      hb_rc::put32(hb_rc::put32(r->entry, static_cast<DWORD>(reinterpret_cast<uintptr_t>(pos) -
                                                              reinterpret_cast<uintptr_t>(image.base))),
                   written);
      r->entry = nullptr;
      room -= written < room ? written : room;
      pos = end;
      if (fitting) --fitting;
    }
    run.directory->entry = nullptr;
  }

  free_overflow();
  if (block) {
    overflow_ = block;
    overflow_size_ = overflow_total;
    overflow_owner_ = &memory;
  }
  return image.base;
}
