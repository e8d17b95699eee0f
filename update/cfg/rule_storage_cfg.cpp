// The configuration store's operations: the changed flag, paths of
// sections, and the tree moved to and from the file's form.
#include "update/cfg/rule_storage_cfg.h"

#include <cstring>

#include "update/cfg/cfg_tree.h"

rule_storage_cfg::~rule_storage_cfg() {
  // An unchanged store leaves the file alone.
  if (!changed_) return;
  changed_ = false;
  // serialize writes the data block as it stands, so compacting first drops bytes that no entry
  // refers to.
  compact();
  store();
}

int rule_storage_cfg::delete_section(section handle, unsigned what) {
  // The flag is set before the outcome is known, so a deletion that fails also marks the store as
  // changed. set_value and delete_value do the same.
  changed_ = true;
  return rule_storage_mem::delete_section(handle, what);
}

// A size of 0 asks for the whole value: a first call learns its length, a second one copies it.
// The caller must already know that the buffer is large enough.
int rule_storage_cfg::get_value(const char* path, section handle, void* buffer, unsigned size,
                                unsigned* out_size, unsigned flags, cursor* position) {
  // Reading must not add sections to the tree, so the create flag is removed.
  flags &= ~storage_flag::create;
  if (size == 0) {
    // The whole value: the caller's buffer holds it.
    unsigned whole = 0;
    cursor start = position ? *position : 0;
    if (!rule_storage_mem::get_value(path, handle, nullptr, 0, &whole, flags, position)) return 0;
    // The length query may have moved the cursor; without this the copy below could read a
    // different entry.
    if (position) *position = start;
    size = whole;
    if (size == 0) {
      if (out_size) *out_size = 0;
      return 1;
    }
  }
  return rule_storage_mem::get_value(path, handle, buffer, size, out_size, flags, position);
}

int rule_storage_cfg::set_value(const char* path, section handle, const void* data, unsigned size,
                                unsigned flags) {
  changed_ = true;
  // Writing creates what the path lacks, whether or not the caller asked for it.
  return rule_storage_mem::set_value(path, handle, data, size, flags | storage_flag::create);
}

int rule_storage_cfg::delete_value(const char* name, section handle) {
  changed_ = true;
  return rule_storage_mem::delete_value(name, handle);
}

rule_storage::section rule_storage_cfg::open_path(const char* path, section parent, unsigned flags) {
  section out = nullptr;
  // Only bit 1 of flags counts here; other bits are ignored.
  unsigned open_flags = (flags & 1) ? storage_flag::create : 0;
  if (!open_section(path, parent, &out, open_flags, nullptr)) return nullptr;
  return out;
}

void rule_storage_cfg::set_file_path(const char* path) {
  path_.assign(path ? path : "");
  // A path of 260 characters or more is silently cut to 259; a null one has become empty.
  if (path_.size() >= 260) path_.resize(259);
}

namespace {

// Copies structure, offsets and lengths but no value bytes, so the result is meaningful only
// together with the store's data block.
void copy_tree(const _entry& from, cfg_node& to) {
  to.section = from.is_section();
  to.offset = from.offset;
  to.length = from.length;
  if (!to.section) return;
  const auto& s = static_cast<const _entry_section&>(from);
  for (auto* n = s.names.first(); n; n = entry_names::next(n)) {
    cfg_child child;
    child.name = n->value->name;
    for (auto* e = n->value->entries.first; e; e = e->next) {
      child.entries.emplace_back();
      copy_tree(*e->data, child.entries.back());
    }
    to.children.push_back(std::move(child));
  }
}

// Moves every value of the tree into fresh, in tree order.
void gather(_entry& e, const uint8_t* old_bytes, std::vector<uint8_t>& fresh) {
  // The entry's new place is the end of fresh before its bytes go in. Lengths 3, 0 and 5 in tree
  // order get offsets 0, 0 and 3.
  uint32_t offset = static_cast<uint32_t>(fresh.size());
  if (e.length) fresh.insert(fresh.end(), old_bytes + e.offset, old_bytes + e.offset + e.length);
  e.offset = e.length ? offset : 0;
  if (!e.is_section()) return;
  auto& s = static_cast<_entry_section&>(e);
  for (auto* n = s.names.first(); n; n = entry_names::next(n))
    for (auto* node = n->value->entries.first; node; node = node->next) gather(*node->data, old_bytes, fresh);
}

}  // namespace

bool rule_storage_cfg::serialize(std::vector<uint8_t>& out) const {
  cfg_node root;
  copy_tree(top_, root);
  // The reader accepts only a section as the root.
  root.section = true;
  return encode_cfg(root, bytes, used, out);
}

bool rule_storage_cfg::compact() {
  std::vector<uint8_t> fresh;
  // gather reads the old block while it rewrites the offsets, so the block must stay untouched
  // until it returns.
  gather(top_, bytes, fresh);
  // The new offsets count from the start of fresh, so the block has to be refilled from 0.
  used = 0;
  uint32_t offset = 0;
  return fresh.empty() || append(fresh.data(), static_cast<uint32_t>(fresh.size()), &offset);
}

bool rule_storage_cfg::parse(const uint8_t* input, size_t size) {
  // The base class's version is called directly so that loading does not set changed_.
  rule_storage_mem::delete_section(nullptr, 0);
  used = 0;
  top_.offset = top_.length = 0;
  std::vector<uint8_t> data;
  cfg_node root;
  // Decoding goes into locals, so a bad file leaves the store empty rather than half loaded.
  if (!decode_cfg(input, size, data, root)) return false;
  uint32_t offset = 0;
  if (!data.empty() && !append(data.data(), static_cast<uint32_t>(data.size()), &offset)) return false;
  // The offsets can be taken over unchanged because the block was emptied before the append. The
  // root's own value is set here, as build handles only children.
  top_.offset = root.offset;
  top_.length = root.length;
  build(&top_, root);
  return true;
}

// Recurses once per section level, which decode_cfg has already bounded.
void rule_storage_cfg::build(_entry_section* in, const cfg_node& from) {
  for (const cfg_child& child : from.children) {
    // A second child of a name the section has (ignoring case) replaces it.
    if (auto* old = in->names.find(child.name.c_str())) {
      _entry_name* gone = old->value;
      forget_name(gone);
      // The removal uses gone's own name as its key, so gone must still be readable after
      // forget_name.
      in->names.remove(gone->name);
    }
    _entry_name* name = name_in(in, child.name.c_str(), static_cast<uint32_t>(child.name.size()), true);
    for (const cfg_node& node : child.entries) {
      _entry* e = add_entry(name, node.section);
      e->offset = node.offset;
      e->length = node.length;
      if (node.section) build(static_cast<_entry_section*>(e), node);
    }
  }
}
