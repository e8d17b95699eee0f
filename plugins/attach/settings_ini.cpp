// The plug-in's settings in its .ini file: "AttachmentFilter" with the
// switch, "AttachmentFilter\Rules" with one rule line each.
#include <cstring>
#include <string>
#include <vector>

#include "base/ini.h"
#include "base/trace_log.h"
#include "rule_file.h"
#include "rule_text.h"

namespace {

constexpr char kSection[] = "AttachmentFilter";
constexpr char kRulesSection[] = "AttachmentFilter\\Rules";
constexpr char kEnabledKey[] = "EnablePlugin";

// The whole section, its lines ended by NULs and the list by one more.
std::vector<char> read_whole_section(const char* section, const char* path) {
  std::vector<char> block(32768);
  for (;;) {
    DWORD got = GetPrivateProfileSectionA(section, block.data(), static_cast<DWORD>(block.size()), path);
    if (got + 2 < block.size()) {
      block.resize(got + 2);
      block[got] = block[got + 1] = '\0';
      return block;
    }
    block.resize(block.size() * 2);
  }
}

}  // namespace

bool rule_storage_base::load_ini(const char* path) {
  if (!path || !*path) return false;
  char value[20] = {};
  GetPrivateProfileStringA(kSection, kEnabledKey, "", value, sizeof value, path);
  enabled = ini_text::parse_bool(value) == 0 ? 0 : 1;
  rules->release_rules();
  std::vector<char> block = read_whole_section(kRulesSection, path);
  for (const char* line = block.data(); *line; line += std::strlen(line) + 1) {
    auto* rule = new rule_file;
    line_reader reader(line);
    rule->read_text(&reader);  // a line that does not parse keeps what it gave
    rules->append(rule);
  }
  trace_log::write("attachguard.log", "[CFileProtect] load config %s", path);
  return true;
}

bool rule_storage_base::store_ini(const char* path) const {
  if (!path || !*path) return false;
  std::string block;
  char line[rule_file::file_type_size + rule_file::file_descr_size + 64];
  for (auto* n = rules->first; n; n = n->next) {
    text_writer writer(line, sizeof line);
    n->data->write_text(&writer);
    block.append(line, writer.size());
    block.push_back('\0');
  }
  block.push_back('\0');
  if (block.size() == 1) block.push_back('\0');
  ini_write_section(kRulesSection, block.data(), path, true);
  ini_write_bool(kSection, kEnabledKey, enabled != 0, path);  // in the spelling found
  trace_log::write("attachguard.log", "[CFileProtect] store config %s", path);
  return true;
}
