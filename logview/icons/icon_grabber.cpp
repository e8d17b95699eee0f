// Icons read from executable and module files, and the two image strips built from them.
#include "icons/icon_grabber.h"

#include <cstring>

#include "icons/resource_view.h"
#include "module/resource_ids.h"
#include "ui/alpha_image.h"
#include "util/log_util.h"

namespace {

// Collects the 16 and 32 pixel icons of files as entries and draws them side by side into one
// bitmap per size. add_icon chooses a resource_view by the file's first two bytes, and read_icon
// takes the images from it into an entry that owns both handles. build_strip writes each icon's
// place back into its entry, so find_positions gives -1 before that. A strip once built is kept
// until clear, so icons have to be added before the strips are built.
constexpr uint32_t kGroupEntry = 14;
constexpr uint32_t kGroupHeader = 6;
const COLORREF kStripBackground = RGB(200, 200, 200);

// The icon of one size from a group: the entry with the highest bit count
// (the first of equals; a bit count of 0 is never taken), its image found
// by id as a 1-based position in the icon directory.
HICON icon_of_size(const resource_view& view, resource_bytes group, int size) {
  if (group.size < kGroupHeader) return nullptr;
  // The count is little-endian: bytes 2 and 0 mean 2 entries, which need 6 + 2 * 14 = 34 bytes of
  // group data.
  uint32_t count = uint32_t{group.data[4]} | uint32_t{group.data[5]} << 8;
  // A group whose entries run past its data is damaged.
  if (kGroupHeader + uint64_t{count} * kGroupEntry > group.size) return nullptr;
  const uint8_t* best = nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = group.data + kGroupHeader + i * kGroupEntry;
    uint16_t bits = static_cast<uint16_t>(entry[6] | entry[7] << 8);
    if (entry[0] != size || entry[1] != size || bits == 0) continue;
    if (!best || bits > static_cast<uint16_t>(best[6] | best[7] << 8)) best = entry;
  }
  if (!best) return nullptr;
  uint32_t bytes = uint32_t{best[8]} | uint32_t{best[9]} << 8 | uint32_t{best[10]} << 16 | uint32_t{best[11]} << 24;
  uint32_t id = uint32_t{best[12]} | uint32_t{best[13]} << 8;
  if (id == 0 || id - 1 >= view.entry_count(view.icons)) return nullptr;
  resource_bytes image = view.entry_data(view.icons, id - 1);
  // The group's size of the image must lie inside the image's own data.
  if (!image.data || bytes == 0 || bytes > image.size) return nullptr;
  return icon_from_resource(image.data, size, size, bytes);
}

std::unique_ptr<icon_cache> read_icon(const resource_view& view, const char* file, int index) {
  // A view without group icons passes no_directory here, for which entry_count gives 0, so any
  // index is refused.
  if (index < 0 || static_cast<uint32_t>(index) >= view.entry_count(view.group_icons)) return nullptr;
  resource_bytes group = view.entry_data(view.group_icons, static_cast<uint32_t>(index));
  HICON small = icon_of_size(view, group, 16);
  HICON large = icon_of_size(view, group, 32);
  // One size is enough: the other handle stays null, and build_strip and the destructor pass over
  // it.
  if (!small && !large) return nullptr;
  auto entry = std::make_unique<icon_cache>();
  // The copy includes the final zero; it fits because add_icon refuses names of MAX_PATH
  // characters or more.
  std::memcpy(entry->file, file, std::strlen(file) + 1);
  entry->index = index;
  entry->small_icon = small;
  entry->large_icon = large;
  return entry;
}

// Only chooses between the two readers; check_headers does the full check. A file that cannot be
// opened or has fewer than 2 bytes counts as not PE and goes to the module reader.
bool starts_like_pe(const char* file) {
  HANDLE h = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  char magic[2] = {};
  DWORD read = 0;
  bool pe = ReadFile(h, magic, 2, &read, nullptr) && read == 2 && magic[0] == 'M' && magic[1] == 'Z';
  CloseHandle(h);
  return pe;
}

}  // namespace

icon_cache::~icon_cache() {
  if (small_icon) DestroyIcon(small_icon);
  if (large_icon) DestroyIcon(large_icon);
}

bool icon_grabber::add_icon(const char* file, int index) {
  // A name that does not fit the entry's field would name another file.
  if (!file || std::strlen(file) >= MAX_PATH) return false;
  std::unique_ptr<icon_cache> entry;
  if (starts_like_pe(file)) {
    pe_header pe;
    if (!pe.map(file) || !pe.check_headers()) return false;
    // Reports nothing itself: without a resource directory group_icons stays no_directory and
    // read_icon returns null. The file is unmapped at the end of this block, so all reading has to
    // happen inside it.
    pe.find_resources();
    entry = read_icon(pe, file, index);
  } else {
    // This system's modules keep their resources in an area of their own.
    module_file_resources module;
    if (!module.open(file)) return false;
    entry = read_icon(module, file, index);
  }
  if (!entry) return false;
  entries_.push_back(std::move(entry));
  return true;
}

bool icon_grabber::build_strips() {
  // Two separate calls, since joining them with || would skip the large strip whenever the small
  // one succeeds.
  bool small = build_strip(true);
  bool large = build_strip(false);
  return small || large;
}

bool icon_grabber::build_strip(bool small) {
  // The member is set only at the very end, so a failed build leaves it null and a later call
  // tries again.
  HBITMAP& strip = small ? small_strip_ : large_strip_;
  if (strip) return true;
  if (entries_.empty()) return false;
  int s = small ? 16 : 32;
  HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  if (!display) return false;
  HDC memory = CreateCompatibleDC(display);
  // Two cells more than entries, for the filter pictures: 3 entries at 16 pixels make a strip 80
  // wide. The bitmap is made for the display because a new memory context holds a monochrome one.
  HBITMAP bitmap = memory ? CreateCompatibleBitmap(display, static_cast<int>(entries_.size() + 2) * s, s) : nullptr;
  DeleteDC(display);
  if (!bitmap) {
    if (memory) DeleteDC(memory);
    return false;
  }
  HGDIOBJ old = SelectObject(memory, bitmap);
  RECT all{0, 0, static_cast<int>(entries_.size() + 2) * s, s};
  HBRUSH background = CreateSolidBrush(kStripBackground);
  FillRect(memory, &all, background);
  DeleteObject(background);
  auto filter = static_cast<HICON>(
      LoadImageA(get_resource_instance(), MAKEINTRESOURCEA(IDI_FILTER), IMAGE_ICON, s, s, LR_DEFAULTCOLOR));
  if (filter) {
    DrawIconEx(memory, 0, 0, filter, s, s, 0, nullptr, DI_NORMAL);
    DrawIconEx(memory, s, 0, filter, s, s, 0, nullptr, DI_NORMAL);
  }
  // Icons start at cell 2 even when the filter picture could not be loaded, so positions do not
  // depend on it.
  int next = 2;
  for (auto& entry : entries_) {
    HICON icon = small ? entry->small_icon : entry->large_icon;
    // An entry without this size takes no cell, so its two positions can differ from its
    // neighbours': if the first entry has only a large icon, the second gets small position 2 and
    // large position 3.
    if (!icon) continue;
    DrawIconEx(memory, next * s, 0, icon, s, s, 0, nullptr, DI_NORMAL);
    (small ? entry->small_position : entry->large_position) = next++;
  }
  // The strip must be out of the context before others can select it, and before the context is
  // deleted.
  SelectObject(memory, old);
  DeleteDC(memory);
  if (filter) DestroyIcon(filter);
  strip = bitmap;
  return true;
}

const icon_cache* icon_grabber::find(const char* file, int index) const {
  if (!file) return nullptr;
  for (const auto& entry : entries_)
    if (entry->index == index && _stricmp(entry->file, file) == 0) return entry.get();
  return nullptr;
}

void icon_grabber::find_positions(const char* file, int index, int* small, int* large) const {
  if (small) *small = -1;
  if (large) *large = -1;
  const icon_cache* entry = find(file, index);
  if (!entry) return;
  if (small) *small = entry->small_position;
  if (large) *large = entry->large_position;
}

// The handles stay owned by the entry and are destroyed by clear, so a caller must neither destroy
// them nor keep them past it.
void icon_grabber::find_icons(const char* file, int index, HICON* small, HICON* large) const {
  if (small) *small = nullptr;
  if (large) *large = nullptr;
  const icon_cache* entry = find(file, index);
  if (!entry) return;
  if (small) *small = entry->small_icon;
  if (large) *large = entry->large_icon;
}

void icon_grabber::clear() {
  // Nulling the strips lets build_strip run anew; dropping the entries destroys their icons.
  if (small_strip_) DeleteObject(small_strip_);
  if (large_strip_) DeleteObject(large_strip_);
  small_strip_ = large_strip_ = nullptr;
  entries_.clear();
}
