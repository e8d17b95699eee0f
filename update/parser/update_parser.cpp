// The description model's lookups and the names it derives.
#include "update/parser/update_parser.h"

#include <strings.h>

#include <algorithm>

// Empties the model, searches it and derives or checks file names. The lookups walk the lists in
// order and return the first match or null. What they return is owned by the lists, so clear()
// ends the life of every such pointer.
void CUpdateParser::clear() {
  components.clear();
  applications.clear();
  scripts.clear();
  // The index holds plain pointers into the components just freed, so it must go together with
  // them.
  by_id_.clear();
  indexed_ = 0;
}

update_component* CUpdateParser::find_component_by_archive(const char* name) const {
  for (const auto& c : components)
    if (strcasecmp(c->archive_name.c_str(), name) == 0) return c.get();
  return nullptr;
}

update_application* CUpdateParser::find_application(uint32_t id) const {
  for (const auto& a : applications)
    if (a->id == id) return a.get();
  return nullptr;
}

update_application* CUpdateParser::find_application_by_exec(const char* name) const {
  for (const auto& a : applications)
    if (strcasecmp(a->exec.c_str(), name) == 0) return a.get();
  return nullptr;
}

update_script* CUpdateParser::find_script(const char* section_name) const {
  for (const auto& s : scripts)
    if (s->name == section_name) return s.get();
  return nullptr;
}

std::string archive_name_of(const std::string& file_name) {
  // The name field holds 29 characters.
  const size_t kept = std::min<size_t>(file_name.size(), 29);
  const size_t dot = file_name.find('.');
  // "driver.tar.gz" is cut at its first dot and becomes "driver.zip". Without a dot in the first
  // 29 characters, those characters are taken as they are.
  if (dot == std::string::npos || dot >= kept) return file_name.substr(0, kept);
  std::string name;
  name.reserve(29);
  name.assign(file_name, 0, dot).append(".zip");
  if (name.size() > 29) name.resize(29);
  return name;
}

bool is_plain_file_name(const std::string& name) {
  if (name == "." || name == "..") return false;
  // Read as unsigned, bytes from 0x80 up are not negative and so do not count as control
  // characters.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':') return false;
  return true;
}
