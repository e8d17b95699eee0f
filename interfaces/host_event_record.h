// The records that cross between the firewall host and its content
// plug-ins: the event the host delivers with command 20, the rule a plug-in
// pushes to the host's rule service and the answer it gives to a question
// the host holds. The host is outside the system; the plug-ins build and
// read these, the stand-in host and tests serve them.
#pragma once

#include <cstddef>
#include <cstdint>

// An event of the host (command 20): 16 bytes, then the event's payload,
// whose fields each plug-in's event handling gives.
struct host_event_record {
  uint16_t reserved = 0;
  uint8_t code = 0;      // the event code
  uint8_t category = 0;  // 3 connection, 6 web content, 12 mail
  uint32_t time_low = 0;  // the event time's two 32-bit halves, low first
  uint32_t time_high = 0;
  uint32_t request_id = 0;  // the request or connection the event is about

  // The payload follows the record's 16 bytes.
  const char* payload() const { return reinterpret_cast<const char*>(this) + sizeof(host_event_record); }
};
static_assert(sizeof(host_event_record) == 16);
static_assert(offsetof(host_event_record, code) == 2 && offsetof(host_event_record, category) == 3);
static_assert(offsetof(host_event_record, time_low) == 4 && offsetof(host_event_record, request_id) == 12);

// Categories and codes of the rule service's records (send_record).
namespace host_rule {
constexpr int web_category = 6;
constexpr int push_code = 22;      // a host_rule_record
constexpr int clear_code = 9;      // the 4-byte mask: every record of the owner withdrawn
constexpr int answer_code = 2128;  // engine_service::answer with a host_answer_record
// The longest host pattern a record holds, without its terminating zero.
constexpr size_t max_pattern = 1016;
}  // namespace host_rule

// A rule pushed to the host: the bits the plug-in owns, those of them set
// for the pattern, and the pattern with its zero. Sent with length n + 9.
struct host_rule_record {
  uint32_t mask = 0;
  uint32_t bits = 0;
  char pattern[host_rule::max_pattern + 1] = {};
};
static_assert(offsetof(host_rule_record, pattern) == 8);

// The decision on a request the host holds for a question (12 bytes).
struct host_answer_record {
  uint32_t request_id = 0;
  uint32_t flag = 0;   // taken from the question, in the low byte
  uint32_t allow = 0;  // 1 allow, 0 block, in the low byte
};
static_assert(sizeof(host_answer_record) == 12);
