// The feed's "ac" lines through the active-content plug-in's service interface.
#include "host_feed_ac.h"

#include <cstdlib>
#include <sstream>

#include "call_log.h"
#include "host_record.h"
#include "interfaces/active_content_int.h"
#include "interfaces/harbelt_ids.h"

namespace {

// As the browser plug-in manager has it: from the host, which asks the
// loaded plug-in.
active_content_int2* service_of(host_services& host) {
  return static_cast<active_content_int2*>(host.get_plugin(contentguard_plugin_id, IID_active_content_int2));
}

bool number(const std::string& text, int& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || value < -1000 || value > 1000) return false;
  out = static_cast<int>(value);
  return true;
}

void journal(const std::string& operation, const std::string& result) {
  hb::host::record_call("ac " + operation + " -> " + result);
}

}  // namespace

bool run_active_content_line(host_services& host, std::vector<hosted_plugin>&, const std::string& line,
                             std::string& why) {
  std::istringstream words(line);
  std::string verb, operation, first, second, third;
  words >> verb >> operation >> first >> second >> third;
  if (verb != "ac") return false;
  active_content_int2* ac = service_of(host);
  if (!ac) {
    why = "no plug-in loaded answers the active-content service (contentguard.hfp does)";
    return false;
  }
  HWND parent = host.main_window;
  int item = 0, state = 0;
  if (operation == "flag" && (first == "on" || first == "off")) {
    journal(operation, std::to_string(ac->set_flag(first == "on" ? 1 : 0)));
  } else if (operation == "set-item" && number(second, item) && number(third, state)) {
    void* at = first == "*" ? nullptr : ac->find_or_create_host_config(first.c_str(), true);
    const bool done = (first == "*" || at) && ac->set_item_state(at, item, state);
    journal(operation, std::to_string(done));
  } else if (operation == "remove" && !first.empty()) {
    journal(operation, std::to_string(ac->remove_host(ac->find_or_create_host_config(first.c_str(), false))));
  } else if (operation == "reset") {
    ac->reset_to_defaults();
    journal(operation, "done");
  } else if (operation == "commit") {
    journal(operation, std::to_string(ac->commit()));
  } else if (operation == "hosts") {
    std::string names;
    for (void* at = ac->get_first_host(); at; at = ac->get_next_host(at)) {
      char name[1024] = {};
      ac->get_host_name(at, name, sizeof name);
      names += (names.empty() ? "" : ", ") + std::string(name);
    }
    journal(operation, names);
  } else if (operation == "open-props") {
    journal(operation, std::to_string(ac->open_properties(parent)));
  } else if (operation == "open-list") {
    journal(operation, std::to_string(ac->open_host_list(parent)));
  } else if (operation == "open-site" && !first.empty()) {
    void* at = ac->find_or_create_host_config(first.c_str(), false);
    journal(operation, at ? std::to_string(ac->open_site_dialog(parent, at)) : std::string("no such site"));
  } else {
    return false;
  }
  return true;
}
