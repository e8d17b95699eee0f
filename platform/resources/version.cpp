// The version resource of a module file, read from the file's ".rsrc"
// section without loading the module, and VerQueryValueA over it.
#include <elf.h>
#include <fcntl.h>
#include <unistd.h>
#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "resources/areas.h"
#include "resources/tree.h"
#include "core/utf.h"
#include "win/kernel.h"

namespace {

// After the copied resource: a mark and the room for UTF-8 values.
constexpr DWORD kUtf8RoomMark = 0x38565448;  // "HTV8"

bool read_at(int fd, void* out, size_t size, off_t at) {
  return ::pread(fd, out, size, at) == static_cast<ssize_t>(size);
}

// The bytes of the module file's resource area and its address in the image.
bool read_resource_section(const char* path, std::vector<uint8_t>& area, uint64_t& image_offset, DWORD& error) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    return false;
  }
  error = ERROR_RESOURCE_DATA_NOT_FOUND;
  bool ok = false;
  Elf64_Ehdr eh;
  if (read_at(fd, &eh, sizeof eh, 0) && std::memcmp(eh.e_ident, ELFMAG, SELFMAG) == 0 &&
      eh.e_ident[EI_CLASS] == ELFCLASS64 && eh.e_shentsize == sizeof(Elf64_Shdr) && eh.e_shstrndx < eh.e_shnum) {
    std::vector<Elf64_Shdr> sh(eh.e_shnum);
    if (read_at(fd, sh.data(), sh.size() * sizeof(Elf64_Shdr), static_cast<off_t>(eh.e_shoff))) {
      const Elf64_Shdr& names = sh[eh.e_shstrndx];
      std::vector<char> strtab(names.sh_size + 1, '\0');
      if (names.sh_size < (1u << 24) && read_at(fd, strtab.data(), names.sh_size, static_cast<off_t>(names.sh_offset))) {
        for (const Elf64_Shdr& s : sh) {
          if (s.sh_name >= names.sh_size || std::strcmp(&strtab[s.sh_name], ".rsrc") != 0) continue;
          if (s.sh_type != SHT_PROGBITS || s.sh_size > (1u << 30)) break;
          area.resize(s.sh_size);
          ok = read_at(fd, area.data(), area.size(), static_cast<off_t>(s.sh_offset));
          image_offset = s.sh_addr;
          break;
        }
      }
    }
  } else {
    error = ERROR_BAD_FORMAT;
  }
  ::close(fd);
  return ok;
}

// The version resource's bytes in the file.
bool file_version_resource(const char* path, std::vector<uint8_t>& out) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::vector<uint8_t> area;
  uint64_t image_offset = 0;
  DWORD error = 0;
  if (!read_resource_section(path, area, image_offset, error)) {
    SetLastError(error);
    return false;
  }
  hb::res::ResourceKey type, name;
  type.number = 16;  // RT_VERSION
  name.number = 1;
  const IMAGE_RESOURCE_DATA_ENTRY* e =
      hb::res::Tree(area.data(), area.size()).find(type, name, std::nullopt, &error);
  if (!e) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return false;
  }
  // A file holds the area as compiled: data offsets from the area's start.
  // Were it ever written relative to the image, the section's address says
  // where the area starts.
  auto* root = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY*>(area.data());
  uint64_t at = e->OffsetToData;
  if (root->TimeDateStamp != hb::res::kAreaRelativeStamp) at -= image_offset;
  if (at > area.size() || e->Size > area.size() - at) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return false;
  }
  out.assign(area.begin() + static_cast<long>(at), area.begin() + static_cast<long>(at + e->Size));
  return true;
}

size_t align4(size_t n) { return (n + 3) & ~size_t{3}; }

// The buffers GetFileVersionInfoA filled and their lengths, so that
// VerQueryValueA looks for the room only inside a buffer known to hold it.
struct Filled {
  std::mutex lock;
  std::map<const void*, DWORD> length;
  std::deque<const void*> order;

  void remember(const void* block, DWORD len) {
    std::lock_guard g(lock);
    if (!length.count(block)) order.push_back(block);
    length[block] = len;
    while (order.size() > 256) {  // the oldest are long done with
      length.erase(order.front());
      order.pop_front();
    }
  }
  DWORD recall(const void* block) {
    std::lock_guard g(lock);
    auto it = length.find(block);
    return it == length.end() ? 0 : it->second;
  }
};

Filled& filled() {
  static Filled* f = new Filled;
  return *f;
}

// Room for UTF-8 values: at most 3 bytes for each 2 of UTF-16.
size_t utf8_room(size_t resource) { return resource * 3 / 2 + 4; }

WORD le16(const uint8_t* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

struct Node {
  const uint8_t* start = nullptr;
  WORD length = 0, value_length = 0, type = 0;
  std::u16string key;
  const uint8_t* value = nullptr;
  const uint8_t* children = nullptr;
};

// One node of VS_VERSIONINFO: header, key, value and children, each
// starting at a multiple of 4 from the resource's start.
bool parse_node(const uint8_t* block, const uint8_t* p, const uint8_t* end, Node& n) {
  if (p + 6 > end) return false;
  n.start = p;
  n.length = le16(p);
  n.value_length = le16(p + 2);
  n.type = le16(p + 4);
  if (n.length < 6 || p + n.length > end) return false;
  const uint8_t* node_end = p + n.length;
  const uint8_t* k = p + 6;
  n.key.clear();
  while (k + 2 <= node_end && le16(k)) {
    n.key += static_cast<char16_t>(le16(k));
    k += 2;
  }
  k += 2;
  n.value = block + align4(static_cast<size_t>(k - block));
  size_t value_bytes = n.type == 1 ? size_t{n.value_length} * 2 : n.value_length;
  if (n.value + value_bytes > node_end) value_bytes = 0;
  n.children = block + align4(static_cast<size_t>(n.value + value_bytes - block));
  return true;
}

bool key_equals(const std::u16string& key, const std::string& want) {
  if (key.size() != want.size()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    char16_t a = key[i], b = static_cast<unsigned char>(want[i]);
    if (a < 128 && b < 128 && std::tolower(a) == std::tolower(b)) continue;
    if (a != b) return false;
  }
  return true;
}

}  // namespace

DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle) {
  if (lpdwHandle) *lpdwHandle = 0;
  std::vector<uint8_t> res;
  if (!file_version_resource(lptstrFilename, res)) return 0;
  return static_cast<DWORD>(align4(res.size()) + 8 + utf8_room(res.size()));
}

BOOL WINAPI GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData) {
  if (!lpData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<uint8_t> res;
  if (!file_version_resource(lptstrFilename, res)) return FALSE;
  auto* out = static_cast<uint8_t*>(lpData);
  std::memcpy(out, res.data(), std::min<size_t>(dwLen, res.size()));
  // Only a buffer with the whole room gets the mark that lets VerQueryValueA
  // give UTF-8 string values.
  size_t mark_at = align4(res.size());
  size_t room = utf8_room(res.size());
  if (dwLen >= mark_at + 8 + room) {
    DWORD mark[2] = {kUtf8RoomMark, static_cast<DWORD>(room)};
    std::memcpy(out + mark_at, mark, sizeof mark);
  }
  filled().remember(lpData, dwLen);
  return TRUE;
}

BOOL WINAPI VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen) {
  if (!pBlock || !lpSubBlock || !lplpBuffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* block = static_cast<const uint8_t*>(pBlock);
  // A block that GetFileVersionInfoA cut short is walked only as far as it goes.
  DWORD known = filled().recall(block);
  if (known && known < 6) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  const uint8_t* end = block + (known ? std::min<size_t>(le16(block), known) : le16(block));
  Node node;
  if (!parse_node(block, block, end, node)) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  std::string path = lpSubBlock;
  size_t pos = 0;
  while (pos < path.size()) {
    while (pos < path.size() && (path[pos] == '\\' || path[pos] == '/')) ++pos;
    if (pos >= path.size()) break;
    size_t next = path.find('\\', pos);
    if (next == std::string::npos) next = path.size();
    std::string part = path.substr(pos, next - pos);
    pos = next;
    const uint8_t* child = node.children;
    const uint8_t* node_end = node.start + node.length;
    bool found = false;
    Node c;
    while (child < node_end && parse_node(block, child, node_end, c)) {
      if (key_equals(c.key, part)) {
        found = true;
        break;
      }
      child = block + align4(static_cast<size_t>(child + c.length - block));
    }
    if (!found) {
      SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
      return FALSE;
    }
    node = c;
  }
  if (node.start == block) {  // "\": the fixed part
    *lplpBuffer = const_cast<uint8_t*>(node.value);
    if (puLen) *puLen = node.value_length;
    return node.value_length != 0;
  }
  if (node.type != 1 || node.value_length == 0) {
    *lplpBuffer = const_cast<uint8_t*>(node.value);
    if (puLen) *puLen = node.value_length;
    return TRUE;
  }
  // A text value: converted into the room behind the resource, each value
  // at its own place there, so earlier answers stay valid.
  size_t res_size = le16(block);
  const uint8_t* mark = block + align4(res_size);
  DWORD m[2] = {0, 0};
  DWORD buffer = filled().recall(block);
  if (buffer >= align4(res_size) + 8) std::memcpy(m, mark, sizeof m);
  if (m[0] != kUtf8RoomMark || align4(res_size) + 8 + m[1] > buffer) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  std::vector<WCHAR> text(node.value_length);
  std::memcpy(text.data(), node.value, text.size() * 2);
  size_t chars = 0;
  while (chars < text.size() && text[chars]) ++chars;
  std::string utf8 = hb::narrow(std::u16string_view(text.data(), chars));
  size_t at = static_cast<size_t>(node.value - block) * 3 / 2;
  if (at + utf8.size() + 1 > m[1]) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* room = const_cast<uint8_t*>(mark + 8);
  std::memcpy(room + at, utf8.c_str(), utf8.size() + 1);
  *lplpBuffer = room + at;
  if (puLen) *puLen = static_cast<UINT>(utf8.size() + 1);
  return TRUE;
}
