// The banner blocker's rule records, their push and withdrawal, and the replacement image file.
#include "ads_rules.h"

#include <cstring>

#include <windows.h>

#include "base/trace_log.h"
#include "interfaces/host_event_record.h"

namespace {

// Turns ads_settings into calls on the host's engine_service, withdraws them again, and supplies
// the picture shown in place of a blocked one. apply_ads_rules only adds, so rules pushed from
// older settings have to be withdrawn with clear_ads_rules first. The picture is built in as
// bytes, and its file is written to whatever path the caller passes. No state is kept here between
// calls.
constexpr char kImageName[] = "transp.gif";
constexpr char kImageLog[] = "netstat.log";
constexpr char kFileScheme[] = "file://";
constexpr int kClearA = 10;
constexpr int kClearB = 7;

constexpr unsigned char kImage[49] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x91, 0x00, 0x00,
    0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x21,
    0xF9, 0x04, 0x01, 0x00, 0x00, 0x02, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
    0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x54, 0x01, 0x00, 0x3B,
};

// The pattern must be shorter than host_rule::max_pattern, because it is copied without a check
// here. Only the used part of the record is sent: for "*" that is the fields before the pattern
// plus 2 bytes.
void send_rule(engine_service* service, uint32_t mask, uint32_t bits, const char* pattern) {
  host_rule_record record;
  record.mask = mask;
  record.bits = bits;
  const size_t length = std::strlen(pattern);
  std::memcpy(record.pattern, pattern, length + 1);
  service->send_record(host_rule::web_category, host_rule::push_code, &record,
                       static_cast<uint32_t>(offsetof(host_rule_record, pattern) + length + 1), 0,
                       0, 0);
}

}  // namespace

int apply_ads_rules(const ads_settings& s, engine_service* service) {
  if (!service) return 0;
  // Each size is one packed number, width in the high half: 468x60 is stored as 0x01D4003C and
  // taken apart into 468 and 60.
  if (s.EnableSize && s.EnableBlock)
    for (auto* n = s.sizes.first; n; n = n->next)
      service->add_banner_size(n->data >> 16, n->data & 0xFFFF);
  if (s.EnableAds && s.EnableBlock)
    for (auto* n = s.keywords.first; n; n = n->next) service->add_keyword(n->data);
  // Sent whatever the switches say: with CheckAdObjects off the mask still names the bit and bits
  // is 0.
  send_rule(service, ads_rule::ad_objects, s.CheckAdObjects ? ads_rule::ad_objects : 0, "*");
  if (s.BlockType == 0) {
    const std::string address = kFileScheme + s.image_path;
    service->send_record(host_rule::web_category, ads_rule::replacement_code, address.c_str(),
                         static_cast<uint32_t>(address.size() + 1), 0, 0, 0);
  } else if (s.BlockType == 1) {
    // Code 17 without data; a BlockType other than 0 or 1 sends no such record at all.
    service->send_record(host_rule::web_category, ads_rule::replacement_code, nullptr, 0, 0, 0, 0);
  }
  for (auto* n = s.trusted_servers.first; n; n = n->next) {
    // The record's pattern holds 1016 bytes with its NUL: a longer name
    // would be cut into another server's name, so it is left out.
    if (std::strlen(n->data) >= host_rule::max_pattern) {
      trace_log::write(nullptr, "[ads_view] trusted server of %u bytes left out of the rules",
                       static_cast<unsigned>(std::strlen(n->data)));
      continue;
    }
    send_rule(service, ads_rule::trusted_server, ads_rule::trusted_server, n->data);
  }
  return 1;
}

int clear_ads_rules(engine_service* service) {
  if (!service) return 1;
  service->send_record(host_rule::web_category, kClearA, nullptr, 0, 0, 0, 0);
  service->send_record(host_rule::web_category, kClearB, nullptr, 0, 0, 0, 0);
  service->send_record(host_rule::web_category, ads_rule::replacement_code, nullptr, 0, 0, 0, 0);
  const uint32_t mask = ads_rule::ad_objects | ads_rule::trusted_server;
  service->send_record(host_rule::web_category, host_rule::clear_code, &mask, sizeof mask, 0, 0, 0);
  return 1;
}

const unsigned char* replacement_image(size_t* size) {
  if (size) *size = sizeof kImage;
  return kImage;
}

std::string replacement_image_path() {
  char folder[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryA(folder, sizeof folder);
  // GetWindowsDirectoryA answers 0 on failure and the needed size when the buffer is too short;
  // both give an empty folder and so the path "/transp.gif".
  std::string path = length > 0 && length < sizeof folder ? folder : "";
  path += "\\";
  path += kImageName;
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

bool write_replacement_image(const std::string& path) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    trace_log::write(kImageLog, "[ads_view::CreateFile] Cant create file '%s', W32E: 0x%X",
                     path.c_str(), static_cast<unsigned>(GetLastError()));
    return false;
  }
  DWORD written = 0;
  // A write that succeeds but stores fewer than the 49 bytes counts as a failure too.
  const bool done =
      WriteFile(file, kImage, sizeof kImage, &written, nullptr) && written == sizeof kImage;
  // Traced before CloseHandle, which could replace the error code.
  if (!done)
    trace_log::write(kImageLog, "[ads_view::CreateFile] Cant write to file '%s', W32E: 0x%X",
                     path.c_str(), static_cast<unsigned>(GetLastError()));
  CloseHandle(file);
  return done;
}
