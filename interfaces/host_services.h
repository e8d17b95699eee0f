// Services of the firewall host that plug-ins fetch with
// harbelt_core::get_plugin: the configuration service, whose storages the
// plug-ins' settings load from and store into (commands 96 and 97), the
// rule service engine_service (fetched at command 3), the report service,
// the rule assistant queue, the request information and the site names.
// The host is outside the system: the stand-in host serves them, tests a
// fake of their own.
#pragma once

#include <cstdint>

#include <windows.h>

#include "interfaces/rule_storage.h"

// The configuration service and its interface.
inline constexpr GUID config_service_id = {0x6c1e2a50, 0x3b7d, 0x4f15, {0x9a, 0x1c, 0x52, 0x0e, 0x8d, 0x44, 0x17, 0xa1}};
inline constexpr GUID config_interface_id = {0x6c1e2a51, 0x3b7d, 0x4f15,
                                             {0x9a, 0x1c, 0x52, 0x0e, 0x8d, 0x44, 0x17, 0xa1}};
// The rule service and its interface.
inline constexpr GUID engine_service_id = {0x6c1e2a60, 0x3b7d, 0x4f15, {0x9a, 0x1c, 0x52, 0x0e, 0x8d, 0x44, 0x17, 0xa1}};
inline constexpr GUID engine_service_interface_id = {0x6c1e2a61, 0x3b7d, 0x4f15,
                                                     {0x9a, 0x1c, 0x52, 0x0e, 0x8d, 0x44, 0x17, 0xa1}};

// Slots 0 and 1: the current configuration storage of kind 0 and of kind
// 1, owned by the host; null when it has none. Slots 4 and 5: the default
// configuration and whether one exists.
class host_config_service {
 public:
  virtual rule_storage* configuration() = 0;
  virtual rule_storage* second_configuration() = 0;
  virtual intptr_t slot2() { return 0; }
  virtual intptr_t slot3() { return 0; }
  virtual rule_storage* default_configuration() { return nullptr; }
  // Nonzero when the host has a default configuration.
  virtual int has_default_configuration() { return 0; }

 protected:
  ~host_config_service() = default;
};

// The rule service. Its operations keep the order of the host's table;
// placeholders hold the slots no caller uses and answer 0.
class engine_service {
 public:
  virtual intptr_t slot0() { return 0; }
  virtual intptr_t slot1() { return 0; }
  virtual intptr_t slot2() { return 0; }
  virtual intptr_t slot3() { return 0; }
  // Slot 4: the DNS cache on (nonzero) or off.
  virtual int set_dns_cache(int value) = 0;
  virtual intptr_t slot5() { return 0; }
  virtual intptr_t slot6() { return 0; }
  // Slot 7: a banner size to block.
  virtual int add_banner_size(unsigned width, unsigned height) = 0;
  virtual intptr_t slot8() { return 0; }
  // Slot 9: a banner keyword to block.
  virtual int add_keyword(const char* text) = 0;
  virtual intptr_t slot10() { return 0; }
  virtual intptr_t slot11() { return 0; }
  virtual intptr_t slot12() { return 0; }
  virtual intptr_t slot13() { return 0; }
  // Slot 14: a rule or driver record of a category (6 web, 13 attachment
  // renaming, 4 DNS driver); the last three arguments are 0.
  virtual int send_record(int category, int code, const void* data, uint32_t length, int, int, int) = 0;
  // Slot 15: an answer to the host, such as code 2128, the decision on a
  // request it holds; the last three arguments are 0.
  virtual int answer(int code, const void* data, uint32_t length, int, int, int) = 0;
  virtual intptr_t slot16() { return 0; }
  virtual intptr_t slot17() { return 0; }
  virtual intptr_t slot18() { return 0; }
  virtual intptr_t slot19() { return 0; }
  // Slot 20: an event time as the host keeps it (the two 32-bit halves of
  // a FILETIME) turned into a date value.
  virtual double time_to_date(uint32_t low, uint32_t high) = 0;

 protected:
  ~engine_service() = default;
};

// The report service and its interface.
inline constexpr GUID report_service_id = {0x6c1e2a70, 0x3b7d, 0x4f15, {0x9a, 0x1c, 0x52, 0x0e, 0x8d, 0x44, 0x17, 0xa1}};
inline constexpr GUID report_service_interface_id = {0x6c1e2a71, 0x3b7d, 0x4f15,
                                                     {0x9a, 0x1c, 0x52, 0x0e, 0x8d, 0x44, 0x17, 0xa1}};
// The rule assistant queue and its interface.
inline constexpr GUID rule_assistant_queue_id = {0x6c1e2a80, 0x3b7d, 0x4f15,
                                                 {0x9a, 0x1c, 0x52, 0x0e, 0x8d, 0x44, 0x17, 0xa1}};
inline constexpr GUID rule_assistant_queue_interface_id = {0x6c1e2a81, 0x3b7d, 0x4f15,
                                                           {0x9a, 0x1c, 0x52, 0x0e, 0x8d, 0x44, 0x17, 0xa1}};
// The request-information service and its interface.
inline constexpr GUID request_info_service_id = {0x6c1e2a90, 0x3b7d, 0x4f15,
                                                 {0x9a, 0x1c, 0x52, 0x0e, 0x8d, 0x44, 0x17, 0xa1}};
inline constexpr GUID request_info_interface_id = {0x6c1e2a91, 0x3b7d, 0x4f15,
                                                   {0x9a, 0x1c, 0x52, 0x0e, 0x8d, 0x44, 0x17, 0xa1}};
// The site names and their interface.
inline constexpr GUID site_names_service_id = {0x6c1e2aa0, 0x3b7d, 0x4f15, {0x9a, 0x1c, 0x52, 0x0e, 0x8d, 0x44, 0x17, 0xa1}};
inline constexpr GUID site_names_interface_id = {0x6c1e2aa1, 0x3b7d, 0x4f15,
                                                 {0x9a, 0x1c, 0x52, 0x0e, 0x8d, 0x44, 0x17, 0xa1}};

// Slot 0: shows a report record (60 bytes, the host's layout); the
// answer carries the record's cookie.
class host_report_service {
 public:
  virtual intptr_t report(const void* record) = 0;

 protected:
  ~host_report_service() = default;
};

// A question the host runs later on a thread of its own; the host deletes
// it through its own interface (the content plug-ins define it).
class learning_item;

// The rule assistant queue. Slot 1 takes a question over; slot 2 drops the
// pending questions of a module.
class rule_assistant_queue {
 public:
  virtual intptr_t slot0() { return 0; }
  virtual intptr_t add(learning_item* item) = 0;
  virtual intptr_t drop_module(HINSTANCE module) = 0;

 protected:
  ~rule_assistant_queue() = default;
};

// What the request-information service knows of a request: the host's 70
// leading bytes, then the pointer to the request's text (the requested
// address) or null; the pointer lies at the next pointer-aligned place here.
struct request_info_record {
  uint8_t leading[70] = {};
  const char* text = nullptr;
};

// The request-information service: slot 10 finds a request's handle (0 for
// an unknown request), slot 2 answers its record.
class request_info_service {
 public:
  virtual intptr_t slot0() { return 0; }
  virtual intptr_t slot1() { return 0; }
  virtual const request_info_record* record(uintptr_t handle) = 0;
  virtual intptr_t slot3() { return 0; }
  virtual intptr_t slot4() { return 0; }
  virtual intptr_t slot5() { return 0; }
  virtual intptr_t slot6() { return 0; }
  virtual intptr_t slot7() { return 0; }
  virtual intptr_t slot8() { return 0; }
  virtual intptr_t slot9() { return 0; }
  virtual uintptr_t find(uint32_t request_id) = 0;

 protected:
  ~request_info_service() = default;
};

// The site names the host has seen, for the add-site dialog: a walk by
// opaque positions (null after the last) and the text at a position.
class host_site_names {
 public:
  virtual void* first() = 0;
  virtual void* next(void* position) = 0;
  virtual const char* text(void* position) = 0;

 protected:
  ~host_site_names() = default;
};
