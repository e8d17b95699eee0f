// The sorted string value dialog: collecting into the map while reading,
// listing in key order at the end.
#include "ui/sorted_values_dlg.h"

#include <cstring>
#include <vector>

#include "module/log_module.h"
#include "module/resource_ids.h"

// Works in two phases: while collecting, a text goes into the map, where equal keys merge; once
// on_fetch_done has cleared the flag, the same call lists it as a row through the base.
void string_sort_filter_dlg::add_value(format_value_record* record) {
  if (!collecting) {
    string_filter_dlg::add_value(record);
    return;
  }
  if (!record || !record->text || !record->text_size || !record->text[0]) return;
  // The comparator takes its order from a per-thread flag that another dialog on this thread may
  // have changed, so it is set again before the map is used.
  set_icmp_ex_file_name_order(file_name_order());
  insert_sorted_text(sorted, record->text);
}

void string_sort_filter_dlg::on_fetch_done() {
  // Cleared before the walk, or the add_value calls below would insert into the map being walked.
  collecting = false;
  set_icmp_ex_file_name_order(file_name_order());
  std::vector<char> text(kValueTextSize, '\0');
  for (auto* node = sorted.first(); node; node = sorted_text_map::next(node)) {
    const _string& key = node->key;
    format_value_record record;
    record.text = text.data();
    record.text_size = kValueTextSize;
    if (reformat_sorted()) {
      if (format_through_filter(record, reinterpret_cast<const uint8_t*>(key.c_str()),
                                static_cast<uint32_t>(key.length())))
        add_value(&record);
    } else if (static_cast<uint32_t>(key.length()) < kValueTextSize) {
      // A text of up to 4095 characters fits with its terminator; a longer one is left out.
      record.value = reinterpret_cast<const uint8_t*>(key.c_str());
      record.value_length = static_cast<uint32_t>(key.length());
      std::memcpy(text.data(), key.c_str(), key.length() + 1);
      add_value(&record);
    }
  }
  string_filter_dlg::on_fetch_done();
}

HIMAGELIST prepare_icon_list(HWND list) {
  SetWindowLongA(list, GWL_STYLE, GetWindowLongA(list, GWL_STYLE) & ~LVS_NOCOLUMNHEADER);
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);
  if (!images) return nullptr;
  SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
  // The first argument is a mask: other extended styles of the list stay untouched.
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_SUBITEMIMAGES, LVS_EX_SUBITEMIMAGES);
  if (HICON icon = static_cast<HICON>(
          LoadImageA(get_module_instance(), MAKEINTRESOURCEA(IDI_APPLICATION_LIST), IMAGE_ICON, 16, 16, 0))) {
    ImageList_AddIcon(images, icon);
    DestroyIcon(icon);
  }
  return images;
}
