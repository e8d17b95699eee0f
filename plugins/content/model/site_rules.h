// The active-content settings as the plug-in holds them (the site entries,
// the "*" and "@mail" configurations and the filtering flags, under one
// lock) and their rules as the host's web filter takes them: records pushed
// to the rule service, the clear record, and the answers to the host's
// questions about single requests. Used by the plug-in object, its
// assistants and the browser plug-in manager's requests.
#pragma once

#include <cstdint>
#include <mutex>

#include "host_config.h"
#include "interfaces/host_event_record.h"
#include "interfaces/host_services.h"

// Every bit of the host's web filter that this plug-in owns.
inline constexpr uint32_t kContentRuleMask = 0x58F7FFFE;
// Set in the "*" record while the new-site flag is on.
inline constexpr uint32_t kNewSiteBit = 0x00040000;

// The bits of a configuration: a state 0 is taken from fallback (the "*"
// configuration; null for "*" itself).
uint32_t content_rule_bits(const host_config& config, const host_config* fallback, bool new_site);
// The record of a configuration and the length to send (pattern + 9); 0
// for a pattern the record cannot hold (none, longer than 1016 bytes, or a
// site name that is not acceptable).
uint32_t build_host_rule(const host_config& config, const host_config* fallback, bool new_site,
                         host_rule_record& out);

class site_settings {
 public:
  site_settings();
  site_settings(const site_settings&) = delete;
  site_settings& operator=(const site_settings&) = delete;

  // Every read and change of the settings and every push holds this; it
  // may be taken again by the same thread, and is never held while a
  // dialog shows.
  std::unique_lock<std::recursive_mutex> hold() const { return std::unique_lock(lock); }

  // false without a rule service or for a pattern no record can hold; else
  // the record is sent.
  bool push_host_rules(engine_service* service, const host_config& config, bool with_new_site);
  // "*" (with the new-site flag) while web filtering is on, "@mail" while
  // mail filtering is on, then with web filtering every site in name
  // order; 1.
  int apply_rules(engine_service* service);
  // The clear record when a rule service is known; 1.
  int clear_rules(engine_service* service);

  host_list sites;
  host_config web;   // "*"
  host_config mail;  // "@mail"
  bool new_site = false;
  bool web_filtering = true;
  bool mail_filtering = true;

 private:
  mutable std::recursive_mutex lock;
};

// The request's text (the requested address) cut to size - 1 characters;
// false without the service or when the host does not know the request
// (the buffer then empty when size allows). A size of 0 leaves the buffer.
bool get_request_text(request_info_service* service, uint32_t request_id, char* buffer, size_t size);
// Sends the host_answer_record (code 2128, 12 bytes); the service's result,
// 0 without a service.
int answer_request(engine_service* service, uint32_t request_id, int flag, bool allow);
