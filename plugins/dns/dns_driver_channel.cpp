// The driver channel: the settings pushed and withdrawn through the rule
// service, the module's cache file path and the machine's DNS domain.
#include <cstring>
#include <vector>

#include <iphlpapi.h>

#include "dns_record_cache.h"

// Carries the cache settings to the driver as coded records and works out two start values, the
// cache file's path and the machine's DNS domain. Records leave through send, which drops them
// silently when there is no driver service. apply_settings pushes the whole state each time, and
// clear_driver_settings turns the cache and the blocking off and empties the exclusions.
void dns_record_cache::send(int code, const void* data, uint32_t length) {
  if (engine_service* service = driver()) service->send_record(dns_request::category, code, data, length, 0, 0, 0);
}

void dns_record_cache::apply_settings(bool flag) {
  (void)flag;  // the command's flag means nothing to the driver
  engine_service* service = driver();
  if (!service) return;
  service->set_dns_cache(settings.Enabled);
  // The list is emptied before the loop refills it, so a repeated push replaces the exclusions
  // instead of adding to them. Each name travels with its terminating zero, hence the length plus
  // one.
  send(dns_request::clear_exclusions, nullptr, 0);
  for (auto* n = settings.DnsExclusion.first; n; n = n->next)
    send(dns_request::add_exclusion, n->data, static_cast<uint32_t>(std::strlen(n->data) + 1));
  const uint8_t block = settings.BlockInvalidDns;
  send(dns_request::block_invalid, &block, 1);
  // Bytes 0 to 4 stay zero; the level fills bytes 5 to 8 and the length 9 to 12. These offsets are
  // not aligned, which is why memcpy is used.
  unsigned char detection[dns_request::detection_size] = {};
  std::memcpy(detection + 5, &settings.dns_level, 4);
  std::memcpy(detection + 9, &settings.dns_length, 4);
  send(dns_request::detection, detection, sizeof detection);
  send(dns_request::local_domain, local_domain.c_str(), static_cast<uint32_t>(local_domain.size() + 1));
}

void dns_record_cache::clear_driver_settings() {
  engine_service* service = driver();
  if (!service) return;
  service->set_dns_cache(0);
  const uint8_t off = 0;
  send(dns_request::block_invalid, &off, 1);
  send(dns_request::clear_exclusions, nullptr, 0);
}

std::string dns_record_cache::cache_file_beside(HMODULE module) {
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(module, path, sizeof path);
  // A result as large as the buffer means the path was cut short, so no path is given rather than
  // a wrong one.
  if (n == 0 || n >= sizeof path) return {};
  char long_path[MAX_PATH] = {};
  DWORD long_n = GetLongPathNameA(path, long_path, sizeof long_path);
  std::string full = long_n > 0 && long_n < sizeof long_path ? long_path : path;
  size_t slash = full.find_last_of("\\/");
  // "C:\App\x.dll" becomes "C:\App\dns.log"; the slash is kept by the + 1.
  return full.substr(0, slash == std::string::npos ? 0 : slash + 1) + "dns.log";
}

std::string dns_record_cache::machine_dns_domain() {
  // The record's size on the original platform first; the size asked for
  // when it is too small.
  std::vector<unsigned char> buffer(584);
  ULONG size = static_cast<ULONG>(buffer.size());
  DWORD rc = GetNetworkParams(reinterpret_cast<PFIXED_INFO>(buffer.data()), &size);
  if (rc == ERROR_BUFFER_OVERFLOW) {
    // The failed call has stored the size it needs in size, so the second one gets a buffer that
    // large.
    buffer.assign(size, 0);
    rc = GetNetworkParams(reinterpret_cast<PFIXED_INFO>(buffer.data()), &size);
  }
  if (rc != NO_ERROR) return {};
  const char* domain = reinterpret_cast<const FIXED_INFO*>(buffer.data())->DomainName;
  return std::string(domain, strnlen(domain, 259));
}
