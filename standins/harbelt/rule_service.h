// The host's rule service: it records what the plug-ins send; the host's
// filters that would apply the rules are not part of the stand-in.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>

#include "interfaces/host_services.h"

class rule_service : public engine_service {
 public:
  int set_dns_cache(int value) override;
  int add_banner_size(unsigned width, unsigned height) override;
  int add_keyword(const char* text) override;
  int send_record(int category, int code, const void* data, uint32_t length, int, int,
                  int) override;
  int answer(int code, const void* data, uint32_t length, int, int, int) override;
  double time_to_date(uint32_t low, uint32_t high) override;
  // The name the host gives an attachment file: the pushed suffix appended
  // when renaming is on and the name's extension is in the pushed list.
  std::string renamed_name(const std::string& name);
  // Where the DNS driver's requests (category 4) go after the journal; the
  // driver may answer during the call.
  std::function<void(int code, const void* data, uint32_t length)> dns_requests;

 private:
  // The requests answered so far: a second answer to one is marked.
  std::mutex lock;
  std::set<uint32_t> answered;
  // The attachment renaming pushed (category 13): suffix, extensions in
  // upper case with their dot, switch.
  std::string rename_suffix;
  std::set<std::string> renamed_types;
  bool renaming = false;
  void take_rename_record(int code, const uint8_t* data, uint32_t length);
};
