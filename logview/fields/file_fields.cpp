// The process, file-name and application-extension fields.
#include "fields/file_fields.h"

#include <cstring>
#include <string>

#include "caches/lookup_caches.h"
#include "caches/special_processes.h"
#include "fields/cell_text.h"
#include "fields/field_options.h"
#include "fields/shell_icons.h"
#include "module/log_module.h"
#include "module/resource_ids.h"

namespace {

// Longest value the file-name and extension operands take.
constexpr uint32_t max_operand_value = 4096;

// Shared by the process and file-name fields, so one pair of keys governs both. Each flag counts
// as true when its key is missing or unreadable.
void read_file_options(bool* show_short_file_name, bool* show_icon) {
  *show_short_file_name = read_option_flag("ShowShortFileName", true);
  *show_icon = read_option_flag("ShowIconForFile", true);
}

}  // namespace

// "C:\a\b.exe" becomes "b.exe"; text without a backslash stays as it is, and text ending in one
// becomes empty. The ranges overlap, hence memmove, and the extra 1 carries the terminator along.
void cut_to_file_name(char* text) {
  const char* last = std::strrchr(text, '\\');
  if (last) std::memmove(text, last + 1, std::strlen(last + 1) + 1);
}

void process_field::load_options() {
  show_icon = true;
  path_text = true;
  read_file_options(&show_short_file_name, &show_icon);
}

// The result is remembered per process id, so the path counts only on the first call for an id.
int32_t process_field::image_of(const GUID& id, const char* path, HIMAGELIST images) {
  int32_t index = -1;
  if (icon_indexes.find(id, &index)) return index;
  HICON icon = nullptr;
  // The special process's icon is copied because the icon is destroyed below, and the table's own
  // handle must survive that.
  if (const special_process* special = find_special_process(id); special && special->icon)
    icon = CopyIcon(special->icon);
  if (!icon) icon = extract_small_icon(path, 0);
  if (!icon)
    icon = static_cast<HICON>(
        LoadImageA(get_module_instance(), MAKEINTRESOURCEA(IDI_FILE), IMAGE_ICON, 16, 16, 0));
  if (icon) {
    index = add_icon(images, icon);
    // The image list keeps its own copy of the picture, so the handle can go whether or not the
    // icon was added.
    DestroyIcon(icon);
  }
  // A result of -1 is stored too, so a process without an icon is not tried again for each cell.
  icon_indexes.store(id, index);
  return index;
}

bool process_field::format_value(field_value_request* request) {
  if (!is_request_valid(request) || request->value_length != 16) return false;
  GUID id;
  std::memcpy(&id, request->value, 16);
  if (is_operand_mode(request->mode))
    return get_process_cache().get_operand(id, is_equality(request->mode), request->text,
                                           request->text_size);
  if (!is_display_mode(request->mode)) return false;
  // Special processes take their name from their table; the process cache is asked only about the
  // others.
  if (const special_process* special = find_special_process(id)) {
    if (!put_text(request, special->name)) return false;
  } else if (!get_process_cache().get_name(id, request->text, request->text_size, nullptr)) {
    return false;
  }
  if (wants_icon(request->mode))
    request->image_index = image_of(id, request->text, request->images);
  // The cut comes last because image_of needs the full path to reach the file.
  if (show_short_file_name) cut_to_file_name(request->text);
  return true;
}

void filename_field::load_options() {
  show_icon = true;
  path_text = true;
  read_file_options(&show_short_file_name, &show_icon);
}

// The text buffer must hold the value and a terminator: a value of 10 bytes needs a buffer of at
// least 11. Operands are held to the same test.
bool filename_field::format_value(field_value_request* request) {
  if (!is_request_valid(request) || request->text_size <= request->value_length) return false;
  const char* value = reinterpret_cast<const char*>(request->value);
  if (is_operand_mode(request->mode)) {
    if (request->value_length > max_operand_value) return false;
    return put_quoted_operand(request, value, request->value_length);
  }
  std::memcpy(request->text, value, request->value_length);
  request->text[request->value_length] = '\0';
  if (show_icon && wants_icon(request->mode)) {
    // The key is the whole path, taken before the cut below, so files of the same name in
    // different folders keep separate icons.
    const _string key(request->text);
    int32_t index = -1;
    if (!icon_indexes.find(key, &index)) {
      if (HICON icon = extract_small_icon(request->text, 0)) {
        index = add_icon(request->images, icon);
        DestroyIcon(icon);
      } else {
        // The grid's first image is its default file icon.
        index = request->text[0] ? 0 : -1;
      }
      // The fallback index is stored as well, so the file is not opened again for later cells with
      // this path.
      icon_indexes.store(key, index);
    }
    request->image_index = index;
  }
  if (show_short_file_name) cut_to_file_name(request->text);
  return true;
}

void app_ext_field::load_options() {
  show_icon = read_option_flag("ShowIconForFile", true);
}

bool app_ext_field::format_value(field_value_request* request) {
  if (!is_request_valid(request) || request->value_length > request->text_size ||
      request->value_length > max_operand_value)
    return false;
  // The key ends at the first null byte or at the value's length, whichever comes first: the five
  // bytes "exe", 0, 0 give "exe", and a value without a null is taken whole.
  const std::string key(
      reinterpret_cast<const char*>(request->value),
      strnlen(reinterpret_cast<const char*>(request->value), request->value_length));
  app_ext_cache& cache = get_app_ext_cache();
  if (show_icon && wants_icon(request->mode)) {
    const _string name(key.c_str());
    int32_t index = -1;
    if (!icon_indexes.find(name, &index)) {
      HICON icon = nullptr;
      // This call is made for the icon alone; the description is fetched separately below, when
      // the mode is a display one.
      cache.get_text(key.c_str(), &icon);
      // The icon stays the cache's.
      index = icon ? add_icon(request->images, icon) : -1;
      icon_indexes.store(name, index);
    }
    request->image_index = index;
  }
  if (is_display_mode(request->mode)) {
    const _string shown = cache.get_text(key.c_str(), nullptr);
    if (static_cast<uint32_t>(shown.length()) < request->text_size)
      put_text(request, shown.c_str());
    return true;
  }
  if (!is_operand_mode(request->mode)) return false;
  return put_quoted_operand(request, key.c_str(), key.size());
}
