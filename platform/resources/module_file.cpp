// The resource area of a module file (our ELF modules or PE files), read
// with every offset bounded by the file, and HbModuleFileResources over it.
#include "resources/module_file.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <hb_platform_ext.h>

#include "core/last_error.h"
#include "core/path.h"
#include "resources/areas.h"

namespace hb::res {
namespace {

// An open regular file and its size; reads stay inside it.
class bounded_file {
 public:
  ~bounded_file() { close(); }
  // Not blocking on a FIFO; anything but a regular file is refused. The
  // file's start, where the headers lie, is read at once.
  bool open(const std::string& path) {
    close();
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) return fail_errno(false, path);
    struct stat st{};
    if (::fstat(fd_, &st) != 0) return fail_errno(false, path);
    if (!S_ISREG(st.st_mode)) return fail(ERROR_ACCESS_DENIED, false);
    size_ = static_cast<uint64_t>(st.st_size);
    std::vector<uint8_t> start(std::min<uint64_t>(size_, kStartBytes));
    if (!read(start.data(), start.size(), 0)) return fail(ERROR_READ_FAULT, false);
    start_ = std::move(start);
    return true;
  }
  uint64_t size() const { return size_; }
  bool fits(uint64_t at, uint64_t n) const { return at <= size_ && n <= size_ - at; }
  bool read(void* out, uint64_t n, uint64_t at) const {
    if (!fits(at, n)) return false;
    if (n == 0) return true;  // nothing to copy, and out may be null
    if (at + n <= start_.size()) {
      std::memcpy(out, start_.data() + at, n);
      return true;
    }
    auto* p = static_cast<char*>(out);
    while (n > 0) {
      ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(at));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;  // the file shrank meanwhile
      p += got, at += static_cast<uint64_t>(got), n -= static_cast<uint64_t>(got);
    }
    return true;
  }
  bool read_area(uint64_t at, uint64_t n, std::vector<uint8_t>& area) const {
    if (!fits(at, n) || n < sizeof(IMAGE_RESOURCE_DIRECTORY)) return false;
    area.resize(n);
    return read(area.data(), n, at);
  }

 private:
  static constexpr uint64_t kStartBytes = 4096;
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    start_.clear();
  }
  int fd_ = -1;
  uint64_t size_ = 0;
  std::vector<uint8_t> start_;  // the file's first bytes
};

// The file as spelled, else found without regard to case.
bool open_without_case(bounded_file& f, const std::string& path) {
  if (f.open(path)) return true;
  DWORD error = GetLastError();
  std::string found = path;
  if ((error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) || !resolve_missing_case(found)) return false;
  return f.open(found);
}

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }

// Our modules: the ".rsrc" section as the resource compiler wrote it.
bool read_elf(const bounded_file& f, module_file_resources& out) {
  Elf64_Ehdr eh;
  if (!f.read(&eh, sizeof eh, 0) || eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_shentsize != sizeof(Elf64_Shdr) ||
      eh.e_shstrndx >= eh.e_shnum)
    return fail(ERROR_BAD_FORMAT, false);
  uint64_t table = uint64_t{eh.e_shnum} * sizeof(Elf64_Shdr);
  if (!f.fits(eh.e_shoff, table)) return fail(ERROR_BAD_FORMAT, false);
  std::vector<Elf64_Shdr> sections(eh.e_shnum);
  if (!f.read(sections.data(), table, eh.e_shoff)) return fail(ERROR_BAD_FORMAT, false);
  const Elf64_Shdr& names = sections[eh.e_shstrndx];
  if (!f.fits(names.sh_offset, names.sh_size)) return fail(ERROR_BAD_FORMAT, false);
  std::vector<char> strtab(names.sh_size + 1, '\0');
  if (!f.read(strtab.data(), names.sh_size, names.sh_offset)) return fail(ERROR_BAD_FORMAT, false);
  for (const Elf64_Shdr& s : sections) {
    if (s.sh_name >= names.sh_size || std::strcmp(&strtab[s.sh_name], ".rsrc") != 0) continue;
    if (s.sh_type != SHT_PROGBITS || !f.read_area(s.sh_offset, s.sh_size, out.area)) break;
    // A file holds the area as compiled, data offsets counted from its
    // start; one written relative to the image counts them from the
    // section's address.
    IMAGE_RESOURCE_DIRECTORY root;
    std::memcpy(&root, out.area.data(), sizeof root);
    out.data_base = root.TimeDateStamp == kAreaRelativeStamp ? 0 : static_cast<DWORD>(s.sh_addr);
    return true;
  }
  return fail(ERROR_RESOURCE_DATA_NOT_FOUND, false);
}

// PE files: the resource data directory of the optional header (32- or
// 64-bit), found in the section table that follows that header.
bool read_pe(const bounded_file& f, module_file_resources& out) {
  uint8_t dos[64];
  if (!f.read(dos, sizeof dos, 0)) return fail(ERROR_BAD_FORMAT, false);
  uint64_t pe = le32(dos + 60);
  uint8_t head[24];  // signature and file header
  if (!f.read(head, sizeof head, pe) || std::memcmp(head, "PE\0\0", 4) != 0) return fail(ERROR_BAD_FORMAT, false);
  uint16_t section_count = le16(head + 6), optional_size = le16(head + 20);
  uint64_t optional = pe + sizeof head;
  if (optional_size < 2 || !f.fits(optional, optional_size)) return fail(ERROR_BAD_FORMAT, false);
  std::vector<uint8_t> opt(optional_size);
  if (!f.read(opt.data(), opt.size(), optional)) return fail(ERROR_BAD_FORMAT, false);
  uint16_t magic = le16(opt.data());
  size_t count_at = magic == 0x10B ? 92 : magic == 0x20B ? 108 : 0;
  if (!count_at) return fail(ERROR_BAD_FORMAT, false);
  size_t entry_at = count_at + 4 + 8 * IMAGE_DIRECTORY_ENTRY_RESOURCE;
  if (opt.size() < entry_at + 8 || le32(opt.data() + count_at) <= IMAGE_DIRECTORY_ENTRY_RESOURCE)
    return fail(ERROR_RESOURCE_DATA_NOT_FOUND, false);
  uint32_t rva = le32(opt.data() + entry_at);
  if (rva == 0) return fail(ERROR_RESOURCE_DATA_NOT_FOUND, false);
  uint64_t table = optional + optional_size;
  for (uint16_t i = 0; i < section_count; ++i) {
    uint8_t s[40];
    if (!f.read(s, sizeof s, table + 40ull * i)) break;
    uint32_t address = le32(s + 12), raw_size = le32(s + 16), raw_at = le32(s + 20);
    if (rva < address || rva - address >= raw_size) continue;
    // A section that says it runs past the end of the file is damaged.
    if (!f.fits(raw_at, raw_size)) break;
    uint64_t into = rva - address;
    if (!f.read_area(uint64_t{raw_at} + into, raw_size - into, out.area)) break;
    out.data_base = rva;
    return true;
  }
  return fail(ERROR_RESOURCE_DATA_NOT_FOUND, false);
}

}  // namespace

bool read_module_file_resources(const std::string& path, module_file_resources& out) {
  out = {};
  bounded_file f;
  if (!open_without_case(f, path)) return false;
  uint8_t magic[4] = {};
  if (!f.read(magic, sizeof magic, 0)) return fail(ERROR_BAD_FORMAT, false);
  if (std::memcmp(magic, ELFMAG, SELFMAG) == 0) return read_elf(f, out);
  if (magic[0] == 'M' && magic[1] == 'Z') return read_pe(f, out);
  return fail(ERROR_BAD_FORMAT, false);
}

const uint8_t* module_file_data(const module_file_resources& r, const IMAGE_RESOURCE_DATA_ENTRY& e) {
  if (e.OffsetToData < r.data_base) return nullptr;
  uint64_t at = e.OffsetToData - r.data_base;
  if (at > r.area.size() || e.Size > r.area.size() - at) return nullptr;
  return r.area.data() + at;
}

}  // namespace hb::res

BOOL HbModuleFileResources(LPCSTR path, LPCVOID* area, DWORD* size, DWORD* dataBase) {
  if (area) *area = nullptr;
  if (size) *size = 0;
  if (dataBase) *dataBase = 0;
  std::string posix;
  if (!area || !size || !hb::posix_path(path, posix)) return hb::fail(ERROR_INVALID_PARAMETER, FALSE);
  hb::res::module_file_resources r;
  if (!hb::res::read_module_file_resources(posix, r)) return FALSE;
  if (r.area.size() > 0xFFFFFFFFu) return hb::fail(ERROR_RESOURCE_DATA_NOT_FOUND, FALSE);
  void* copy = std::malloc(r.area.size());
  if (!copy) return hb::fail(ERROR_NOT_ENOUGH_MEMORY, FALSE);
  std::memcpy(copy, r.area.data(), r.area.size());
  *area = copy;
  *size = static_cast<DWORD>(r.area.size());
  if (dataBase) *dataBase = r.data_base;
  return TRUE;
}

void HbFreeModuleFileResources(LPCVOID area) { std::free(const_cast<void*>(area)); }
