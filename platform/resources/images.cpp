// Icons, cursors and bitmaps of modules: the group entry that fits, and the
// drawing part's objects made from the resource's bytes. The window manager
// loads a class's cursor through here (installed at the platform attach).
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "attach/attach.h"
#include "core/last_error.h"
#include "resources/lookup.h"
#include "resources/message_tables.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"
#include "window/resource_services.h"

namespace {

// Turns icon, cursor and bitmap resources, and bitmap files, into drawing objects. LoadImageA is
// the centre: it serves shared requests from a table, and otherwise loads a bitmap directly or an
// icon or cursor in two steps, first the group directory, then the image whose id fits best.
// LoadIconA, LoadBitmapA and the window manager's cursor hook are thin calls into it. The shared
// table is guarded by its own lock.
constexpr WORD kRtCursor = 1, kRtIcon = 3, kRtGroupCursor = 12, kRtGroupIcon = 14;

// Colour bits per pixel over all planes; 32 is assumed when there is no screen context or it
// reports nothing useful.
int screen_depth() {
  HDC dc = GetDC(nullptr);
  int bits = dc ? GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) : 32;
  if (dc) ReleaseDC(nullptr, dc);
  return bits > 0 ? bits : 32;
}

int default_size(bool icon, bool height) {
  int v = GetSystemMetrics(icon ? (height ? SM_CYICON : SM_CXICON) : (height ? SM_CYCURSOR : SM_CXCURSOR));
  return v > 0 ? v : 32;
}

// Objects loaded with LR_SHARED belong to the module: one per resource and size.
struct shared_images {
  std::mutex lock;
  // Keyed by module base, resource id, image type and the size as requested, before defaults are
  // filled in. A 0 by 0 request and an explicit 32 by 32 one are therefore separate entries.
  std::map<std::tuple<uintptr_t, uintptr_t, UINT, int, int>, HANDLE> by_key;
};

shared_images& shared() {
  // Never destroyed, so it can still be used while static objects are torn down at exit.
  static shared_images* s = new shared_images;
  return *s;
}

HANDLE load_icon(HINSTANCE inst, LPCSTR name, bool icon, int cx, int cy, UINT flags) {
  auto group = hb::res::find_resource(inst, MAKEINTRESOURCEA(icon ? kRtGroupIcon : kRtGroupCursor), name);
  if (!group) return nullptr;
  int id = LookupIconIdFromDirectoryEx(const_cast<PBYTE>(group->data()), icon, cx, cy, flags);
  if (!id) return hb::fail(ERROR_RESOURCE_DATA_NOT_FOUND, nullptr);
  auto image = hb::res::find_resource(inst, MAKEINTRESOURCEA(icon ? kRtIcon : kRtCursor), MAKEINTRESOURCEA(id));
  if (!image) return nullptr;
  // The directory lookup above replaces zero sizes on its own. Here they are replaced only if the
  // caller asked for default sizes; otherwise the zero is passed on.
  if ((flags & LR_DEFAULTSIZE) && cx == 0) cx = default_size(icon, false);
  if ((flags & LR_DEFAULTSIZE) && cy == 0) cy = default_size(icon, true);
  // Sharing is handled by LoadImageA's table, so the flag is taken out before the object is made.
  return CreateIconFromResourceEx(const_cast<PBYTE>(image->data()), image->size(), icon, 0x00030000, cx, cy,
                                  flags & ~LR_SHARED);
}

// RT_BITMAP holds a BITMAPINFO and the bits right after its colours.
// A bitmap from its header and bits, as a resource or a file holds them.
HANDLE bitmap_from_dib(const uint8_t* p, size_t size, UINT flags) {
  BITMAPINFOHEADER h;
  if (size < sizeof h) return hb::fail(ERROR_INVALID_DATA, nullptr);
  std::memcpy(&h, p, sizeof h);
  // Up to 8 bits per pixel a count of 0 means a full table: 4 bits give 16 colours, 64 bytes. At
  // higher depths 0 means no table.
  size_t colors = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : (size_t{1} << h.biBitCount)) : h.biClrUsed;
  // Three 4-byte masks follow only the plain header; larger headers hold the masks inside
  // themselves.
  size_t masks = (h.biCompression == BI_BITFIELDS && h.biSize == sizeof h) ? 12 : 0;
  size_t bits_at = h.biSize + masks + colors * 4;
  // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, which round up to 8 groups of
  // 32, or 32 bytes.
  size_t stride = ((static_cast<size_t>(std::abs(h.biWidth)) * h.biBitCount + 31) / 32) * 4;
  // A negative height marks rows stored from the top down; the amount of data is the same.
  size_t bits_size = stride * static_cast<size_t>(std::abs(h.biHeight));
  if (h.biSize < sizeof h || bits_at > size || (h.biCompression == BI_RGB && bits_at + bits_size > size))
    return hb::fail(ERROR_INVALID_DATA, nullptr);
  auto* info = reinterpret_cast<const BITMAPINFO*>(p);
  if (flags & LR_CREATEDIBSECTION) {
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bm && bits) std::memcpy(bits, p + bits_at, std::min(bits_size, size - bits_at));
    return bm;
  }
  HDC dc = GetDC(nullptr);
  HBITMAP bm = CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, p + bits_at, info, DIB_RGB_COLORS);
  if (dc) ReleaseDC(nullptr, dc);
  return bm;
}

HANDLE load_bitmap(HINSTANCE inst, LPCSTR name, UINT flags) {
  auto f = hb::res::find_resource(inst, RT_BITMAP, name);
  if (!f) return nullptr;
  return bitmap_from_dib(f->data(), f->size(), flags);
}

// A .bmp file: the 14-byte file header, then what a resource holds.
HANDLE load_bitmap_file(LPCSTR path, UINT flags) {
  constexpr size_t kFileHeader = 14;
  constexpr std::streamsize kLargest = 256 << 20;
  std::ifstream in(path, std::ios::binary);
  if (!in) return hb::fail(ERROR_FILE_NOT_FOUND, nullptr);
  in.seekg(0, std::ios::end);
  const std::streamsize size = in.tellg();
  // Also catches a failed tellg, which gives -1, and keeps the subtraction below from wrapping
  // around.
  if (size < static_cast<std::streamsize>(kFileHeader) || size > kLargest)
    return hb::fail(ERROR_INVALID_DATA, nullptr);
  // The file header is read apart, so that the structures after it lie
  // aligned in memory as a resource's do (14 bytes would misalign them).
  char file_header[kFileHeader];
  std::vector<uint8_t> dib(static_cast<size_t>(size) - kFileHeader);
  in.seekg(0);
  if (!in.read(file_header, kFileHeader) || file_header[0] != 'B' || file_header[1] != 'M' ||
      !in.read(reinterpret_cast<char*>(dib.data()), static_cast<std::streamsize>(dib.size())))
    return hb::fail(ERROR_INVALID_DATA, nullptr);
  return bitmap_from_dib(dib.data(), dib.size(), flags);
}

}  // namespace

int WINAPI LookupIconIdFromDirectoryEx(PBYTE presbits, BOOL fIcon, int cxDesired, int cyDesired, UINT Flags) {
  if (!presbits) return hb::fail(ERROR_INVALID_PARAMETER, 0);
  WORD head[3];
  std::memcpy(head, presbits, sizeof head);
  // The three words are a reserved 0, the kind (1 for icons, 2 for cursors) and the entry count.
  // Refusing a count of 0 ensures that the loop picks an entry, so `best` is a valid index after
  // it.
  if (head[0] != 0 || head[1] != (fIcon ? 1 : 2) || head[2] == 0)
    return hb::fail(ERROR_INVALID_DATA, 0);
  int cx = cxDesired ? cxDesired : default_size(fIcon, false);
  int cy = cyDesired ? cyDesired : default_size(fIcon, true);
  int depth = (Flags & LR_MONOCHROME) ? 1 : screen_depth();
  // The entry nearest in size; among those, the deepest that the screen can
  // show, else the shallowest; the first of equals.
  int best = -1, best_distance = 0, best_bits = 0;
  for (WORD i = 0; i < head[2]; ++i) {
    // Entries of 14 bytes follow the 6-byte head, so entry 2 starts at byte 34.
    const uint8_t* e = presbits + 6 + 14 * i;
    int w, h, bits;
    if (fIcon) {
      // Icon sizes are single bytes, which cannot hold 256, so 0 stands for it.
      w = e[0] ? e[0] : 256;
      h = e[1] ? e[1] : 256;
      bits = e[6] | (e[7] << 8);
      // Without a depth the colour count decides: 2 colours give 1 bit, 16 give 4, anything else
      // counts as 8.
      if (bits == 0) bits = e[2] == 2 ? 1 : e[2] == 16 ? 4 : 8;
    } else {
      w = e[0] | (e[1] << 8);
      // A cursor's height covers both of its stacked masks, so 64 means a 32-pixel cursor.
      h = (e[2] | (e[3] << 8)) / 2;
      bits = e[6] | (e[7] << 8);
    }
    int distance = std::abs(w - cx) + std::abs(h - cy);
    // On a 16-bit screen, 8 beats 4, 16 beats 32, and 24 beats 32 when nothing fits. Equal depths
    // return false, which keeps the earlier entry.
    auto better_depth = [&](int b, int than) {
      bool fits = b <= depth, than_fits = than <= depth;
      if (fits != than_fits) return fits;
      return fits ? b > than : b < than;
    };
    if (best < 0 || distance < best_distance || (distance == best_distance && better_depth(bits, best_bits))) {
      best = i;
      best_distance = distance;
      best_bits = bits;
    }
  }
  const uint8_t* e = presbits + 6 + 14 * best;
  return e[12] | (e[13] << 8);
}

int WINAPI LookupIconIdFromDirectory(PBYTE presbits, BOOL fIcon) {
  return LookupIconIdFromDirectoryEx(presbits, fIcon, 0, 0, LR_DEFAULTCOLOR);
}

HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) {
  if (!name || type > IMAGE_CURSOR) return hb::fail(ERROR_INVALID_PARAMETER, nullptr);
  if (fuLoad & LR_LOADFROMFILE) {
    // Only bitmaps are read from files.
    if (type != IMAGE_BITMAP || IS_INTRESOURCE(name)) return hb::fail(ERROR_INVALID_PARAMETER, nullptr);
    return load_bitmap_file(name, fuLoad);
  }
  bool shared_load = (fuLoad & LR_SHARED) != 0;
  // Using the module base gives a null instance and the program's own handle the same entry.
  auto key = std::make_tuple(hb::res::module_base(hInst), reinterpret_cast<uintptr_t>(name), type, cx, cy);
  // Only integer ids are shared; a string name would be keyed by its address, which says nothing
  // about its text.
  if (shared_load && IS_INTRESOURCE(name)) {
    shared_images& s = shared();
    std::lock_guard g(s.lock);
    auto it = s.by_key.find(key);
    if (it != s.by_key.end()) return it->second;
  }
  HANDLE h = type == IMAGE_BITMAP ? load_bitmap(hInst, name, fuLoad)
                                  : load_icon(hInst, name, type == IMAGE_ICON, cx, cy, fuLoad);
  // Failures are not stored, so a later call tries again.
  if (h && shared_load && IS_INTRESOURCE(name)) {
    shared_images& s = shared();
    std::lock_guard g(s.lock);
    s.by_key.emplace(key, h);
  }
  return h;
}

HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
  return static_cast<HICON>(LoadImageA(hInstance, lpIconName, IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
}

HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName) {
  // Not shared, so each successful call makes a new bitmap that the caller must delete.
  return static_cast<HBITMAP>(LoadImageA(hInstance, lpBitmapName, IMAGE_BITMAP, 0, 0, 0));
}

namespace hb {
namespace {

HCURSOR module_cursor(HINSTANCE instance, LPCSTR name) {
  // Being shared, a class cursor is made once per module and id, and later calls get the same
  // handle.
  return static_cast<HCURSOR>(LoadImageA(instance, name, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

}  // namespace

void resources_attach() {
  win::resource_services s;
  s.load_module_cursor = module_cursor;
  win::install_resource_services(s);
  res::install_message_tables();
}

}  // namespace hb
