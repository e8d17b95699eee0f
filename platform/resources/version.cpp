// The version resource of a module file, read from the file's resource
// area without loading the module, and VerQueryValueA over it.
#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/last_error.h"
#include "core/path.h"
#include "core/utf.h"
#include "resources/module_file.h"
#include "resources/tree.h"
#include "win/kernel.h"

namespace {

// After the copied resource: a mark and the room for UTF-8 values.
constexpr DWORD kUtf8RoomMark = 0x38565448;  // "HTV8"

// The version resource's bytes in the file.
bool file_version_resource(const char* path, std::vector<uint8_t>& out) {
  std::string posix;
  if (!path) return hb::fail(ERROR_INVALID_PARAMETER, false);
  if (!hb::posix_path(path, posix)) return false;
  hb::res::module_file_resources file;
  if (!hb::res::read_module_file_resources(posix, file)) return false;
  hb::res::resource_key type, name;
  type.number = 16;  // RT_VERSION
  name.number = 1;
  DWORD error = 0;
  const IMAGE_RESOURCE_DATA_ENTRY* e =
      hb::res::resource_tree(file.area.data(), file.area.size()).find(type, name, std::nullopt, &error);
  if (!e) return hb::fail(ERROR_RESOURCE_TYPE_NOT_FOUND, false);
  const uint8_t* data = hb::res::module_file_data(file, *e);
  if (!data) return hb::fail(ERROR_RESOURCE_DATA_NOT_FOUND, false);
  out.assign(data, data + e->Size);
  return true;
}

size_t align4(size_t n) { return (n + 3) & ~size_t{3}; }

// The buffers GetFileVersionInfoA filled and their lengths, so that
// VerQueryValueA looks for the room only inside a buffer known to hold it.
struct filled_block {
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

filled_block& filled() {
  static filled_block* f = new filled_block;
  return *f;
}

// Room for UTF-8 values: at most 3 bytes for each 2 of UTF-16.
size_t utf8_room(size_t resource) { return resource * 3 / 2 + 4; }

WORD le16(const uint8_t* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

struct version_node {
  const uint8_t* start = nullptr;
  WORD length = 0, value_length = 0, type = 0;
  std::u16string key;
  const uint8_t* value = nullptr;
  const uint8_t* children = nullptr;
};

// One node of VS_VERSIONINFO: header, key, value and children, each
// starting at a multiple of 4 from the resource's start.
bool parse_node(const uint8_t* block, const uint8_t* p, const uint8_t* end, version_node& n) {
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
  if (!lpData) return hb::fail(ERROR_INVALID_PARAMETER, FALSE);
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
  if (!pBlock || !lpSubBlock || !lplpBuffer) return hb::fail(ERROR_INVALID_PARAMETER, FALSE);
  auto* block = static_cast<const uint8_t*>(pBlock);
  // A block that GetFileVersionInfoA cut short is walked only as far as it goes.
  DWORD known = filled().recall(block);
  if (known && known < 6) return hb::fail(ERROR_INVALID_DATA, FALSE);
  const uint8_t* end = block + (known ? std::min<size_t>(le16(block), known) : le16(block));
  version_node node;
  if (!parse_node(block, block, end, node)) return hb::fail(ERROR_INVALID_DATA, FALSE);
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
    version_node c;
    while (child < node_end && parse_node(block, child, node_end, c)) {
      if (key_equals(c.key, part)) {
        found = true;
        break;
      }
      child = block + align4(static_cast<size_t>(child + c.length - block));
    }
    if (!found) return hb::fail(ERROR_RESOURCE_TYPE_NOT_FOUND, FALSE);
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
  if (m[0] != kUtf8RoomMark || align4(res_size) + 8 + m[1] > buffer)
    return hb::fail(ERROR_INVALID_DATA, FALSE);
  std::vector<WCHAR> text(node.value_length);
  std::memcpy(text.data(), node.value, text.size() * 2);
  size_t chars = 0;
  while (chars < text.size() && text[chars]) ++chars;
  std::string utf8 = hb::narrow(std::u16string_view(text.data(), chars));
  size_t at = static_cast<size_t>(node.value - block) * 3 / 2;
  if (at + utf8.size() + 1 > m[1]) return hb::fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  auto* room = const_cast<uint8_t*>(mark + 8);
  std::memcpy(room + at, utf8.c_str(), utf8.size() + 1);
  *lplpBuffer = room + at;
  if (puLen) *puLen = static_cast<UINT>(utf8.size() + 1);
  return TRUE;
}
