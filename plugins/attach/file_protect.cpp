// The attachment quarantine plug-in object: identity, display information
// and its settings interface.
#include "file_protect.h"

#include <atomic>
#include <cstring>

#include <afxwin.h>

#include "attachguard_ids.h"
#include "interfaces/harbelt_ids.h"
#include "plugin_fw/rules/rule_base.h"

namespace {

std::atomic<CFileProtect*> g_current{nullptr};

// The text into a caller's buffer: nothing for a missing or empty buffer,
// else cut and terminated inside it.
void copy_into(char* buffer, uint32_t size, const char* text) {
  if (!buffer || size == 0) return;
  safe_mbsnbcpy(buffer, text, static_cast<int>(size));
}

}  // namespace

CFileProtect* current_plugin() {
  return g_current.load();
}

void set_current_plugin(CFileProtect* plugin) {
  g_current.store(plugin);
}

void* CFileProtect::query_interface(const GUID& id) {
  if (id == IID_harbelt_plugin_storage) return static_cast<serializable_object*>(&settings);
  return nullptr;
}

const GUID* CFileProtect::get_id() {
  return &attachguard_plugin_id;
}

void CFileProtect::get_display(char* title, int size) {
  if (!title || size <= 0) return;
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (LoadStringA(AfxGetResourceHandle(), IDS_TITLE, title, size) <= 0) title[0] = '\0';
}

bool CFileProtect::get_info(plugin_info_record* info) {
  char title[100] = {};
  get_display(title, sizeof title);
  if (info->mask & plugin_info_mask::short_name) copy_into(info->short_name, info->short_name_length, get_name());
  if (info->mask & plugin_info_mask::title) copy_into(info->title, info->title_length, title);
  if (info->mask & plugin_info_mask::enabled) info->enabled = settings.enabled ? 1 : 0;
  if (info->mask & plugin_info_mask::id) info->id = *get_id();
  if (info->mask & plugin_info_mask::flags) info->flags = 0;  // no option pages yet
  if (info->mask & plugin_info_mask::value) info->value = 25;
  return true;
}
