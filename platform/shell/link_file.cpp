// Writing and reading the shell link file: header, link information with
// the local base path, and the counted strings that follow it.
#include "shell/link_file.h"

#include <cstring>

#include "core/utf.h"

namespace hb::shell {
namespace {

// Turns a link_fields into the bytes of a shell link and back. encode_link sets one flag for each
// non-empty text, then writes the fixed header, the block holding the path, and the counted
// strings; decode_link walks the same order and uses the flags to tell which parts are present.
// The writer appends to one growing vector. The reader moves a single position through the bytes
// and remembers a failed read, so a run of reads can be tested once at its end. Integers are
// stored lowest byte first in both directions.
constexpr uint32_t kHeaderSize = 0x4C;
constexpr uint8_t kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr uint32_t kHasLinkTargetIdList = 0x01;
constexpr uint32_t kHasLinkInfo = 0x02;
constexpr uint32_t kHasName = 0x04;
constexpr uint32_t kHasRelativePath = 0x08;
constexpr uint32_t kHasWorkingDir = 0x10;
constexpr uint32_t kHasArguments = 0x20;
constexpr uint32_t kHasIconLocation = 0x40;
constexpr uint32_t kIsUnicode = 0x80;
constexpr uint32_t kLinkInfoHeaderSize = 0x1C;
constexpr uint32_t kVolumeIdAndLocalBasePath = 0x01;
constexpr uint32_t kVolumeIdSize = 0x11;  // the fixed part and an empty label
constexpr uint32_t kDriveFixed = 3;

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
// Overwrites in place and never grows the vector, so the four bytes at this position must have
// been written already.
void set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The count is in UTF-16 units, not bytes, and no terminator is written.
void put_counted(std::vector<uint8_t>& out, const std::string& text) {
  std::u16string wide = hb::widen(text);
  // The count has 16 bits, so longer text is cut to 65535 units; otherwise the count would wrap
  // and the reader would take the remaining text for the next field.
  if (wide.size() > 0xFFFF) wide.resize(0xFFFF);
  put16(out, static_cast<uint16_t>(wide.size()));
  for (char16_t c : wide) put16(out, static_cast<uint16_t>(c));
}

void put_link_info(std::vector<uint8_t>& out, const std::string& path) {
  const size_t start = out.size();
  // These offsets count from the start of this block, not of the file. For the path "C:\a.exe" (8
  // bytes) the volume id is at 28, the path at 28 + 17 = 45 and the suffix at 45 + 8 + 1 = 54,
  // which makes the block 55 bytes long.
  const uint32_t volume_at = kLinkInfoHeaderSize;
  const uint32_t base_at = volume_at + kVolumeIdSize;
  const uint32_t suffix_at = base_at + static_cast<uint32_t>(path.size()) + 1;
  put32(out, 0);  // the size, once known
  put32(out, kLinkInfoHeaderSize);
  put32(out, kVolumeIdAndLocalBasePath);
  put32(out, volume_at);
  put32(out, base_at);
  put32(out, 0);  // no network location
  put32(out, suffix_at);
  put32(out, kVolumeIdSize);
  put32(out, kDriveFixed);
  put32(out, 0);     // serial number
  put32(out, 0x10);  // the label follows the fixed part
  out.push_back(0);
  out.insert(out.end(), path.begin(), path.end());
  out.push_back(0);
  out.push_back(0);  // empty common path suffix
  set32(out, start, static_cast<uint32_t>(out.size() - start));
}

// A bounded reader: every read past the end marks the whole read failed.
struct reader {
  const std::vector<uint8_t>& bytes;
  size_t at = 0;
  bool ok = true;

  // Comparing n with the size first keeps the subtraction from wrapping, and at + n is never
  // formed. With 10 bytes and at = 8, n = 2 passes (8 <= 8) and n = 3 fails (8 > 7).
  bool has(size_t n) const { return ok && n <= bytes.size() && at <= bytes.size() - n; }
  uint32_t u32() {
    // The comma expression marks the failure and returns 0. Nothing sets ok back to true, so every
    // later read fails as well.
    if (!has(4)) return ok = false, 0;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[at + i];
    at += 4;
    return v;
  }
  uint16_t u16() {
    if (!has(2)) return ok = false, 0;
    uint16_t v = static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
    at += 2;
    return v;
  }
  std::string counted(bool unicode) {
    // When the count itself cannot be read it comes back as 0, and has(0) still fails because ok
    // is already false.
    const size_t count = u16();
    const size_t size = unicode ? count * 2 : count;
    if (!has(size)) return ok = false, std::string();
    std::string text;
    if (unicode) {
      std::u16string wide(count, u'\0');
      for (size_t i = 0; i < count; ++i) wide[i] = static_cast<char16_t>(bytes[at + 2 * i] | (bytes[at + 2 * i + 1] << 8));
      text = hb::narrow(wide);
    } else {
      text.assign(reinterpret_cast<const char*>(&bytes[at]), count);
    }
    at += size;
    return text;
  }
  void skip(size_t n) {
    if (!has(n)) ok = false;
    else at += n;
  }
};

// The text ending at the first NUL inside [from, end); nothing without one.
std::optional<std::string> text_within(const std::vector<uint8_t>& bytes, size_t from, size_t end) {
  // Rules out an empty range before the first byte is addressed; the caller must pass an end that
  // lies within the bytes.
  if (from >= end) return std::nullopt;
  const void* nul = std::memchr(&bytes[from], 0, end - from);
  if (!nul) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(&bytes[from]), static_cast<const uint8_t*>(nul) - &bytes[from]);
}

// Reads the seven leading values in sequence, then checks the block as a whole before following
// any offset in it.
bool read_link_info(reader& in, link_fields& link) {
  const size_t start = in.at;
  const uint32_t size = in.u32();
  const uint32_t header = in.u32();
  const uint32_t flags = in.u32();
  in.u32();  // volume id
  const uint32_t base_at = in.u32();
  in.u32();  // network location
  const uint32_t suffix_at = in.u32();
  // A header longer than the one written here is accepted, as long as it fits in the block.
  if (!in.ok || size < kLinkInfoHeaderSize || header < kLinkInfoHeaderSize || header > size) return false;
  // The stored size counts from the block's first byte, its own four bytes included, so the
  // position goes back there before the size is checked.
  in.at = start;
  if (!in.has(size)) return false;
  const size_t end = start + size;
  if (flags & kVolumeIdAndLocalBasePath) {
    // The path must start after the header and inside the block: with size 55, an offset of 45
    // passes and 55 is refused.
    if (base_at < header || base_at >= size) return false;
    auto base = text_within(in.bytes, start + base_at, end);
    if (!base) return false;
    std::string suffix;
    // An offset of 0 means there is no suffix. The encoder points at an empty one instead, so its
    // path comes back unchanged.
    if (suffix_at) {
      if (suffix_at < header || suffix_at >= size) return false;
      auto s = text_within(in.bytes, start + suffix_at, end);
      if (!s) return false;
      suffix = *s;
    }
    link.path = *base + suffix;
  }
  // The counted strings begin at the block's stated end; the position is still at its start here,
  // since the texts were read by offset.
  in.at = end;
  return true;
}

}  // namespace

std::vector<uint8_t> encode_link(const link_fields& link) {
  uint32_t flags = kIsUnicode;
  if (!link.path.empty()) flags |= kHasLinkInfo;
  if (!link.description.empty()) flags |= kHasName;
  if (!link.working_dir.empty()) flags |= kHasWorkingDir;
  if (!link.arguments.empty()) flags |= kHasArguments;
  if (!link.icon_path.empty()) flags |= kHasIconLocation;
  std::vector<uint8_t> out;
  put32(out, kHeaderSize);
  out.insert(out.end(), std::begin(kLinkClsid), std::end(kLinkClsid));
  put32(out, flags);
  put32(out, 0);                       // file attributes
  out.insert(out.end(), 24, 0);        // creation, access and write times
  put32(out, 0);                       // file size
  // The cast keeps the bits of a negative index: -5 is stored as 0xFFFFFFFB, and the int32_t cast
  // in decode_link gives -5 again.
  put32(out, static_cast<uint32_t>(link.icon_index));
  put32(out, static_cast<uint32_t>(link.show_cmd));
  put16(out, link.hotkey);
  // These ten bytes bring the header to the 0x4C (76) bytes it states: 4 + 16 + 4 + 4 + 24 + 4 + 4
  // + 4 + 2 + 10.
  out.insert(out.end(), 10, 0);        // reserved
  if (flags & kHasLinkInfo) put_link_info(out, link.path);
  if (flags & kHasName) put_counted(out, link.description);
  if (flags & kHasWorkingDir) put_counted(out, link.working_dir);
  if (flags & kHasArguments) put_counted(out, link.arguments);
  if (flags & kHasIconLocation) put_counted(out, link.icon_path);
  put32(out, 0);  // no extra data
  return out;
}

std::optional<link_fields> decode_link(const std::vector<uint8_t>& bytes) {
  reader in{bytes};
  link_fields link;
  // The order of the tests matters: has(16) must hold before memcmp reads the 16 bytes.
  if (in.u32() != kHeaderSize || !in.has(16) || std::memcmp(&bytes[in.at], kLinkClsid, 16) != 0) return std::nullopt;
  in.skip(16);
  const uint32_t flags = in.u32();
  in.skip(4 + 24 + 4);
  link.icon_index = static_cast<int32_t>(in.u32());
  link.show_cmd = static_cast<int>(in.u32());
  link.hotkey = in.u16();
  in.skip(10);
  // The list starts with its own 16-bit length; it is stepped over, not kept.
  if (flags & kHasLinkTargetIdList) in.skip(in.u16());
  if (!in.ok) return std::nullopt;
  if ((flags & kHasLinkInfo) && !read_link_info(in, link)) return std::nullopt;
  const bool unicode = flags & kIsUnicode;
  if (flags & kHasName) link.description = in.counted(unicode);
  // Read only to move past it; otherwise its text would be taken for the working directory.
  if (flags & kHasRelativePath) in.counted(unicode);
  if (flags & kHasWorkingDir) link.working_dir = in.counted(unicode);
  if (flags & kHasArguments) link.arguments = in.counted(unicode);
  if (flags & kHasIconLocation) link.icon_path = in.counted(unicode);
  if (!in.ok) return std::nullopt;
  return link;
}

}  // namespace hb::shell
