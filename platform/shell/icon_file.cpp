// The icon groups of a file: group icons of a module file's resource area,
// or the single group of an ".ico" file, read with every offset bounded.
#include "shell/icon_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/last_error.h"
#include "core/path.h"
#include "resources/tree.h"
#include "win/kernel.h"

namespace hb::shell {
namespace {

// Finds the icon groups of a file and hands out the images in them. open() tries the file as a
// module first and as an ".ico" file only if the module reader reports a bad format; the two ways
// fill different members, and ico_ tells images() which to use. Callers then pick a group by
// position, or by id through position_of_id, and get the images that describe() accepts. The
// images of an ".ico" file point into this object's own buffer, so they must not be used after the
// next open() or after the object is gone.
constexpr uint16_t kRtIcon = 3, kRtGroupIcon = 14;
constexpr size_t kGroupHeader = 6, kGroupEntry = 14, kIcoEntry = 16;
constexpr int kLargestIcon = 256;

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The top byte is widened first because shifting a value of 128 or more left by 24 would not fit
// in an int.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
uint32_t be32(const uint8_t* p) { return (uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// The size and depth an image says it has; false for bytes that are no
// image the icon maker takes (only these reach it).
bool describe(icon_image& im) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const uint8_t* p = im.bytes;
  // 24 bytes reach just past the width and height: 8 of signature, 4 of length, 4 of "IHDR" and 4
  // for each size.
  if (im.size >= 24 && std::memcmp(p, kPng, 8) == 0) {
    if (std::memcmp(p + 12, "IHDR", 4) != 0) return false;
    uint32_t w = be32(p + 16), h = be32(p + 20);
    if (w < 1 || h < 1 || w > kLargestIcon || h > kLargestIcon) return false;
    // A PNG is counted as 32 bits deep whatever its header says.
    im.width = static_cast<int>(w), im.height = static_cast<int>(h), im.bits = 32;
    return true;
  }
  if (im.size < 40) return false;
  uint32_t header = le32(p);
  int32_t w = static_cast<int32_t>(le32(p + 4)), h = static_cast<int32_t>(le32(p + 8));
  uint16_t planes = le16(p + 12), bits = le16(p + 14);
  uint32_t compression = le32(p + 16), colors = le32(p + 32);
  bool known_depth = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
  if (header < 40 || header > im.size || planes != 1 || !known_depth || compression != 0) return false;
  // An icon's bitmap header counts the colour rows and the mask rows together: a 32x32 icon says
  // 64, which is halved below.
  if (w < 1 || w > kLargestIcon || h < 2 || h > 2 * kLargestIcon) return false;
  // A palette cannot have more colours than the depth can number: 16 for 4 bits.
  if (bits <= 8 && colors > (1u << bits)) return false;
  im.width = w, im.height = h / 2, im.bits = bits;
  return true;
}

// Reads the bytes [at, at + n) of a file that is no larger than size.
bool read_span(int fd, uint64_t at, uint64_t n, std::vector<uint8_t>& out) {
  out.resize(n);
  uint64_t done = 0;
  while (done < n) {
    ssize_t got = ::pread(fd, out.data() + done, n - done, static_cast<off_t>(at + done));
    if (got < 0 && errno == EINTR) continue;
    // A 0 means the file ended early, for instance because it was cut short after its size was
    // read; that is a failure and not a short result.
    if (got <= 0) return false;
    done += static_cast<uint64_t>(got);
  }
  return true;
}

}  // namespace

bool icon_file::open(const std::string& path) {
  groups_.clear();
  icons_.clear();
  ico_bytes_.clear();
  ico_images_.clear();
  ico_ = false;
  if (open_module(path)) return true;
  // Any other error, such as a file that cannot be found, is passed to the caller as it is.
  if (GetLastError() != ERROR_BAD_FORMAT) return false;
  return open_ico(resolve_case(path));
}

bool icon_file::open_module(const std::string& path) {
  if (!res::read_module_file_resources(path, module_)) return false;
  res::resource_tree tree(module_.area.data(), module_.area.size());
  res::resource_key type;
  type.number = kRtIcon;
  for (const auto& e : tree.list(type))
    if (e.is_number && e.data) icons_.emplace_back(e.number, e.data);
  // Looked up by id; of two entries with one id the first counts.
  std::stable_sort(icons_.begin(), icons_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  type.number = kRtGroupIcon;
  for (const auto& e : tree.list(type)) {
    // A group is added even when its data cannot be read, so that positions still match the order
    // of the file's groups.
    group g;
    g.is_number = e.is_number;
    g.id = e.number;
    if (e.data) {
      IMAGE_RESOURCE_DATA_ENTRY d;
      // Copied out because the entry may not be aligned for the structure.
      std::memcpy(&d, e.data, sizeof d);
      g.bytes = res::module_file_data(module_, d);
      g.size = g.bytes ? d.Size : 0;
    }
    groups_.push_back(g);
  }
  return true;
}

// An ".ico" file: an icon directory of 16-byte entries, each naming its
// image by offset and size in the file.
bool icon_file::open_ico(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting on a pipe that has no writer; the fstat below then
  // refuses everything but regular files.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st{};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  uint64_t file_size = ok ? static_cast<uint64_t>(st.st_size) : 0;
  std::vector<uint8_t> head;
  // The header must hold a reserved 0, the type 1 for icons, and at least one entry.
  ok = ok && file_size >= kGroupHeader && read_span(fd, 0, kGroupHeader, head) && le16(head.data()) == 0 &&
       le16(head.data() + 2) == 1 && le16(head.data() + 4) > 0;
  size_t count = ok ? le16(head.data() + 4) : 0;
  std::vector<uint8_t> entries;
  // The table must fit in the file before memory is set aside for it. The count is 16 bits wide,
  // so the product cannot overflow.
  ok = ok && kGroupHeader + count * kIcoEntry <= file_size && read_span(fd, kGroupHeader, count * kIcoEntry, entries);
  // The images are read once, as one span of the file: entries that share
  // bytes cost nothing more.
  uint64_t low = file_size, high = 0;
  for (size_t i = 0; ok && i < count; ++i) {
    uint32_t size = le32(entries.data() + i * kIcoEntry + 8), at = le32(entries.data() + i * kIcoEntry + 12);
    // Entries that are empty or reach past the end are passed over without refusing the file.
    // Subtracting, after at is known to be within the file, avoids the overflow that at + size
    // could have in 32 bits.
    if (size == 0 || at > file_size || size > file_size - at) continue;
    low = std::min<uint64_t>(low, at);
    high = std::max<uint64_t>(high, uint64_t{at} + size);
  }
  // high stays 0 when no entry was usable, and then the file is refused. Images at 38 (100 bytes)
  // and 138 (50 bytes) give one read of the 150 bytes from 38 to 188.
  ok = ok && high > low && read_span(fd, low, high - low, ico_bytes_);
  ::close(fd);
  if (!ok) {
    ico_bytes_.clear();
    return hb::fail(ERROR_BAD_FORMAT, false);
  }
  ico_ = true;
  // The single group is just a placeholder for the count; its images are kept in ico_images_.
  groups_.push_back(group{});
  for (size_t i = 0; i < count; ++i) {
    uint32_t size = le32(entries.data() + i * kIcoEntry + 8), at = le32(entries.data() + i * kIcoEntry + 12);
    // Offsets become relative to the span: with low at 38, an image at 138 is stored as 100.
    // Entries passed over above fail this test as well.
    if (size > 0 && at >= low && uint64_t{at} + size <= high) ico_images_.emplace_back(at - low, size);
  }
  return true;
}

size_t icon_file::group_count() const { return groups_.size(); }

int icon_file::position_of_id(int id) const {
  // Groups known by name are left out, and -1 tells the caller that no group has this id.
  for (size_t i = 0; i < groups_.size(); ++i)
    if (groups_[i].is_number && groups_[i].id == id) return static_cast<int>(i);
  return -1;
}

const uint8_t* icon_file::module_image(uint16_t id, uint32_t& size) const {
  // The binary search relies on open_module having sorted icons_ by id.
  auto it = std::lower_bound(icons_.begin(), icons_.end(), id,
                             [](const auto& icon, uint16_t want) { return icon.first < want; });
  if (it == icons_.end() || it->first != id) return nullptr;
  IMAGE_RESOURCE_DATA_ENTRY d;
  std::memcpy(&d, it->second, sizeof d);
  const uint8_t* bytes = res::module_file_data(module_, d);
  size = bytes ? d.Size : 0;
  return bytes;
}

std::vector<icon_image> icon_file::images(size_t position) {
  std::vector<icon_image> out;
  if (position >= groups_.size()) return out;
  if (ico_) {
    for (const auto& [at, size] : ico_images_) {
      icon_image im;
      im.bytes = ico_bytes_.data() + at;
      im.size = size;
      if (describe(im)) out.push_back(im);
    }
    return out;
  }
  const group& g = groups_[position];
  if (!g.bytes || g.size < kGroupHeader || le16(g.bytes + 2) != 1) return out;
  // The count the group states is limited to what its bytes can hold: 34 bytes have room for (34 -
  // 6) / 14 = 2 entries, even if it says 5.
  size_t count = std::min<size_t>(le16(g.bytes + 4), (g.size - kGroupHeader) / kGroupEntry);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = g.bytes + kGroupHeader + i * kGroupEntry;
    icon_image im;
    // The last two bytes of an entry are the id of the icon resource. The size comes from that
    // resource, not from the entry.
    im.bytes = module_image(le16(e + 12), im.size);
    if (im.bytes && describe(im)) out.push_back(im);
  }
  return out;
}

}  // namespace hb::shell
