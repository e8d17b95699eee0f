// Opening and closing the plug-in object: the engine, the lines of "hb_log.ini", its icons, the tree.
#include <cstring>
#include <vector>

#include "base/ini.h"
#include "module/engine_binding.h"
#include "module/log_module.h"
#include "module/resource_ids.h"
#include "plugin/snapin_data.h"
#include "util/log_util.h"

namespace {

constexpr DWORD kReadBuffer = 32000;
constexpr int kBuildBudget = 1000;

// "key=" at the start of a line, with text after it: the text; else null.
const char* value_of(const std::string& line, const char* key) {
  size_t n = std::strlen(key);
  if (line.size() <= n + 1 || line.compare(0, n, key) != 0 || line[n] != '=') return nullptr;
  return line.c_str() + n + 1;
}

}  // namespace

harbelt_core* current_plugin_host() {
  snapin_data* current = snapin_data::current();
  return current ? current->host() : nullptr;
}

void snapin_data::read_node_lines() {
  node_lines_.clear();
  const char* ini = get_log_ini_path();
  if (!ini) return;
  std::vector<char> names(kReadBuffer, '\0'), lines(kReadBuffer, '\0');
  GetPrivateProfileSectionNamesA(names.data(), kReadBuffer, ini);
  for (const char* name = names.data(); *name; name += std::strlen(name) + 1) {
    node_lines_.push_back("[" + std::string(name) + "]");
    std::fill(lines.begin(), lines.end(), '\0');
    GetPrivateProfileSectionA(name, lines.data(), kReadBuffer, ini);
    for (const char* line = lines.data(); *line; line += std::strlen(line) + 1) node_lines_.emplace_back(line);
  }
}

void snapin_data::collect_icons() {
  icons_.clear();
  for (const std::string& line : node_lines_) {
    const char* spec = value_of(line, "Icon");
    if (!spec) spec = value_of(line, "OpenIcon");
    char path[MAX_PATH];
    int index = 0;
    if (spec && parse_icon_spec(spec, path, &index)) icons_.add_icon(path, index);
  }
  icons_.build_strips();
}

bool snapin_data::open() {
  close();
  bind_data_engine();
  if (!data_engine_bound()) {
    MessageBoxA(nullptr, load_string_resource(IDS_ENGINE_MISSING).c_str(),
                load_string_resource(IDS_ENGINE_ERROR_TITLE).c_str(), MB_TASKMODAL | MB_ICONERROR);
  }
  read_node_lines();
  collect_icons();
  build_budget_ = 0;
  root_ = new node_item(nullptr);
  root_->attach(host_, this);
  load_node(root_, "Main");
  bool found = build_children("Main", root_);
  node_lines_.clear();
  return found;
}

void snapin_data::close() {
  if (root_) root_->com_unknown::release();
  root_ = nullptr;
  if (console_) console_->Release();
  if (name_space_) name_space_->Release();
  console_ = name_space_ = nullptr;
  unbind_data_engine();
}

void snapin_data::load_node(node_item* node, const char* section) {
  node->set_section_name(section);
  node->load_from_ini(&icons_);
}

const std::string* snapin_data::find_line(const char* line) const {
  for (const std::string& l : node_lines_)
    if (_stricmp(l.c_str(), line) == 0) return &l;
  return nullptr;
}

bool snapin_data::build_children(const char* section, node_item* node) {
  if (++build_budget_ > kBuildBudget || !section || !node) return false;
  char header[100];
  if (std::strlen(section) >= 96) return false;
  snprintf_z(header, sizeof header, "[%s]", section);
  const std::string* found = find_line(header);
  if (!found) return false;
  string_list names;
  for (auto line = node_lines_.begin() + (found - node_lines_.data()) + 1;
       line != node_lines_.end() && (line->empty() || (*line)[0] != '['); ++line) {
    if (const char* list = value_of(*line, "Childs")) parse_comma_list(list, names);
  }
  for (auto* n = names.first; n; n = n->next) {
    const char* name = n->data.c_str();
    bool repeated = false;
    for (node_item* up = node; up && !repeated; up = up->parent) repeated = _stricmp(up->section_name, name) == 0;
    // A section below itself would repeat without end.
    if (repeated) continue;
    auto* child = new node_item(node);
    child->attach(host_, this);
    node->children.push_back(child);
    load_node(child, name);
    build_children(name, child);
  }
  return true;
}
