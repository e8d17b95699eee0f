// Services of the firewall host that plug-ins fetch with
// harbelt_core::get_plugin: the configuration service, whose storages the
// plug-ins' settings load from and store into (commands 96 and 97), and the
// rule service engine_service (fetched at command 3). The host is outside
// the system: the stand-in host serves them, tests a fake of their own.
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
// 1, owned by the host; null when it has none.
class host_config_service {
 public:
  virtual rule_storage* configuration() = 0;
  virtual rule_storage* second_configuration() = 0;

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
