// A synthetic loaded image for the tests: page-aligned memory that stands
// for a module, with a resource area in the published directory layout and
// room above it for the overflow block.
#pragma once

#include <sys/mman.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/resources/resource_image.h"
#include "bytes.h"

struct resource_entry {
  WORD type;
  std::u16string name;  // empty: numbered by id
  WORD id;
  WORD language;
  bytes data;
};

class test_image {
 public:
  static constexpr size_t image_size = 1 << 20;
  static constexpr DWORD area_rva = 0x1000;
  static constexpr DWORD overflow_rva = 0x80000;

  test_image() {
    base_ = static_cast<BYTE*>(mmap(nullptr, image_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  }
  ~test_image() { munmap(base_, image_size); }
  test_image(const test_image&) = delete;

  // Lays the entries out as a compiler would: types, names before numbers,
  // languages in the order given; area_size 0 makes the area fit exactly.
  resource_image build(const std::vector<resource_entry>& entries, DWORD area_size = 0) {
    std::map<WORD, std::map<std::pair<std::u16string, WORD>, std::vector<const resource_entry*>>> tree;
    for (const auto& e : entries) tree[e.type][{e.name, e.id}].push_back(&e);
    bytes dirs, names, data_entries, data;
    // Sizes first, to know every offset.
    DWORD dir_size = 16 + 8 * DWORD(tree.size());
    for (auto& [type, items] : tree) {
      dir_size += 16 + 8 * DWORD(items.size());
      for (auto& [key, langs] : items) dir_size += 16 + 8 * DWORD(langs.size());
    }
    DWORD names_size = 0;
    for (auto& [type, items] : tree)
      for (auto& [key, langs] : items)
        if (!key.first.empty()) names_size += 2 + 2 * DWORD(key.first.size());
    names_size = (names_size + 3) & ~3u;
    DWORD entries_at = dir_size + names_size;
    DWORD data_at = entries_at + 16 * DWORD(entries.size());

    DWORD next_dir = 16 + 8 * DWORD(tree.size());
    dirs.u32(0).u32(0).u16(0).u16(0).u16(0).u16(uint16_t(tree.size()));
    std::vector<std::pair<DWORD, bytes>> later;  // offset, directory
    DWORD name_pos = dir_size, entry_pos = entries_at;
    for (auto& [type, items] : tree) {
      dirs.u32(type).u32(0x80000000u | next_dir);
      bytes td;
      WORD named = 0, numbered = 0;
      for (auto& [key, langs] : items) (key.first.empty() ? numbered : named)++;
      td.u32(0).u32(0).u16(0).u16(0).u16(named).u16(numbered);
      DWORD type_dir = next_dir;
      next_dir += 16 + 8 * DWORD(items.size());
      // Names sort before numbers in the map (empty name first): emit
      // named entries first.
      std::vector<std::pair<const std::pair<std::u16string, WORD>*, const std::vector<const resource_entry*>*>> order;
      for (auto& kv : items) if (!kv.first.first.empty()) order.push_back({&kv.first, &kv.second});
      for (auto& kv : items) if (kv.first.first.empty()) order.push_back({&kv.first, &kv.second});
      for (auto [key, langs] : order) {
        if (key->first.empty()) {
          td.u32(key->second);
        } else {
          td.u32(0x80000000u | name_pos);
          names.u16(uint16_t(key->first.size())).chars(key->first);
          name_pos += 2 + 2 * DWORD(key->first.size());
        }
        td.u32(0x80000000u | next_dir);
        bytes ld;
        ld.u32(0).u32(0).u16(0).u16(0).u16(0).u16(uint16_t(langs->size()));
        for (const resource_entry* e : *langs) {
          ld.u32(e->language).u32(entry_pos);
          while (data.size() % 4) data.u8(0);
          DWORD at = data_at + DWORD(data.size());
          data_entries.u32(area_rva + at).u32(DWORD(e->data.size())).u32(0).u32(0);
          data.b.insert(data.b.end(), e->data.b.begin(), e->data.b.end());
          entry_pos += 16;
        }
        later.push_back({next_dir, ld});
        next_dir += 16 + 8 * DWORD(langs->size());
      }
      later.push_back({type_dir, td});
    }
    std::vector<uint8_t> area(data_at + data.size(), 0);
    std::memcpy(area.data(), dirs.data(), dirs.size());
    for (auto& [offset, d] : later) std::memcpy(area.data() + offset, d.data(), d.size());
    std::memcpy(area.data() + dir_size, names.data(), names.size());
    std::memcpy(area.data() + entries_at, data_entries.data(), data_entries.size());
    std::memcpy(area.data() + data_at, data.data(), data.size());
    size_ = area_size ? area_size : DWORD(area.size());
    std::memset(base_ + area_rva, 0, size_);
    std::memcpy(base_ + area_rva, area.data(), std::min<size_t>(area.size(), size_));
    return {base_, area_rva, size_};
  }

  BYTE* base() const { return base_; }
  std::vector<uint8_t> area_bytes() const { return {base_ + area_rva, base_ + area_rva + size_}; }

 private:
  BYTE* base_;
  DWORD size_ = 0;
};

// Memory for the rewrite inside the test image.
class test_memory : public image_memory {
 public:
  explicit test_memory(test_image& image) : image_(image) {}
  bool make_writable(BYTE*, size_t size) override {
    writable_calls++;
    last_writable_size = size;
    return writable;
  }
  void* allocate_near(BYTE* base, size_t size) override {
    allocations++;
    requested = size;
    if (fail_allocation) return nullptr;
    if (far_allocation) return base - 4096;
    return image_.base() + test_image::overflow_rva;
  }
  void release(void*) override { releases++; }

  test_image& image_;
  bool writable = true;
  bool fail_allocation = false;
  bool far_allocation = false;
  int writable_calls = 0;
  size_t last_writable_size = 0;
  int allocations = 0;
  int releases = 0;
  size_t requested = 0;
};

// Reading a rewritten tree back, independently of the loader.
struct tree_reader {
  const BYTE* base;
  const BYTE* area;
  DWORD u32(DWORD off) const {
    DWORD v;
    std::memcpy(&v, area + off, 4);
    return v;
  }
  WORD u16(DWORD off) const {
    WORD v;
    std::memcpy(&v, area + off, 2);
    return v;
  }
  struct found {
    WORD language;
    DWORD offset_to_data;
    DWORD size;
    const BYTE* data;
  };
  // The first language entry of a numbered resource, or size ~0 when absent.
  found find(WORD type, WORD id) const {
    auto lookup = [&](DWORD dir, DWORD name) -> DWORD {
      DWORD n = u16(dir + 12) + u16(dir + 14);
      for (DWORD i = 0; i < n; ++i)
        if (u32(dir + 16 + 8 * i) == name) return u32(dir + 20 + 8 * i);
      return 0;
    };
    DWORD t = lookup(0, type);
    if (!(t & 0x80000000u)) return {0, 0, ~0u, nullptr};
    DWORD l = lookup(t & 0x7FFFFFFF, id);
    if (!(l & 0x80000000u)) return {0, 0, ~0u, nullptr};
    DWORD lang_dir = l & 0x7FFFFFFF;
    DWORD entry = u32(lang_dir + 20);
    DWORD off = u32(entry);
    return {WORD(u32(lang_dir + 16)), off, u32(entry + 4), base + off};
  }
};
