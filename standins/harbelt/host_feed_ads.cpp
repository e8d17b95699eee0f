// The feed's "ads" lines through the banner blocker's service interface.
#include "host_feed_ads.h"

#include <cstdlib>
#include <sstream>

#include "host_record.h"
#include "interfaces/ads_int.h"
#include "interfaces/harbelt_ids.h"

namespace {

// As the browser plug-in manager has it: from the host, which asks the
// loaded plug-in.
ads_int2* service_of(host_services& host) {
  return static_cast<ads_int2*>(host.get_plugin(bannerguard_plugin_id, IID_ads_int2));
}

bool number(const std::string& text, uint32_t& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (*end != '\0' || value > 0xFFFFFFFFull) return false;
  out = static_cast<uint32_t>(value);
  return true;
}

void journal(const std::string& operation, const std::string& result) {
  hb::host::record_call("ads " + operation + " -> " + result);
}

bool run_switch(ads_int2& ads, const std::string& operation, const std::string& value) {
  if (value != "on" && value != "off") return false;
  const int on = value == "on" ? 1 : 0;
  int now = 0;
  if (operation == "string") now = ads.set_string_block(on);
  else if (operation == "size") now = ads.set_size_block(on);
  else if (operation == "block") now = ads.set_ad_block(on);
  else return false;
  journal(operation + " " + value, std::to_string(now));
  return true;
}

}  // namespace

bool run_ads_line(host_services& host, std::vector<hosted_plugin>&, const std::string& line, std::string& why) {
  std::istringstream words(line);
  std::string verb, operation, first, second;
  words >> verb >> operation >> first >> second;
  if (verb != "ads") return false;
  ads_int2* ads = service_of(host);
  if (!ads) {
    why = "no plug-in loaded answers the banner blocker's service (bannerguard.hfp does)";
    return false;
  }
  HWND parent = host.main_window;
  uint32_t width = 0, height = 0;
  if (run_switch(*ads, operation, first)) return true;
  if (operation == "keyword" && !first.empty()) {
    journal(operation, std::to_string(ads->add_keyword(first.c_str())));
  } else if (operation == "size" && number(first, width) && number(second, height)) {
    journal(operation, std::to_string(ads->add_size(width, height)));
  } else if (operation == "trust" && !first.empty()) {
    journal(operation, std::to_string(ads->add_trusted_server(first.c_str())));
  } else if (operation == "trusted" && !first.empty()) {
    journal(operation, std::to_string(ads->is_trusted_server(first.c_str())));
  } else if (operation == "reset") {
    journal(operation, std::to_string(ads->reset_to_defaults()));
  } else if (operation == "commit") {
    journal(operation, std::to_string(ads->commit()));
  } else if (operation == "open") {
    journal(operation, std::to_string(ads->open_dialog(parent)));
  } else if (operation == "open-sizes") {
    journal(operation, std::to_string(ads->open_sizes_dialog(parent)));
  } else if (operation == "open-trusted") {
    journal(operation, std::to_string(ads->open_trusted_sites_dialog(parent)));
  } else {
    return false;
  }
  return true;
}
