// Pictures: windows composed with their children, bitmaps, PNG files.
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>

#include <hb_testing.h>

#include "gdi/bitmaps.h"
#include "gdi/icons.h"
#include "gdi/window_services.h"
#include "gdi/window_surfaces.h"

namespace hb::gdi {

// Packs the surface into tight rows of 4 bytes per pixel, whatever its own depth and stride, and
// returns false when libpng cannot write the file.
bool write_png(const surface& s, const std::string& path, bool keep_alpha) {
  std::vector<uint8_t> px(static_cast<size_t>(s.width) * s.height * 4);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      uint32_t v = s.get(x, y);
      // Without keep_alpha each pixel is made opaque; fills in 32-bit surfaces leave alpha at 0,
      // which a viewer would show as fully transparent.
      if (!keep_alpha) v |= 0xFF000000u;
      std::memcpy(&px[(static_cast<size_t>(y) * s.width + x) * 4], &v, 4);
    }
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(s.width);
  img.height = static_cast<png_uint_32>(s.height);
  img.format = PNG_FORMAT_BGRA;
  int ok = png_image_write_to_file(&img, path.c_str(), 0, px.data(), s.width * 4, nullptr);
  png_image_free(&img);
  return ok != 0;
}

namespace {

// Makes a title usable as a file name: "My App: 1" becomes "My_App__1". Slashes are replaced too,
// so a title cannot name another folder.
std::string sanitize(const std::string& s) {
  std::string out;
  for (char c : s) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.') ? c : '_';
  return out.empty() ? "window" : out;
}

std::string window_text(HWND h, bool cls) {
  // Zero-filled, so the result is an empty string when the window service is not set.
  char buf[256] = {};
  if (cls) {
    if (wm().GetClassNameA) wm().GetClassNameA(h, buf, sizeof(buf));
  } else if (wm().GetWindowTextA) {
    wm().GetWindowTextA(h, buf, sizeof(buf));
  }
  return buf;
}

// The name a top-level window is dumped under, or "" when it is not asked for.
std::string dump_name(HWND top) {
  std::string title = window_text(top, false), cls = window_text(top, true);
  const char* names = std::getenv("HB_DUMP_NAMES");
  std::string chosen = title.empty() ? cls : title;
  if (!names || !*names) return chosen;
  std::stringstream ss(names);
  std::string item;
  while (std::getline(ss, item, ','))
    if (!item.empty() && (item == title || item == cls)) return item;
  return "";
}

// The picture is what a display is given: the same composition.
bool save_window(HWND hwnd, const std::string& path) {
  const window_rects geo = window_geometry(hwnd);
  if (!geo.ok) return false;
  // Keeps at least one pixel for an empty window and caps each side at 8192, which bounds the
  // buffer; a larger window is cut off at the right and bottom.
  int w = std::clamp<int>(geo.window.right - geo.window.left, 1, 8192);
  int h = std::clamp<int>(geo.window.bottom - geo.window.top, 1, 8192);
  auto out = surface::make(w, h, 32, true);
  if (!compose_window_area(hwnd, RECT{0, 0, w, h}, reinterpret_cast<uint32_t*>(out->bits), out->stride)) return false;
  return write_png(*out, path, false);
}

// The file each dumped window keeps: the first window of a name takes
// <name>.png, later ones of the same name <name>-2.png, <name>-3.png, so
// that windows of one title never overwrite each other's pictures.
struct dump_files {
  // Guards the three maps below. It is separate from the table lock of the drawing objects.
  std::mutex m;
  std::map<HWND, std::pair<std::string, std::string>> of_window;  // name, file
  std::map<std::string, int> used;                               // windows per name
  std::map<std::string, bool> folders;                           // made or reported
};
dump_files& dumps() {
  static auto* d = new dump_files;
  return *d;
}

// The folder is made when missing; one that cannot be made is reported once.
bool dump_folder_ready(const std::string& dir) {
  std::lock_guard<std::mutex> hold(dumps().m);
  // The entry goes in as false first, and only its first insertion tries the folder. Later calls
  // return the stored result, so a failure is printed once and a folder deleted meanwhile is not
  // made again.
  auto [at, first] = dumps().folders.emplace(dir, false);
  if (!first) return at->second;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  at->second = std::filesystem::is_directory(dir, ec);
  if (!at->second)
    std::fprintf(stderr, "[pictures] HB_DUMP_WINDOWS: cannot make the folder %s: %s\n", dir.c_str(),
                 ec ? ec.message().c_str() : "not a folder");
  return at->second;
}

// A window keeps its file as long as its name stays the same, so repeated dumps replace one
// picture. A changed name takes the next number of the new one: going from "A" to "B" and back to
// "A" ends at A-2.png if no other window used "A".
std::string dump_file(HWND top, const std::string& dir, const std::string& name) {
  std::lock_guard<std::mutex> hold(dumps().m);
  auto& entry = dumps().of_window[top];
  if (entry.first != name || entry.second.empty()) {
    const int number = ++dumps().used[name];
    entry = {name, dir + "/" + sanitize(name) + (number > 1 ? "-" + std::to_string(number) : "") + ".png"};
  }
  return entry.second;
}

bool dump_one(HWND top) {
  const char* dir = std::getenv("HB_DUMP_WINDOWS");
  if (!dir || !*dir) return false;
  std::string name = dump_name(top);
  // The name is checked first, so no folder is made for a window nobody asked for.
  if (name.empty() || !dump_folder_ready(dir)) return false;
  return save_window(top, dump_file(top, dir, name));
}

}  // namespace

void dump_after_paint(HWND hwnd) {
  const char* dir = std::getenv("HB_DUMP_WINDOWS");
  if (!dir || !*dir || !hwnd) return;
  // A paint in a child dumps the whole top-level window, since the picture includes the children.
  HWND top = wm().GetAncestor ? wm().GetAncestor(hwnd, GA_ROOT) : hwnd;
  dump_one(top ? top : hwnd);
}

}  // namespace hb::gdi

using namespace hb::gdi;

WINBASEAPI BOOL HbSaveWindowPicture(HWND hwnd, LPCSTR path) {
  if (!path) return FALSE;
  return save_window(hwnd, path) ? TRUE : FALSE;
}

WINBASEAPI BOOL HbSaveBitmapPicture(HBITMAP hbm, LPCSTR path) {
  if (!path) return FALSE;
  // Held until the file is written, because b points into the object table and another thread
  // could delete the bitmap.
  gdi_guard g(lock());
  bitmap_obj* b = bitmap(hbm);
  if (!b) return FALSE;
  return write_png(*b->surf, path, has_alpha(*b->surf)) ? TRUE : FALSE;
}

WINBASEAPI HBITMAP HbLoadPicture(LPCSTR path) {
  if (!path) return nullptr;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path)) return nullptr;
  // Has to stand between the two read calls: the first fills in the file's own format, the second
  // converts to the one set here.
  img.format = PNG_FORMAT_BGRA;
  gdi_guard g(lock());
  auto s = surface::make(static_cast<int>(img.width), static_cast<int>(img.height), 32, true);
  if (!png_image_finish_read(&img, nullptr, s->bits, s->stride, nullptr)) {
    png_image_free(&img);
    return nullptr;
  }
  return new_bitmap(std::move(s), true);
}

WINBASEAPI int HbDumpWindows(void) {
  if (!wm().EnumWindows || !wm().GetWindowThreadProcessId) return 0;
  // Handles are collected first and dumped after the enumeration ends. The callback cannot
  // capture, so the vector travels through the LPARAM.
  std::vector<HWND> mine;
  wm().EnumWindows(
      [](HWND h, LPARAM p) -> BOOL {
        DWORD pid = 0;
        wm().GetWindowThreadProcessId(h, &pid);
        if (pid == static_cast<DWORD>(::getpid())) reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&mine));
  int n = 0;
  for (HWND h : mine)
    if (dump_one(h)) ++n;
  return n;
}
