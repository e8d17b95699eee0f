// What every one-node plug-in tells the host and a viewer about itself and its node.
#include <cstring>

#include "base/module.h"
#include "harbelt_std_plugin_impl.h"

HINSTANCE std_module_instance() {
  ::module* m = get_module();
  // With no module object there is no instance to give, and callers get null.
  return m ? m->resource_instance : nullptr;
}

void copy_cut(char* out, uint32_t size, const char* text) {
  if (!out || size == 0) return;
  // One byte is kept for the terminator, so a 16-byte field takes at most 15 characters. The text
  // itself must not be null once a buffer is given.
  const size_t length = strnlen(text, size - 1);
  std::memcpy(out, text, length);
  out[length] = '\0';
}

// Fills just the fields whose mask bits the caller set and leaves the rest to get_info(). The text
// lengths in the record must be set beforehand, as they limit the copies.
bool harbelt_std_plugin_impl::fill_info(plugin_info_record* info, const std_node_names& names,
                                        const GUID& id) {
  if (!info) return false;
  if (info->mask & plugin_info_mask::short_name)
    copy_cut(info->short_name, info->short_name_length, names.short_name);
  if (info->mask & plugin_info_mask::title) copy_cut(info->title, info->title_length, names.title);
  if (info->mask & plugin_info_mask::id) info->id = id;
  if (info->mask & plugin_info_mask::flags) info->flags = 1;
  // The qualified call bypasses virtual dispatch. A plug-in's own get_info() can therefore call
  // fill_info() without being entered again in an endless loop.
  return harbelt_std_plugin_impl::get_info(info);
}

// Answers only for kNode and a non-null record, writing just the fields asked for. The icons and
// the menu come from virtual steps, which give null unless the plug-in overrides them.
BOOL harbelt_plugin_tree_single::fill_item_info(plugin_node node, plugin_item_info* info,
                                                const std_node_names& names) {
  if (node != kNode || !info) return FALSE;
  if (info->mask & item_info_mask::display_text)
    copy_cut(info->display_text, info->display_text_size, names.title);
  if (info->mask & item_info_mask::key_name)
    copy_cut(info->key_name, info->key_name_size, names.short_name);
  if (info->mask & item_info_mask::second_icon) info->second_icon = node_icon(32);
  if (info->mask & item_info_mask::icon) info->icon = node_icon(16);
  if (info->mask & item_info_mask::state) info->state = item_state_has_view;
  if (info->mask & item_info_mask::menu) info->menu = node_menu();
  if ((info->mask & item_info_mask::help_path) && info->help_path)
    std::strcat(info->help_path, names.help_topic);
  return TRUE;
}
