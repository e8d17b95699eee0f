// The DNS cache's reports: the report source named in the host's settings
// file "harbelt.ini", the report of a malformed DNS request and the host's
// answer to it.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/module.h"
#include "base/profiler.h"
#include "dns_list.h"
#include "dnsstore_ids.h"
#include "interfaces/dnsstore_plugin_ids.h"
#include "interfaces/harbelt_ids.h"
#include "plugin_fw/events/report_source.h"
#include "plugin_fw/util/host_runtime.h"

namespace {

// The size counts the terminating NUL.
constexpr size_t kFormatted = 512;
constexpr int kIconSize = 16;
constexpr uint32_t kDataTransfer = 1911;
constexpr uint8_t kCheckedRequest = 4;

// Where the report reads the host's event record.
namespace event_offset {
constexpr size_t source = 20;
constexpr size_t destination = 24;
constexpr size_t source_port = 28;
constexpr size_t destination_port = 30;
constexpr size_t detection = 44;
constexpr size_t request_kind = 49;
}  // namespace event_offset

// A string of the module's table, whole however long; empty without one.
std::string module_text(UINT id) {
  HINSTANCE strings = get_module()->resource_instance;
  std::vector<char> buffer(256);
  for (;;) {
    // LoadStringA cuts a long string to the buffer without reporting an error and returns the
    // length without the NUL, so a result close to the buffer's size may be incomplete.
    const int got = LoadStringA(strings, id, buffer.data(), static_cast<int>(buffer.size()));
    if (got <= 0) return {};
    // With 256 bytes a string of 253 characters is accepted, since 253 + 2 is below 256; at 254 or
    // 255 the buffer grows to 512 and the string is loaded again.
    if (static_cast<size_t>(got) + 2 < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(got));
    buffer.resize(buffer.size() + 256);
  }
}

template <class T>
T read_at(const unsigned char* bytes, size_t offset) {
  // The bytes are copied because an offset into the raw record need not be aligned for T. The
  // caller must keep offset plus the size of T within the record.
  T value{};
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

// The format of the module with the two ends of the request, cut to 511
// characters.
std::string format_ends(const std::string& format, uint32_t from, unsigned from_port, uint32_t to, unsigned to_port) {
  // The format has to take ten ints in this order: four octets and the port of the sender, then
  // four octets and the port of the receiver. A translated text must keep that order.
  char text[kFormatted] = {};
  // Octet 0 is the lowest byte: 0x0100A8C0 gives 192, 168, 0 and 1.
  const auto octet = [](uint32_t address, int i) { return static_cast<int>((address >> (8 * i)) & 0xFF); };
  std::snprintf(text, sizeof text, format.c_str(), octet(from, 0), octet(from, 1), octet(from, 2), octet(from, 3),
                static_cast<int>(from_port), octet(to, 0), octet(to, 1), octet(to, 2), octet(to, 3),
                static_cast<int>(to_port));
  return text;
}

}  // namespace

// The result is that of the viewer registration alone; a host without a report service does not
// stop the start.
bool CDnsList::on_start() {
  PROFILE_SCOPE("[write_ini]dns");
  register_reports();
  return register_in_viewer();
}

void CDnsList::register_reports() {
  harbelt_core* host = get_host();
  // A null service is allowed: report_malformed tests the pointer before each use. The source is
  // named in either case.
  reports = host ? static_cast<host_report_service*>(host->get_plugin(report_service_id, report_service_interface_id))
                 : nullptr;
  name_report_source(dnsstore_report_source_id, module_text(IDS_REPORT_TITLE).c_str());
}

void CDnsList::report_malformed(const host_event_record* event) {
  if (!event) return;
  const auto* bytes = reinterpret_cast<const unsigned char*>(event);
  const auto detection = read_at<uint32_t>(bytes, event_offset::detection);
  // Only a request of kind 4 with a nonzero detection is reported; the detection value later picks
  // the heading, 1911 having one of its own.
  if (bytes[event_offset::request_kind] != kCheckedRequest || detection == 0) return;
  if (!reports || !settings.Enabled) return;
  const auto from = read_at<uint32_t>(bytes, event_offset::source);
  const auto to = read_at<uint32_t>(bytes, event_offset::destination);
  // The ports are used as they stand in the record, with no byte swap.
  const auto from_port = read_at<uint16_t>(bytes, event_offset::source_port);
  const auto to_port = read_at<uint16_t>(bytes, event_offset::destination_port);
  const std::string title = module_text(IDS_REPORT_TITLE);
  const std::string heading = module_text(detection == kDataTransfer ? IDS_REPORT_DATA_TRANSFER : IDS_REPORT_MALFORMED);
  const std::string body = format_ends(module_text(IDS_REPORT_BODY), from, from_port, to, to_port);
  const std::string summary = format_ends(module_text(IDS_REPORT_SUMMARY), from, from_port, to, to_port);
  attach_report_record record;
  record.icon = static_cast<HICON>(LoadImageA(get_module()->resource_instance, MAKEINTRESOURCEA(IDI_DNS_REPORT),
                                              IMAGE_ICON, kIconSize, kIconSize, 0));
  // The record borrows these texts by pointer, so the local strings must stay alive and unchanged
  // until report() has returned.
  record.title = title.c_str();
  record.heading = heading.c_str();
  record.body = body.c_str();
  record.source = dnsstore_report_source_id;
  record.source_title = title.c_str();
  record.summary = summary.c_str();
  record.cookie = reinterpret_cast<uintptr_t>(this);
  record.kind = 0;
  reports->report(&record);
  // Loaded without the shared flag, the icon belongs to this function and would leak with each
  // report if it were not destroyed. It may be null when loading failed.
  if (record.icon) DestroyIcon(record.icon);
}

// The data must span a whole report_answer_record. Answers to other sources leave the settings
// alone and give false; for its own source, value 1 keeps the notification on and any other value
// turns it off.
bool CDnsList::answer_report(const void* data) {
  if (!data) return false;
  report_answer_record answer;
  std::memcpy(&answer, data, sizeof answer);
  if (answer.source != dnsstore_report_source_id) return false;
  settings.NotifyInvalidDns = answer.value == 1 ? 1 : 0;
  // The store goes through the plug-in's own command, which has no case for it and so hands it to
  // the framework.
  command(plugin_command_set, plugin_command::store_settings, nullptr, 0);
  return true;
}
