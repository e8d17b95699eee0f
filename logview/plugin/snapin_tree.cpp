// Opening and closing the plug-in object: the engine, the lines of "hb_log.ini", its icons, the tree.
#include <cctype>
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

namespace {

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

void node_lines::clear() {
  lines.clear();
  headers_.clear();
}

void node_lines::read(const char* ini) {
  clear();
  if (!ini) return;
  std::vector<char> names(kReadBuffer, '\0'), section(kReadBuffer, '\0');
  GetPrivateProfileSectionNamesA(names.data(), kReadBuffer, ini);
  for (const char* name = names.data(); *name; name += std::strlen(name) + 1) {
    lines.push_back("[" + std::string(name) + "]");
    headers_.emplace(lower(lines.back()), lines.size() - 1);
    std::fill(section.begin(), section.end(), '\0');
    GetPrivateProfileSectionA(name, section.data(), kReadBuffer, ini);
    for (const char* line = section.data(); *line; line += std::strlen(line) + 1) lines.emplace_back(line);
  }
}

long node_lines::find_line(const char* line) const {
  auto at = headers_.find(lower(line));
  return at == headers_.end() ? -1 : static_cast<long>(at->second);
}

bool node_lines::value(const char* section, const char* key, std::string& out, bool* as_stored) const {
  long header = find_line(("[" + std::string(section) + "]").c_str());
  if (header < 0) return false;
  size_t length = std::strlen(key);
  for (size_t i = static_cast<size_t>(header) + 1; i < lines.size() && (lines[i].empty() || lines[i][0] != '['); ++i) {
    const std::string& line = lines[i];
    if (line.size() <= length || line[length] != '=' || _strnicmp(line.c_str(), key, length) != 0) continue;
    std::string value = line.substr(length + 1);
    if (as_stored) *as_stored = true;
    // As the profile functions give it: without the quotes around it.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
      if (as_stored) *as_stored = false;
    }
    out = value;
    return true;
  }
  return false;
}

void snapin_data::collect_icons() {
  icons_.clear();
  for (const std::string& line : node_lines_.lines) {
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
  node_lines_.read(get_log_ini_path());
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
  console_ = nullptr;
  name_space_ = nullptr;
  unbind_data_engine();
}

void snapin_data::load_node(node_item* node, const char* section) {
  node->set_section_name(section);
  node->load_from_ini(&icons_, node_lines_.lines.empty() ? nullptr : &node_lines_);
}

bool snapin_data::build_children(const char* section, node_item* node) {
  if (++build_budget_ > kBuildBudget || !section || !node) return false;
  char header[100];
  if (std::strlen(section) >= 96) return false;
  snprintf_z(header, sizeof header, "[%s]", section);
  long found = node_lines_.find_line(header);
  if (found < 0) return false;
  string_list names;
  const std::vector<std::string>& lines = node_lines_.lines;
  for (auto line = lines.begin() + found + 1; line != lines.end() && (line->empty() || (*line)[0] != '['); ++line) {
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
