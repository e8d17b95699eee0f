// The host's configuration storages and their files in the machine root.
#include "host_config.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The file: this header, then records. A value: 'V', the name, the byte
// count and the bytes; a section: 'S', the name, its records, 'E'. Counts
// are 32-bit little-endian; names carry their length and no NUL.
const char kMagic[] = "HBCFG1\n";
constexpr uint32_t kMaxName = 4096;
constexpr int kMaxDepth = 64;

void put_u32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void put_name(std::string& out, char tag, const char* name) {
  out += tag;
  const uint32_t length = static_cast<uint32_t>(std::strlen(name));
  put_u32(out, length);
  out.append(name, length);
}

// Reads the file's bytes, every count checked against what is left.
class reader {
 public:
  explicit reader(const std::string& bytes) : bytes(bytes) {}
  bool tag(char& out) {
    if (at >= bytes.size()) return false;
    out = bytes[at++];
    return true;
  }
  bool u32(uint32_t& out) {
    if (bytes.size() - at < 4) return false;
    out = 0;
    for (int i = 0; i < 4; ++i)
      out |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    at += 4;
    return true;
  }
  bool text(uint32_t limit, std::string& out) {
    uint32_t length = 0;
    if (!u32(length) || length > limit || bytes.size() - at < length) return false;
    out.assign(bytes, at, length);
    at += length;
    return true;
  }
  bool done() const { return at == bytes.size(); }
  void skip(size_t count) { at += count; }

 private:
  const std::string& bytes;
  size_t at = 0;
};

// A section's records up to its 'E' (or the end of the file at the top).
bool read_section(reader& in, rule_storage& storage, rule_storage::section into, int depth) {
  for (char tag; in.tag(tag);) {
    if (tag == 'E') return depth > 0;
    std::string name;
    if (!in.text(kMaxName, name) || name.empty() || name.find_first_of("/\\") != std::string::npos)
      return false;
    if (tag == 'V') {
      std::string value;
      if (!in.text(UINT32_MAX, value)) return false;
      if (!storage.set_value(name.c_str(), into, value.data(), static_cast<unsigned>(value.size()),
                             storage_flag::add_value))
        return false;
    } else if (tag == 'S' && depth < kMaxDepth) {
      rule_storage::section added = nullptr;
      if (!storage.open_section(name.c_str(), into, &added, storage_flag::add_section, nullptr) ||
          !added)
        return false;
      const bool ok = read_section(in, storage, added, depth + 1);
      storage.close_section(added);
      if (!ok) return false;
    } else {
      return false;
    }
  }
  return depth == 0;
}

void write_section(const _entry_section& section, const memory_block& block, std::string& out) {
  for (auto* n = section.names.first(); n; n = entry_names::next(n)) {
    const _entry_name* name = n->value;
    for (auto* e = name->entries.first; e; e = e->next) {
      const _entry* entry = e->data;
      if (entry->is_section()) {
        put_name(out, 'S', name->name);
        write_section(*static_cast<const _entry_section*>(entry), block, out);
        out += 'E';
      } else {
        put_name(out, 'V', name->name);
        put_u32(out, entry->length);
        if (entry->length)
          out.append(reinterpret_cast<const char*>(block.bytes + entry->offset), entry->length);
      }
    }
  }
}

}  // namespace

bool config_storage::load(const std::string& path) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
  std::fclose(f);
  if (bytes.compare(0, sizeof kMagic - 1, kMagic) != 0) return false;
  reader in(bytes);
  in.skip(sizeof kMagic - 1);
  return read_section(in, *this, nullptr, 0) && in.done();
}

bool config_storage::save(const std::string& path) const {
  std::string out = kMagic;
  write_section(top_, *this, out);
  // A whole file or none: written beside it, then moved over it.
  const std::string temporary = path + ".new";
  FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  if (std::fclose(f) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

host_config_files::host_config_files(std::string folder) : folder(std::move(folder)) {
  for (int kind = 0; kind < 2; ++kind) {
    kinds[kind] = new config_storage;
    // A missing or damaged file: the configuration starts empty.
    if (!kinds[kind]->load(file_of(kind))) {
      kinds[kind]->release();
      kinds[kind] = new config_storage;
    }
  }
}

host_config_files::~host_config_files() {
  for (config_storage* storage : kinds) storage->release();
  if (default_kind) default_kind->release();
}

bool host_config_files::load_default(const std::string& path) {
  if (default_kind) default_kind->release();
  default_kind = new config_storage;
  if (default_kind->load(path)) {
    if (!has_saved(0)) {
      auto* fresh = new config_storage;
      if (fresh->load(path)) {
        kinds[0]->release();
        kinds[0] = fresh;
        from_default = true;
      } else {
        fresh->release();
      }
    }
    return true;
  }
  default_kind->release();
  default_kind = nullptr;
  return false;
}

bool host_config_files::has_saved(int kind) const {
  struct stat st {};
  return ::stat(file_of(kind).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool host_config_files::save() const {
  bool ok = true;
  for (int kind = 0; kind < 2; ++kind) ok = kinds[kind]->save(file_of(kind)) && ok;
  return ok;
}

std::string host_config_files::file_of(int kind) const {
  return folder + "/harbelt_config" + std::to_string(kind) + ".dat";
}
