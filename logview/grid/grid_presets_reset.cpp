// The commands that remove a user-filter node and that reset every user
// filter and apply the shipped presets again.
#include <windows.h>

#include <cstdio>
#include <string>

#include "base/ini.h"
#include "base/log_presets.h"
#include "grid/grid_ctrl.h"
#include "grid/grid_settings.h"
#include "interfaces/log_nodes.h"
#include "module/log_module.h"
#include "module/resource_ids.h"

namespace {

std::string narrow(BSTR text) {
  std::string out;
  for (BSTR p = text; p && *p; ++p) out += static_cast<char>(*p);
  return out;
}

// A string of the module, loaded with a buffer that grows while the text fills it.
std::string module_string(UINT id) {
  for (int size = 256;; size += 256) {
    _string text = load_string_resource(id, size);
    if (text.length() + 1 < size || size > 65536) return text.c_str();
  }
}

}  // namespace

int grid_ctrl::remove_filter_node(int run) {
  INodeItem* item = node_item();
  if (!item) return 0;
  BSTR parent = nullptr;
  const bool open = is_user_filter() && filter_fields_.first && item->get_parent_section(&parent) == 0 && parent;
  const std::string parent_name = narrow(parent);
  SysFreeString(parent);
  int done = open && !run ? 1 : 0;
  if (open && run) {
    const std::string caption = module_string(IDS_DELETE_FILTER_TITLE);
    const std::string question = module_string(IDS_DELETE_FILTER_QUESTION);
    const std::string shown = grid_ini::read(section().c_str(), "DisplayName", 512);
    // The question is bounded by its buffer, however long the name.
    char text[512];
    std::snprintf(text, sizeof text, question.c_str(), shown.c_str());
    if (MessageBoxA(window, text, caption.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES &&
        delete_filter(parent_name.c_str())) {
      item->remove();
      done = 1;
    }
  }
  item->Release();
  return done;
}

int grid_ctrl::reset_filters() {
  const std::string question = module_string(IDS_RESET_FILTERS_QUESTION);
  const std::string caption = module_string(IDS_RESET_FILTERS_TITLE);
  if (MessageBoxA(window, question.c_str(), caption.c_str(), MB_YESNO | MB_ICONWARNING) != IDYES) return 0;
  const char* file = get_log_ini_path();
  if (!file) return 0;
  string_list sections;
  ini_read_section_names(file, sections);
  for (auto* s = sections.first; s; s = s->next)
    if (ini_read_bool(s->data.c_str(), "IsFilter", false, file))
      WritePrivateProfileStringA(grid_ini::subsection(s->data.c_str(), "Filter").c_str(), nullptr, nullptr, file);
  // The shipped presets copied into the settings file again, as the engine
  // does when its host registers.
  merge_log_presets(get_log_module_folder());
  execute(grid_cmd::requery);
  return 0;
}
