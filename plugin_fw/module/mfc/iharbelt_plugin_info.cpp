// _IHarbeltPlugin's display information: the record of code 37, the node's
// item information with its menu brought up to date.
#include <cstring>

#include "interfaces/provide_options.h"
#include "plugin_fw/module/mfc/iharbelt_plugin.h"
#include "plugin_fw/rules/rule_base.h"

namespace {

// Size of get_info's title buffer, terminator included, so a title reaches the host with at most
// 99 bytes of text.
constexpr int kTitleSize = 100;
constexpr char kAboutTopic[] = "about.htm";

// The text into a caller's buffer: nothing for a missing or empty buffer,
// else cut and terminated inside it.
void copy_into(char* buffer, uint32_t size, const char* text) {
  if (!buffer || size == 0) return;
  // A null text is copied as "", so the caller's buffer ends up terminated even when the plug-in
  // has no name to give.
  safe_mbsnbcpy(buffer, text ? text : "", static_cast<int>(size));
}

// The help path's buffer has no size: the topic is appended only when the
// whole text fits a path.
void append_about(char* help_path) {
  if (!help_path) return;
  const size_t length = strnlen(help_path, MAX_PATH);
  // sizeof counts the terminator, so the topic takes 10 bytes: a help path of 250 characters still
  // fits MAX_PATH (260), one of 251 is left unchanged. A buffer without a terminator gives length
  // 260 and is refused too. No separator is inserted, so the path must already end in one.
  if (length + sizeof kAboutTopic > MAX_PATH) return;
  std::memcpy(help_path + length, kAboutTopic, sizeof kAboutTopic);
}

}  // namespace

bool _IHarbeltPlugin::get_info(plugin_info_record* info) {
  if (!info) return false;
  HICON icon = nullptr;
  char title[kTitleSize] = {};
  // Asked once, whatever the mask. The icon stays the plug-in's and is not used here, so it must
  // not be destroyed.
  get_display(&icon, title, sizeof title);
  title[sizeof title - 1] = '\0';
  if (info->mask & plugin_info_mask::short_name) copy_into(info->short_name, info->short_name_length, get_name());
  if (info->mask & plugin_info_mask::title) copy_into(info->title, info->title_length, title);
  if (info->mask & plugin_info_mask::enabled) info->enabled = enabled ? 1 : 0;
  if (info->mask & plugin_info_mask::id) {
    if (const GUID* id = get_id()) info->id = *id;
  }
  if (info->mask & plugin_info_mask::flags) {
    // Cleared first because the host's record may hold old bits. Bit 0 is set when the plug-in
    // answers the same provider that show_properties needs.
    info->flags = 0;
    if (get_local_interface(IID_IProvideOptions)) info->flags |= 1;
  }
  if (info->mask & plugin_info_mask::value) info->value = 25;
  return true;
}

BOOL _IHarbeltPlugin::get_item_info(plugin_node node, plugin_item_info* info) {
  AFX_MANAGE_STATE(module_state);
  if (node != kNode || !info) return FALSE;
  fill_item_info(*info);
  return TRUE;
}

void _IHarbeltPlugin::fill_item_info(plugin_item_info& info) {
  HICON icon = nullptr;
  if (info.mask & item_info_mask::display_text && info.display_text && info.display_text_size > 0)
    get_display(&icon, info.display_text, static_cast<int>(info.display_text_size));
  if (info.mask & item_info_mask::key_name) copy_into(info.key_name, info.key_name_size, get_name());
  // A second call with no buffer fetches just the icon, so icons can be requested without a title.
  // The handle is reset first so that one left by the title call is not reused.
  if (info.mask & (item_info_mask::second_icon | item_info_mask::icon)) {
    icon = nullptr;
    get_display(&icon, nullptr, 0);
    // Each requested field gets its own copy, as the plug-in keeps owning the original. Without an
    // icon the field keeps its old content.
    if (icon && info.mask & item_info_mask::second_icon) info.second_icon = CopyIcon(icon);
    if (icon && info.mask & item_info_mask::icon) info.icon = CopyIcon(icon);
  }
  if (info.mask & item_info_mask::state) info.state = 2;
  if (info.mask & item_info_mask::menu) {
    info.menu = get_menu();
    // AfxGetApp finds this module's application object because get_item_info has switched the
    // module state. The menu handle itself is passed on, not copied.
    if (info.menu) update_menu_items(info.menu, AfxGetApp());
  }
  if (info.mask & item_info_mask::help_path) append_about(info.help_path);
}

void update_menu_items(HMENU menu, CCmdTarget* target) {
  if (!menu || !target) return;
  CCmdUI state;
  state.m_pMenu = CMenu::FromHandle(menu);
  state.m_nIndexMax = static_cast<UINT>(GetMenuItemCount(menu));
  for (UINT i = 0; i < state.m_nIndexMax; ++i) {
    // An item that opens a submenu has no command of its own, so its entries are updated by
    // recursion and the item itself is skipped.
    if (HMENU submenu = GetSubMenu(menu, static_cast<int>(i))) {
      update_menu_items(submenu, target);
      continue;
    }
    const UINT id = GetMenuItemID(menu, static_cast<int>(i));
    // Separators report 0.
    if (id == 0 || id == static_cast<UINT>(-1)) continue;
    state.m_nIndex = i;
    state.m_nID = id;
    state.m_pSubMenu = nullptr;
    state.DoUpdate(target, FALSE);
  }
}
