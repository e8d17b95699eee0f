// The DNS cache plug-in's settings in the .ini file: section "DNS" with the
// switches and limits, section "DnsExclusion" with one site per line.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "base/ini.h"
#include "base/trace_log.h"
#include "dns_settings.h"

namespace {

constexpr char kSection[] = "DNS";
constexpr char kExclusionSection[] = "DnsExclusion";
constexpr char kTraceFile[] = "dnsstore.log";

struct bool_key {
  const char* name;
  uint8_t dns_settings::*field;
};
constexpr bool_key kBools[] = {
    {"CheckExpire", &dns_settings::CheckExpire},         {"CheckCount", &dns_settings::CheckCount},
    {"Enabled", &dns_settings::Enabled},                 {"BlockInvalidDns", &dns_settings::BlockInvalidDns},
    {"NotifyInvalidDns", &dns_settings::NotifyInvalidDns},
};

struct number_key {
  const char* name;
  int32_t dns_settings::*field;
};
constexpr number_key kNumbers[] = {
    {"MaxRecordsCount", &dns_settings::MaxRecordsCount},
    {"ExpireDays", &dns_settings::ExpireDays},
    {"SortColumn", &dns_settings::SortColumn},
};

}  // namespace

bool dns_settings::load_ini(const char* path) {
  if (!path || !*path) return false;
  for (const bool_key& key : kBools) {
    char value[20] = {};
    GetPrivateProfileStringA(kSection, key.name, "", value, sizeof value, path);
    // An empty or unknown value keeps the setting.
    if (const int parsed = ini_text::parse_bool(value); parsed >= 0) this->*key.field = static_cast<uint8_t>(parsed);
  }
  for (const number_key& key : kNumbers)
    this->*key.field = static_cast<int32_t>(GetPrivateProfileIntA(kSection, key.name, this->*key.field, path));
  clamp_limits();
  // The section is read whole, however long; a line that could not have
  // been written as one site is left out.
  std::vector<char> block = ini_read_section_text(kExclusionSection, path);
  string_list_ex::refill list(DnsExclusion);
  for (const char* line = block.data(); *line; line += std::strlen(line) + 1) {
    if (exclusion_fits(line))
      list.append(line, std::strlen(line));
    else
      trace_log::write(kTraceFile, "[CDnsList] exclusion skipped");
  }
  trace_log::write(kTraceFile, "[CDnsList] load config %s", path);
  return true;
}

bool dns_settings::store_ini(const char* path) const {
  if (!path || !*path) return false;
  for (const bool_key& key : kBools) ini_write_bool(kSection, key.name, this->*key.field != 0, path);
  for (const number_key& key : kNumbers) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(this->*key.field));
    WritePrivateProfileStringA(kSection, key.name, text, path);
  }
  // Written whole: every site that can stand as a line.
  std::string block;
  for (auto* n = DnsExclusion.first; n; n = n->next) {
    if (!exclusion_fits(n->data)) continue;
    block.append(n->data);
    block.push_back('\0');
  }
  block.push_back('\0');
  if (block.size() == 1) block.push_back('\0');
  ini_write_section(kExclusionSection, block.data(), path, true);
  trace_log::write(kTraceFile, "[CDnsList] store config %s", path);
  return true;
}
