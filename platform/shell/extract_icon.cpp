// ExtractIconExA: icons of a file's icon groups, 32x32 and 16x16, made from
// the deepest image of each size (or the nearest size, scaled).
#include <cstdlib>
#include <cstring>

#include <shellapi.h>

#include "core/last_error.h"
#include "core/path.h"
#include "shell/icon_file.h"

namespace hb::shell {
namespace {

constexpr int kLarge = 32, kSmall = 16;

// A drive letter or a server share names nothing on this machine; such a
// name must not be read as a path relative to the current folder.
bool names_another_machine(const char* name) {
  bool drive = ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) && name[1] == ':';
  bool share = (name[0] == '\\' || name[0] == '/') && (name[1] == '\\' || name[1] == '/');
  return drive || share;
}

// The image for a size: the deepest of that size (the first of equals),
// else the nearest in size, the larger and then the deeper of equals.
const icon_image* choose(const std::vector<icon_image>& images, int size) {
  const icon_image* best = nullptr;
  int best_distance = 0;
  for (const icon_image& im : images) {
    int distance = std::abs(im.width - size) + std::abs(im.height - size);
    bool better = !best || distance < best_distance;
    if (best && distance == best_distance) {
      if (im.width * im.height != best->width * best->height) better = im.width * im.height > best->width * best->height;
      else better = im.bits > best->bits;
    }
    if (better) {
      best = &im;
      best_distance = distance;
    }
  }
  return best;
}

HICON make_icon(const std::vector<icon_image>& images, int size) {
  const icon_image* im = choose(images, size);
  if (!im) return nullptr;
  return CreateIconFromResourceEx(const_cast<PBYTE>(im->bytes), im->size, TRUE, 0x00030000, size, size,
                                  LR_DEFAULTCOLOR);
}

}  // namespace
}  // namespace hb::shell

using namespace hb;

UINT WINAPI ExtractIconExA(LPCSTR lpszFile, int nIconIndex, HICON* phiconLarge, HICON* phiconSmall, UINT nIcons) {
  for (UINT i = 0; i < nIcons; ++i) {
    if (phiconLarge) phiconLarge[i] = nullptr;
    if (phiconSmall) phiconSmall[i] = nullptr;
  }
  std::string path;
  if (!lpszFile) return fail(ERROR_INVALID_PARAMETER, 0u);
  if (shell::names_another_machine(lpszFile)) return fail(ERROR_PATH_NOT_FOUND, 0u);
  if (!posix_path(lpszFile, path)) return 0;  // the reader finds it without case
  shell::icon_file file;
  if (!file.open(path)) return 0;
  bool counting = nIconIndex == -1 && !phiconLarge && !phiconSmall;
  if (counting) return static_cast<UINT>(file.group_count());
  int first = nIconIndex >= 0 ? nIconIndex : file.position_of_id(-nIconIndex);
  if (first < 0) return fail(ERROR_RESOURCE_NAME_NOT_FOUND, 0u);
  UINT extracted = 0;
  for (UINT i = 0; i < nIcons && static_cast<size_t>(first) + i < file.group_count(); ++i) {
    std::vector<shell::icon_image> images = file.images(static_cast<size_t>(first) + i);
    bool any = false;
    if (phiconLarge) {
      phiconLarge[i] = shell::make_icon(images, shell::kLarge);
      any = any || phiconLarge[i];
    }
    if (phiconSmall) {
      phiconSmall[i] = shell::make_icon(images, shell::kSmall);
      any = any || phiconSmall[i];
    }
    if (any) ++extracted;
  }
  SetLastError(ERROR_SUCCESS);
  return extracted;
}
