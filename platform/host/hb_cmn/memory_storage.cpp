// The in-memory rule storage of hb_cmn's address dialog: sections of named
// values and subsections, names without case, several entries under a name.
#include "memory_storage.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "token_table.h"

namespace hb::host {
namespace {

// The components of a path; "/" and "\" both separate them.
std::vector<std::string> components(const char* path) {
  std::vector<std::string> parts(1);
  for (const char* p = path; *p; ++p) {
    if (*p == '/' || *p == '\\')
      parts.emplace_back();
    else
      parts.back() += *p;
  }
  return parts;
}

}  // namespace

memory_storage::memory_storage() {
  top_.is_section = true;
}
memory_storage::~memory_storage() = default;

memory_storage::node* memory_storage::section_of(section handle) {
  if (!handle) return &top_;
  auto* n = static_cast<node*>(handle);
  return sections_.count(n) ? n : nullptr;
}

memory_storage::node* memory_storage::make_entry(named& n, bool is_section) {
  n.entries.push_back(std::make_unique<node>());
  node* made = n.entries.back().get();
  made->is_section = is_section;
  if (is_section) sections_.insert(made);
  return made;
}

// Cursor positions are 1-based entry indexes, so that 0 can mean "no more".
memory_storage::node* memory_storage::pick_entry(named& n, unsigned flags, cursor* position,
                                                 bool last, bool want_section) {
  bool create = (flags & storage_flag::create) != 0;
  bool multiple = (flags & storage_flag::multiple) != 0;
  size_t index = 0;
  if (last && position && *position != -1) {
    if (*position <= 0 || static_cast<size_t>(*position) > n.entries.size()) return nullptr;
    index = static_cast<size_t>(*position - 1);
  }
  node* chosen = nullptr;
  if (n.entries.empty() || (last && create && multiple)) {
    if (!create) return nullptr;
    chosen = make_entry(n, !last || want_section);
    index = n.entries.size() - 1;
  } else {
    chosen = n.entries[index].get();
  }
  if (last && position) {
    if (multiple)
      *position = index + 1 < n.entries.size() ? static_cast<cursor>(index + 2) : 0;
    else
      *position = static_cast<cursor>(index + 1);
  }
  return chosen;
}

memory_storage::node* memory_storage::find(const char* path, node* from, unsigned flags,
                                           cursor* position, bool want_section) {
  if (!path || !from) return nullptr;
  auto parts = components(path);
  node* current = from;
  for (size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    std::string key = lower_ascii(parts[i]);
    auto it = std::find_if(current->names.begin(), current->names.end(),
                           [&](const named& n) { return lower_ascii(n.name) == key; });
    if (it == current->names.end()) {
      if (!(flags & storage_flag::create)) return nullptr;
      current->names.push_back({parts[i], {}});
      it = std::prev(current->names.end());
    }
    node* entry = pick_entry(*it, flags, position, last, want_section);
    if (!entry) return nullptr;
    if (last) return entry;
    if (!entry->is_section) return nullptr;
    current = entry;
  }
  return nullptr;
}

int memory_storage::open_section(const char* path, section parent, section* out, unsigned flags,
                                 cursor* position) {
  if (out) *out = nullptr;
  node* found = find(path, section_of(parent), flags, position, true);
  // A value where a section was asked for is no section.
  if (!found || !found->is_section) return 0;
  if (out) *out = found;
  return 1;
}

int memory_storage::close_section(section) {
  return 1;
}

void memory_storage::forget(const node& gone) {
  for (const auto& n : gone.names)
    for (const auto& e : n.entries) {
      if (e->is_section) sections_.erase(e.get());
      forget(*e);
    }
}

int memory_storage::delete_section(section handle, unsigned what) {
  node* s = section_of(handle);
  if (!s) return 0;
  bool all = what == 0 || (what & storage_delete::everything) ||
             (what & (storage_delete::values | storage_delete::subsections)) ==
                 (storage_delete::values | storage_delete::subsections);
  for (auto& n : s->names) {
    auto drop = [&](const std::unique_ptr<node>& e) {
      bool goes = all || (e->is_section ? (what & storage_delete::subsections)
                                        : (what & storage_delete::values));
      if (goes) {
        if (e->is_section) sections_.erase(e.get());
        forget(*e);
      }
      return goes;
    };
    n.entries.erase(std::remove_if(n.entries.begin(), n.entries.end(), drop), n.entries.end());
  }
  s->names.erase(std::remove_if(s->names.begin(), s->names.end(),
                                [](const named& n) { return n.entries.empty(); }),
                 s->names.end());
  return 1;
}

int memory_storage::get_value(const char* path, section handle, void* buffer, unsigned size,
                              unsigned* out_size, unsigned flags, cursor* position) {
  node* v = find(path, section_of(handle), flags, position, false);
  if (!v || v->is_section) return 0;
  unsigned stored = static_cast<unsigned>(v->bytes.size());
  unsigned count = size == 0 ? stored : std::min(size, stored);
  if (out_size) *out_size = count;
  if (buffer && count) std::memcpy(buffer, v->bytes.data(), count);
  return 1;
}

int memory_storage::set_value(const char* path, section handle, const void* data, unsigned size,
                              unsigned flags) {
  node* v = find(path, section_of(handle), flags | storage_flag::create, nullptr, false);
  if (!v || v->is_section) return 0;
  if (data)
    v->bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  else
    v->bytes.assign(size, 0);
  return 1;
}

int memory_storage::delete_value(const char* name, section handle) {
  node* s = section_of(handle);
  if (!s || !name) return 0;
  std::string key = lower_ascii(name);
  for (auto it = s->names.begin(); it != s->names.end(); ++it)
    if (lower_ascii(it->name) == key) {
      for (const auto& e : it->entries) {
        if (e->is_section) sections_.erase(e.get());
        forget(*e);
      }
      s->names.erase(it);
      break;
    }
  return 1;
}

}  // namespace hb::host
