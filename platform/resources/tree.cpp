// Walking a resource directory in memory with every offset checked.
#include "resources/tree.h"

#include <cstdlib>

namespace hb::res {

namespace {

char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

}  // namespace

resource_key key_from_arg(LPCSTR arg) {
  resource_key k;
  if (IS_INTRESOURCE(arg)) {
    k.number = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(arg));
    return k;
  }
  if (arg[0] == '#') {
    k.number = static_cast<uint16_t>(std::strtoul(arg + 1, nullptr, 10));
    return k;
  }
  k.is_number = false;
  for (const char* p = arg; *p; ++p) k.name += upper(static_cast<unsigned char>(*p));
  return k;
}

const IMAGE_RESOURCE_DIRECTORY* resource_tree::directory(DWORD offset) const {
  offset &= ~IMAGE_RESOURCE_DATA_IS_DIRECTORY;
  if (offset + sizeof(IMAGE_RESOURCE_DIRECTORY) > size_ || offset % 4) return nullptr;
  auto* d = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY*>(area_ + offset);
  size_t entries = size_t{d->NumberOfNamedEntries} + d->NumberOfIdEntries;
  if (offset + sizeof(*d) + entries * sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY) > size_) return nullptr;
  return d;
}

bool resource_tree::name_matches(const IMAGE_RESOURCE_DIRECTORY_ENTRY& e,
                                 const resource_key& key) const {
  DWORD off = e.Name & ~IMAGE_RESOURCE_NAME_IS_STRING;
  if (off + 2 > size_) return false;
  auto* s = reinterpret_cast<const IMAGE_RESOURCE_DIR_STRING_U*>(area_ + off);
  if (off + 2 + size_t{s->Length} * 2 > size_ || s->Length != key.name.size()) return false;
  for (size_t i = 0; i < s->Length; ++i)
    if (upper(s->NameString[i]) != key.name[i]) return false;
  return true;
}

const IMAGE_RESOURCE_DIRECTORY_ENTRY* resource_tree::lookup(const IMAGE_RESOURCE_DIRECTORY* dir,
                                                            const resource_key& key) const {
  auto* entries = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY_ENTRY*>(dir + 1);
  size_t named = dir->NumberOfNamedEntries, total = named + dir->NumberOfIdEntries;
  if (!key.is_number) {
    for (size_t i = 0; i < named; ++i)
      if ((entries[i].Name & IMAGE_RESOURCE_NAME_IS_STRING) && name_matches(entries[i], key)) return &entries[i];
    return nullptr;
  }
  // Numbered entries are sorted: a binary search keeps big tables fast.
  size_t lo = named, hi = total;
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    DWORD id = entries[mid].Name;
    if (id == key.number) return &entries[mid];
    if (id < key.number) lo = mid + 1;
    else hi = mid;
  }
  return nullptr;
}

std::vector<resource_tree::listed_entry> resource_tree::list(const resource_key& type) const {
  std::vector<listed_entry> out;
  const IMAGE_RESOURCE_DIRECTORY* root = directory(0);
  const IMAGE_RESOURCE_DIRECTORY_ENTRY* te = root ? lookup(root, type) : nullptr;
  const IMAGE_RESOURCE_DIRECTORY* names = te && (te->OffsetToData & IMAGE_RESOURCE_DATA_IS_DIRECTORY)
                                              ? directory(te->OffsetToData) : nullptr;
  if (!names) return out;
  auto* entries = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY_ENTRY*>(names + 1);
  size_t count = size_t{names->NumberOfNamedEntries} + names->NumberOfIdEntries;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    listed_entry e;
    e.is_number = !(entries[i].Name & IMAGE_RESOURCE_NAME_IS_STRING);
    e.number = e.is_number ? entries[i].Id : 0;
    const IMAGE_RESOURCE_DIRECTORY* langs = (entries[i].OffsetToData & IMAGE_RESOURCE_DATA_IS_DIRECTORY)
                                                ? directory(entries[i].OffsetToData) : nullptr;
    if (langs && size_t{langs->NumberOfNamedEntries} + langs->NumberOfIdEntries > 0) {
      auto* first = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY_ENTRY*>(langs + 1);
      DWORD at = first->OffsetToData;
      if (!(at & IMAGE_RESOURCE_DATA_IS_DIRECTORY) && size_t{at} + sizeof(IMAGE_RESOURCE_DATA_ENTRY) <= size_)
        e.data = reinterpret_cast<const IMAGE_RESOURCE_DATA_ENTRY*>(area_ + at);
    }
    out.push_back(e);
  }
  return out;
}

const IMAGE_RESOURCE_DATA_ENTRY* resource_tree::find(const resource_key& type,
                                                     const resource_key& name,
                                                     std::optional<WORD> lang_exact,
                                                     DWORD* error) const {
  const IMAGE_RESOURCE_DIRECTORY* root = directory(0);
  if (!root) {
    *error = ERROR_RESOURCE_DATA_NOT_FOUND;
    return nullptr;
  }
  const IMAGE_RESOURCE_DIRECTORY_ENTRY* te = lookup(root, type);
  const IMAGE_RESOURCE_DIRECTORY* types = te && (te->OffsetToData & IMAGE_RESOURCE_DATA_IS_DIRECTORY)
                                              ? directory(te->OffsetToData) : nullptr;
  if (!types) {
    *error = ERROR_RESOURCE_TYPE_NOT_FOUND;
    return nullptr;
  }
  const IMAGE_RESOURCE_DIRECTORY_ENTRY* ne = lookup(types, name);
  const IMAGE_RESOURCE_DIRECTORY* langs = ne && (ne->OffsetToData & IMAGE_RESOURCE_DATA_IS_DIRECTORY)
                                              ? directory(ne->OffsetToData) : nullptr;
  if (!langs) {
    *error = ERROR_RESOURCE_NAME_NOT_FOUND;
    return nullptr;
  }
  auto* entries = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY_ENTRY*>(langs + 1);
  size_t count = size_t{langs->NumberOfNamedEntries} + langs->NumberOfIdEntries;
  const IMAGE_RESOURCE_DIRECTORY_ENTRY* chosen = nullptr;
  auto with_lang = [&](WORD lang) -> const IMAGE_RESOURCE_DIRECTORY_ENTRY* {
    for (size_t i = 0; i < count; ++i)
      if (!(entries[i].Name & IMAGE_RESOURCE_NAME_IS_STRING) && entries[i].Id == lang) return &entries[i];
    return nullptr;
  };
  if (lang_exact) {
    chosen = with_lang(*lang_exact);
  } else {
    // Neutral first, then the default languages, then English, then whatever
    // the module has.
    static const WORD kPreferred[] = {0x0000, 0x0800, 0x0400, 0x0409};
    for (WORD l : kPreferred)
      if (!chosen) chosen = with_lang(l);
    for (size_t i = 0; !chosen && i < count; ++i)
      if ((entries[i].Id & 0x3FF) == LANG_ENGLISH) chosen = &entries[i];
    if (!chosen && count) chosen = &entries[0];
  }
  if (!chosen) {
    *error = ERROR_RESOURCE_LANG_NOT_FOUND;
    return nullptr;
  }
  if (chosen->OffsetToData & IMAGE_RESOURCE_DATA_IS_DIRECTORY || chosen->OffsetToData + 16 > size_) {
    *error = ERROR_RESOURCE_DATA_NOT_FOUND;
    return nullptr;
  }
  return reinterpret_cast<const IMAGE_RESOURCE_DATA_ENTRY*>(area_ + chosen->OffsetToData);
}

}  // namespace hb::res
